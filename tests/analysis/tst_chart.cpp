// The income chart window: chart kinds and captions, titles with open bounds, totals and an
// empty period that clears the chart.
#include "Clock.h"
#include "DBGridEh.h"
#include "DateTimePicker.h"
#include "ReportPreview.h"
#include "TestSupport.h"
#include "ufrmSRinfoTJ.h"
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QChart>
#include <QChartView>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QtTest>

namespace {
// Fixture for every test below: the clock is fixed at 16:00 on 2026-12-12, and the database holds
// three bills, their service details and one member recharge.
struct Shop : TempDb {
    Shop()
    {
        Clock::setFixed(QDateTime(QDate(2026, 12, 12), QTime(16, 0)));
        // XY3 is the only bill with F_useFlag 1. The expected washing income is 150, which is 100
        // from XY1 plus 50 from XY2, so XY3's 70 never reaches any chart point. Paid and unpaid
        // split the same two bills by F_IFzf.
        exec(QStringLiteral("insert into XYbillM(F_code,F_beginDate,F_endDate,F_YSprice,F_IFzf,F_useFlag,F_IFpf) values"
                            "('XY1','2026-12-01 09:00:00','2026-12-03',100,'已付款',0,'无赔付'),"
                            "('XY2','2026-12-02 09:00:00','2026-12-12',50,'未付款',0,'无赔付'),"
                            "('XY3','2026-12-02 09:00:00','2026-12-12',70,'已付款',1,'无赔付')"));
        // The pie test expects 干洗=100 rather than 170, so XY3's detail row is left out through its
        // bill.
        exec(QStringLiteral("insert into XYbillD(F_code,F_FWtype,F_totalPrice) values('XY1','干洗',100),"
                            "('XY2','水洗',50),('XY3','干洗',70)"));
        // One recharge of 300 on the fixed day becomes the 会员充值金额 point of the item analysis.
        exec(QStringLiteral("insert into t_CZrec(F_code,F_date,F_SJprice) values('HY1','2026-12-12 15:00:00',300)"));
    }
};
} // namespace

class TestChart : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void showsItemsAsBars()
    {
        Shop db;
        TfrmSRinfoTJ w;
        // The window opens on the first analysis in the list, with chart kind 0, the bars.
        QCOMPARE(w.ListBox1->currentRow(), 0);
        QCOMPARE(w.ChartKind(), 0);
        // Each point is a "label=value" string, in the order the chart holds them.
        QCOMPARE(w.ChartPoints(), (QStringList{"会员充值金额=300", "洗衣收入金额=150", "客户已付金额=100",
                                               "客户未付金额=50", "赔付客户金额=0"}));
        QCOMPARE(w.ChartTitle(), QStringLiteral("收入(日常发生)分析/    日期：2026-12-01 至 2026-12-12 "));
        // TitleText is the chart title with two newlines before it and one after.
        QCOMPARE(w.TitleText(), QStringLiteral("\n\n收入(日常发生)分析/    日期：2026-12-01 至 2026-12-12 \n"));
        // The item analysis has no footer row because its items overlap. A total of them would
        // count the same money twice.
        QCOMPARE(w.DBGridEh1->footerRowCount(), 0); // no total line for the items
        QCOMPARE(w.DBGridEh1->columnAt(0)->title(), QStringLiteral("收入项目"));

        // Picking another analysis rebuilds the grid. Its first column becomes the date, and it
        // gains one footer row.
        w.ListBox1->setCurrentRow(1);
        QCOMPARE(w.DBGridEh1->footerRowCount(), 1);
        QCOMPARE(w.DBGridEh1->columnAt(0)->title(), QStringLiteral("日期"));
        QCOMPARE(w.DBGridEh1->footerText(0), QStringLiteral("合    计"));
        // footerSum(1) is the second column's total: 100 on 12-03 plus 50 on 12-12. The days
        // follow each bill's F_endDate.
        QCOMPARE(w.DBGridEh1->footerSum(1), 150.0);
        QCOMPARE(w.ChartPoints(), (QStringList{"2026年12月03日=100", "2026年12月12日=50"}));
    }

    // The second kind is a pie for the service types and a line for every other analysis.
    void secondKindFollowsTheAnalysis()
    {
        Shop db;
        TfrmSRinfoTJ w;
        // Row 4 is the service-type analysis, and its second radio button is captioned as a pie.
        w.ListBox1->setCurrentRow(4);
        QCOMPARE(w.rb2->text(), QStringLiteral("饼状图"));
        w.rb2->setChecked(true);
        QCOMPARE(w.ChartKind(), 2);
        QCOMPARE(w.ChartPoints(), (QStringList{"干洗=100", "水洗=50"}));
        // rb2 stays checked when the analysis changes. Only its caption and the kind it means
        // change, so the kind becomes 1, a line.
        w.ListBox1->setCurrentRow(1);
        QCOMPARE(w.rb2->text(), QStringLiteral("线状图"));
        QCOMPARE(w.ChartKind(), 1);
        w.rb1->setChecked(true);
        QCOMPARE(w.ChartKind(), 0);
    }

    void openBoundsAndEmptyPeriod()
    {
        Shop db;
        TfrmSRinfoTJ w;
        w.ListBox1->setCurrentRow(2);
        // With both pickers unchecked the period is open at both ends. The title then shows words
        // in place of the two dates.
        w.dtpfromDate->setChecked(false);
        w.dtptoDate->setChecked(false);
        QCOMPARE(w.ChartTitle(), QStringLiteral("收入(月)分析/    日期：启用系统 至 当前日期 "));
        QCOMPARE(w.ChartPoints(), QStringList{"2026年12月=150"});
        // A period without rows: an empty chart titled with that period, not the last points.
        w.dtpfromDate->setChecked(true);
        w.dtptoDate->setChecked(true);
        w.dtpfromDate->setDate(QDate(2020, 1, 1));
        w.dtptoDate->setDate(QDate(2020, 1, 31));
        // The chart must be cleared, not left showing December's points, and the table behind it
        // must be empty too.
        QCOMPARE(w.ChartPoints(), QStringList{});
        QCOMPARE(w.ChartTitle(), QStringLiteral("收入(月)分析/    日期：2020-01-01 至 2020-01-31 "));
        QCOMPARE(w.QryTable->recordCount(), 0);
    }

    // The printed item analysis has no total line (its items overlap); the others have one.
    // The list printout's title is the chart's title with its period.
    void printouts()
    {
        Shop db;
        // The report template is copied into a Qr folder beside the temporary database so that the
        // print buttons can open it.
        QDir().mkpath(db.dir() + "Qr");
        QVERIFY(QFile::copy(CORVANE_RESOURCES "/Qr/frStatFx.fr3", db.dir() + "Qr/frStatFx.fr3"));
        TfrmSRinfoTJ w;
        ModalScript script;
        QStringList printed;
        // Each preview is exported as text and read back. The old file is removed first, so a
        // failed export cannot hand on the previous printout's text. Returning Rejected closes the
        // preview.
        auto keepText = [&](QDialog *d) {
            const QString file = db.dir() + "chart.txt";
            QFile::remove(file);
            QFile f(file);
            if (qobject_cast<ReportPreview *>(d)->exportTo(file, "txt") && f.open(QIODevice::ReadOnly))
                printed << QString::fromUtf8(f.readAll());
            return int(QDialog::Rejected);
        };
        // One queued action is needed for each modal dialog a click opens, so one is queued before
        // every click.
        script.then(keepText);
        w.Button1->click();
        w.ListBox1->setCurrentRow(1);
        script.then(keepText);
        w.Button1->click();
        QCOMPARE(printed.size(), 2);
        QVERIFY2(printed[0].contains("会员充值金额") && !printed[0].contains("合  计"), qPrintable(printed[0]));
        // Only the daily printout carries the total line, with 150.00 = 100 + 50.
        QVERIFY2(printed[1].contains("合  计") && printed[1].contains("150.00"), qPrintable(printed[1]));

        QString listTitle;
        script.then([&](QDialog *d) {
            listTitle = d->windowTitle();
            return int(QDialog::Rejected);
        });
        // Button2 prints the list page's grid, so that tab is brought forward first.
        w.PageControl2->setCurrentWidget(w.tsList);
        w.Button2->click();
        // The list printout's window title is the chart title without its trailing space.
        QCOMPARE(listTitle, QStringLiteral("收入(日)分析/    日期：2026-12-01 至 2026-12-12"));
        // seen records the object name of each dialog handled, in order: two chart previews, then
        // the grid preview.
        QCOMPARE(script.seen, (QStringList{"frxPreview", "frxPreview", "pDBGgridPreview"}));
    }

    // A month of days: the labels stand upright, each within its own category's width; bar
    // values keep their decimals.
    void monthOfDays()
    {
        Shop db;
        // The bills are replaced by 31 bills, one ending on each day of December, each worth
        // 12345.67.
        db.exec("delete from XYbillM");
        // arg(d, 2, 10, '0') pads the day to two digits, for example 7 gives "2026-12-07".
        for (int d = 1; d <= 31; ++d)
            db.exec(QStringLiteral("insert into XYbillM(F_code,F_beginDate,F_endDate,F_YSprice,F_IFzf,F_useFlag) "
                                   "values('D%1','2026-12-01','2026-12-%2',12345.67,'已付款',0)")
                        .arg(d)
                        .arg(d, 2, 10, QLatin1Char('0')));
        TfrmSRinfoTJ w;
        // The window is shown at a fixed size so that the plot area has a real width to divide.
        w.resize(1024, 700);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The end date is moved from the fixed day (the 12th) to the 31st, so all 31 days fall
        // inside the period.
        w.dtptoDate->setDate(QDate(2026, 12, 31));
        w.ListBox1->setCurrentRow(1);
        // Pending events are processed so that the chart's layout is settled before it is
        // measured.
        QApplication::processEvents();
        QCOMPARE(w.ChartPoints().size(), 31);
        QCOMPARE(w.ChartPoints().first(), QStringLiteral("2026年12月01日=12345.67"));
        QChart *chart = w.DBChart1->chart();
        auto *axis = qobject_cast<QBarCategoryAxis *>(chart->axes(Qt::Horizontal).value(0));
        QVERIFY(axis);
        QCOMPARE(axis->labelsAngle(), -90);
        // Each day's category gets an equal share of the plot width. With upright labels, the
        // font's line height must fit in that share; for example, a plot 930 wide allows 30 per
        // day.
        const double perDay = chart->plotArea().width() / 31;
        QVERIFY2(QFontMetricsF(axis->labelsFont()).height() <= perDay, qPrintable(QString::number(perDay)));
        auto *bars = qobject_cast<QBarSeries *>(chart->series().value(0));
        QVERIFY(bars);
        // 12345.67 has seven significant digits, so any lower precision would round the bar
        // labels.
        QVERIFY(bars->labelsPrecision() >= 7); // 12345.67 whole
    }
};

QTEST_MAIN(TestChart)
#include "tst_chart.moc"
