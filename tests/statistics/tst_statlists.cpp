// The list screens driven offscreen on a small shop.
#include "ClerkInput.h"
#include "Clock.h"
#include "DBGridEh.h"
#include "DateTimePicker.h"
#include "IniFile.h"
#include "PubUnit.h"
#include "Screens.h"
#include "ShopRows.h"
#include "StatLists.h"
#include "StatisticsScreens.h"
#include "TestSupport.h"
#include "ufrmWQYWawoke.h"
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

// Each test gets a fresh database with two members and two orders and a clock fixed at 18:45 on 31
// December 2024, then drives one statistics screen.
class TestStatLists : public QObject {
    Q_OBJECT
    std::unique_ptr<TempDb> db;

    // Returns the index of the first record whose F_code equals code, or -1 when none does, so
    // tests can find a row whatever the query order.
    static int row(const Dataset *q, const QString &code)
    {
        const int c = q->fieldIndex(QStringLiteral("F_code"));
        for (int r = 0; r < q->recordCount(); ++r)
            if (q->textAt(r, c) == code)
                return r;
        return -1;
    }

private Q_SLOTS:
    // Runs once for the test case, before registered looks the screens up by key.
    void initTestCase() { RegisterStatisticsScreens(); }
    void init()
    {
        db = std::make_unique<TempDb>();
        // 18:45 is after A's 18:30 receipt, so A counts among today's intake.
        Clock::setFixed(QDateTime(QDate(2024, 12, 31), QTime(18, 45)));
        Fixture::addMember(*db, QStringLiteral("M001"), QStringLiteral("张三"), QStringLiteral("13800001111"));
        Fixture::addMember(*db, QStringLiteral("M002"), QStringLiteral("李四"), QStringLiteral("13900002222"),
                           QStringLiteral("F_flag = 1"));
        // Received today at 18:30: one garment in the shop, one taken.
        Fixture::addOrder(*db, QStringLiteral("A"), QStringLiteral("M001"), QStringLiteral("ot"), true, false, false,
                          QStringLiteral("2024-12-31 18:30:00"));
        // B's two garments both count among the in-shop lines, three lines in all with A's.
        Fixture::addOrder(*db, QStringLiteral("B"), QStringLiteral("M002"), QStringLiteral("oo"), true, false, false,
                          QStringLiteral("2024-03-01 09:00:00"));
        // Each memo becomes z followed by the line id, giving distinct texts for the memo title
        // test.
        db->exec(QStringLiteral("update XYbillD set F_memo1 = 'z' || F_ID"));
    }
    void cleanup()
    {
        db.reset();
        Clock::setFixed({});
    }

    void registered()
    {
        // The key itself is the failure message, so a missing registration names the screen.
        for (const char *key : {"303", "402", "403", "404", "405", "406", "407", "408", "409", "sylist", "awoke303"})
            QVERIFY2(FindScreen(QString::fromLatin1(key)), key);
    }

    void todaysIntakeAndTakenFilter()
    {
        TfrmDTSQdetailTJ frm;
        frm.show();
        // Showing the form runs no query.
        QVERIFY(!frm.QryTable->active());
        QVERIFY(frm.dtpFromdate->checked() && frm.dtpTodate->checked());
        QTest::keyClick(&frm, Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(frm.QryTable->recordCount(), 1); // A's garment still in the shop
        QCOMPARE(frm.StatusPanel(2)->text(), QStringLiteral("记录数/1"));
        // Ticking shows the taken garment at once, marked; the count stays as it was.
        frm.cbIFqz->setChecked(true);
        // Ticking re-reads with A's taken garment included. The status panel still shows 1, so the
        // tick does not refresh the count.
        QCOMPARE(frm.QryTable->recordCount(), 2);
        QCOMPARE(frm.StatusPanel(2)->text(), QStringLiteral("记录数/1"));
        const int qz = frm.DBGridEh1->column(QStringLiteral("F_IFqz"))->index();
        int taken = -1;
        // The taken row is searched for because this test does not fix the order of the two rows.
        for (int r = 0; r < 2; ++r)
            if (frm.DBGridEh1->cellText(r, qz) == QStringLiteral("已取走"))
                taken = r;
        QVERIFY(taken >= 0);
        // The taken marker cell is red and that row's first cell blue; the other row's first cell
        // has no text colour set.
        QCOMPARE(frm.DBGridEh1->cellColors(taken, qz).text, QColor(Qt::red));
        QCOMPARE(frm.DBGridEh1->cellColors(taken, 0).text, QColor(Qt::blue));
        QCOMPARE(frm.DBGridEh1->cellColors(1 - taken, 0).text.isValid(), false);
        frm.cbIFqz->setChecked(false);
        QCOMPARE(frm.QryTable->recordCount(), 1);
    }

    void lineListYearAndTakenBox()
    {
        TfrmSQYWdetailTJ frm;
        frm.show();
        // The year option is the default, and the custom date panel stays hidden.
        QVERIFY(frm.rbYear->isChecked() && !frm.pCSdate->isVisible());
        frm.tbQuery->click();
        QCOMPARE(frm.QryTable->recordCount(), 3); // the whole of 31 December is this year
        frm.cbIFqz->setChecked(true);
        QCOMPARE(frm.QryTable->recordCount(), 3); // the statement read no taken garment
        // Only a new query with the tick on reads A's taken garment, giving 4 lines.
        frm.tbQuery->click();
        QCOMPARE(frm.QryTable->recordCount(), 4);
        frm.cbIFqz->setChecked(false);
        QCOMPARE(frm.QryTable->recordCount(), 3);
        // History shows the date panel and sets the filter to the wide range 1900-08-14 to
        // 3000-08-14, which the print heading repeats.
        frm.rbHistory->setChecked(true);
        QVERIFY(frm.pCSdate->isVisible());
        QCOMPARE(frm.CurrentFilter().fromDate, QStringLiteral("1900-08-14"));
        QCOMPARE(frm.CurrentFilter().toDate, QStringLiteral("3000-08-14"));
        QCOMPARE(frm.PrintJob(0).texts.value(QStringLiteral("MemoDate")),
                 QStringLiteral("登记日期：自 1900-08-14 至 3000-08-14"));
    }

    void failingQueryLeavesTheGridEmpty()
    {
        TfrmSQYWdetailTJ frm;
        frm.show();
        frm.tbQuery->click();
        QCOMPARE(frm.StatusPanel(2)->text(), QStringLiteral("记录数/3"));
        // Renaming the line table makes the next query fail.
        db->exec(QStringLiteral("alter table XYbillD rename to XYbillD_gone"));
        MessageRecorder messages;
        frm.tbQuery->click();
        // One message reports the failure; the grid empties, yet the status count keeps the last
        // successful 3.
        QCOMPARE(messages.count(), 1);
        QVERIFY(messages.texts().first().startsWith(QStringLiteral("打开操作失败")));
        QVERIFY(frm.QryTable->isEmpty());
        QCOMPARE(frm.StatusPanel(2)->text(), QStringLiteral("记录数/3"));
        frm.tbPrint->click(); // nothing to print: no window, no message
        QCOMPARE(messages.count(), 1);
    }

    void memoTitleFlipsMarkerOnly()
    {
        TfrmSQYWdetailTJ frm;
        frm.show();
        frm.cbIFqz->setChecked(true);
        frm.tbQuery->click();
        const int memo = frm.DBGridEh1->column(QStringLiteral("F_memo1"))->index();
        QStringList before;
        for (int r = 0; r < frm.QryTable->recordCount(); ++r)
            before << frm.DBGridEh1->cellText(r, memo);
        // Two clicks on the memo title leave the cell texts in their order while the title still
        // shows a sort marker.
        frm.DBGridEh1->clickTitle(memo);
        frm.DBGridEh1->clickTitle(memo);
        QStringList after;
        for (int r = 0; r < frm.QryTable->recordCount(); ++r)
            after << frm.DBGridEh1->cellText(r, memo);
        QCOMPARE(after, before);
        QVERIFY(frm.DBGridEh1->columnAt(memo)->sortMarker() != SortMarker::None);
    }

    void navigationFlags()
    {
        TfrmSQYWdetailTJ frm;
        frm.show();
        frm.tbQuery->click();
        // Right after a query the set is at its beginning.
        frm.tbPrior->click();
        // A prior click at the beginning only disables first and prior.
        QVERIFY(!frm.tbFirst->isEnabled() && !frm.tbPrior->isEnabled());
        frm.tbNext->click();
        QVERIFY(frm.tbFirst->isEnabled() && frm.tbPrior->isEnabled());
        frm.tbPrior->click(); // steps back onto the first row
        QCOMPARE(frm.QryTable->recNo(), 0);
        QVERIFY(frm.tbPrior->isEnabled());
        frm.tbPrior->click(); // moves nowhere, sets the flag
        QCOMPARE(frm.QryTable->recNo(), 0);
        QVERIFY(frm.tbPrior->isEnabled());
        // This third click, after the flag was set on row 0, disables first and prior.
        frm.tbPrior->click();
        QVERIFY(!frm.tbFirst->isEnabled() && !frm.tbPrior->isEnabled());
        // End moves to the last record and disables next and last.
        QTest::keyClick(&frm, Qt::Key_End);
        QCOMPARE(frm.QryTable->recNo(), frm.QryTable->recordCount() - 1);
        QVERIFY(!frm.tbNext->isEnabled() && !frm.tbLast->isEnabled());
    }

    void orderSummaryDetailAndPrintTexts()
    {
        // Marking B closed in its master row keeps it out of the summary even with the taken box
        // ticked.
        db->exec(QStringLiteral("update XYbillM set F_IFqz = 1 where F_code = 'B'"));
        TfrmSQYWtotalTJ frm;
        frm.show();
        frm.cbIFqz->setChecked(true);
        frm.tbQuery->click();
        // A closed order is never listed.
        QCOMPARE(frm.QryTable->recordCount(), 1);
        // QryDetail holds A's two lines.
        QCOMPARE(frm.QryDetail->recordCount(), 2);
        // Job 0 carries the register dates and job 1 the statistics dates, both for the fixed
        // clock's year. Job 2 adds the detail and sets no texts.
        const StatPrintJob face = frm.PrintJob(0);
        QCOMPARE(face.file, QStringLiteral("frSQYWtotalTJ.fr3"));
        QCOMPARE(face.texts.value(QStringLiteral("MemoDate")), QStringLiteral("登记日期：自 2024-01-01 至 2024-12-31"));
        const StatPrintJob first = frm.PrintJob(1);
        QCOMPARE(first.file, face.file);
        QCOMPARE(first.texts.value(QStringLiteral("memDate")), QStringLiteral("统计日期：自 2024-01-01 至 2024-12-31"));
        QVERIFY(frm.PrintJob(2).withDetail && frm.PrintJob(2).texts.isEmpty());
    }

    void twoGridDetailFollowsMaster()
    {
        TfrmGQWQdetailTJ frm;
        frm.show();
        frm.tbQuery->click();
        QCOMPARE(frm.QryTable->recordCount(), 2);
        // Moving the master record re-reads the detail for that order; B has two lines.
        frm.QryTable->setRecNo(row(frm.QryTable, QStringLiteral("B")));
        QCOMPARE(frm.QryDetail->recordCount(), 2);
        QCOMPARE(frm.QryDetail->asString(QStringLiteral("F_code")), QStringLiteral("B"));
        frm.QryTable->setRecNo(row(frm.QryTable, QStringLiteral("A")));
        QCOMPARE(frm.QryDetail->asString(QStringLiteral("F_code")), QStringLiteral("A"));
        QVERIFY(frm.PrintJob(0).file.isEmpty()); // the face only opens the menu
    }

    void consumptionShowsClosedOrdersOnTick()
    {
        // B, closed by flag, appears only while the tick is on and is drawn blue; the status count
        // keeps the query's 1.
        db->exec(QStringLiteral("update XYbillM set F_IFqz = 1 where F_code = 'B'"));
        TfrmHYXFdetailTJ frm;
        frm.show();
        frm.tbQuery->click();
        QCOMPARE(column(frm.QryTable, QStringLiteral("F_code")), QStringList{"A"});
        frm.cbIFqz->setChecked(true);
        QCOMPARE(frm.QryTable->recordCount(), 2);
        QCOMPARE(frm.StatusPanel(2)->text(), QStringLiteral("记录数/1"));
        const int r = row(frm.QryTable, QStringLiteral("B"));
        QCOMPARE(frm.DBGridEh1->cellColors(r, 0).text, QColor(Qt::blue));
        frm.cbIFqz->setChecked(false);
        QCOMPARE(column(frm.QryTable, QStringLiteral("F_code")), QStringList{"A"});
    }

    void rechargesOfDisabledMembers()
    {
        // One recharge per member. M002, created with F_flag = 1, is listed only once cbFlag is
        // ticked, and its text is red.
        db->exec(QStringLiteral("insert into t_CZrec(F_code,F_name,F_mainID,F_date,F_SKprice,F_SJprice,F_memo1) "
                                "select F_code,F_name,F_ID,'2024-05-01 20:15:00',100,120,'' from t_client "
                                "where F_code like 'M%'"));
        TfrmHYCZdetailTJ frm;
        frm.show();
        frm.tbQuery->click();
        QCOMPARE(frm.QryTable->recordCount(), 1);
        frm.cbFlag->setChecked(true);
        QCOMPARE(frm.QryTable->recordCount(), 2);
        const int r = row(frm.QryTable, QStringLiteral("M002"));
        QCOMPARE(frm.DBGridEh1->cellColors(r, 0).text, QColor(Qt::red));
    }

    // The service type and the member type are chosen from their drop-downs and filter the list.
    void typeBoxesFromTheirDropDowns()
    {
        // The code table rows fill both drop-downs. B-2 becomes the only 干洗 line and M002 the only
        // VIP member.
        db->exec(QStringLiteral("insert into t_code(F_name,F_type) values('干洗','fwtype'),('水洗','fwtype'),"
                                "('普通会员','hytype'),('VIP会员','hytype');"
                                "update XYbillD set F_FWtype = '干洗' where F_YWcode = 'B-2';"
                                "update t_client set F_type = 'VIP会员' where F_code = 'M002';"
                                "insert into t_CZrec(F_code,F_name,F_mainID,F_date,F_SKprice,F_SJprice,F_memo1) "
                                "select F_code,F_name,F_ID,'2024-05-01 20:15:00',100,120,'' from t_client "
                                "where F_code like 'M%'"));
        TfrmSQYWdetailTJ lines;
        QVERIFY(ShowActive(&lines));
        QVERIFY(ClickComboItem(lines.cbbFWtype, QStringLiteral("干洗")));
        QCOMPARE(lines.cbbFWtype->currentText(), QStringLiteral("干洗"));
        lines.tbQuery->click();
        QCOMPARE(column(lines.QryTable, QStringLiteral("F_YWcode")), QStringList{"B-2"});
        lines.close();

        TfrmHYCZdetailTJ recharges;
        QVERIFY(ShowActive(&recharges));
        // cbFlag is ticked first because the member sought is listed only with it.
        recharges.cbFlag->setChecked(true);
        QVERIFY(ChooseComboItemByKeys(recharges.cbbType, QStringLiteral("VIP会员")));
        QCOMPARE(recharges.cbbType->currentText(), QStringLiteral("VIP会员"));
        recharges.tbQuery->click();
        QCOMPARE(column(recharges.QryTable, QStringLiteral("F_code")), QStringList{"M002"});
    }

    void cancelledOnlyInItsList()
    {
        // B becomes cancelled with a date inside this year, so the cancelled list shows it and
        // consumption drops it.
        db->exec(QStringLiteral("update XYbillM set F_useFlag = 1, F_CXdate = '2024-12-30' where F_code = 'B'"));
        TfrmCXDDdetailTJ cx;
        cx.show();
        cx.tbQuery->click();
        QCOMPARE(cx.QryTable->recordCount(), 1);
        TfrmHYXFdetailTJ xf;
        xf.show();
        xf.cbIFqz->setChecked(true);
        xf.tbQuery->click();
        QCOMPARE(xf.QryTable->recordCount(), 1);
        QCOMPARE(xf.QryTable->asString(QStringLiteral("F_code")), QStringLiteral("A"));
    }

    void reminderDaysAndColours()
    {
        Clock::setFixed(QDateTime(QDate(2024, 1, 11), QTime(9, 0)));
        // A's pick-up date moves to today, so the default today range lists A alone, in red.
        db->exec(QStringLiteral("update XYbillM set F_endDate = '2024-01-11' where F_code = 'A'"));
        // The set button is shown for the operator Admin and hidden for any other, as the second
        // form checks.
        CurOperName = QStringLiteral("Admin");
        TfrmWQYWawoke frm;
        frm.show();
        QVERIFY(frm.btnSet->isVisible());
        QCOMPARE(frm.QryTable->recordCount(), 1); // today: A only
        QCOMPARE(frm.DBGridEh1->cellColors(0, 0).text, QColor(Qt::red));
        // The month range adds B, due 8 January: f_num −3 and no colour.
        frm.rbMonth->click();
        QCOMPARE(frm.QryTable->recordCount(), 2);
        frm.QryTable->locate(QStringLiteral("F_code"), QStringLiteral("B"));
        QCOMPARE(frm.QryTable->asString(QStringLiteral("f_num")), QStringLiteral("-3"));
        QVERIFY(!frm.DBGridEh1->cellColors(frm.QryTable->recNo(), 0).text.isValid());
        frm.rbHistory->click();
        // In history with both pickers unchecked, both orders remain and the period text shows
        // open bounds at both ends.
        frm.dtpFromdate->setChecked(false);
        frm.dtpTodate->setChecked(false);
        QCOMPARE(frm.QryTable->recordCount(), 2);
        QCOMPARE(frm.PeriodText(), QStringLiteral("统计日期：自 启用系统 至 记帐最后一天"));
        CurOperName = QStringLiteral("张三");
        TfrmWQYWawoke other;
        other.show();
        QVERIFY(!other.btnSet->isVisible());
    }

    void reminderAtStart()
    {
        SettingsFile->WriteBool(QStringLiteral("set"), QStringLiteral("awokeflag"), true);
        // Nothing due today: closed at once, the setting kept.
        QVERIFY(!TfrmWQYWawoke::OpenAtStart(nullptr));
        QVERIFY(SettingsFile->ReadBool(QStringLiteral("set"), QStringLiteral("awokeflag")));
        // With A due today, OpenAtStart returns a visible, non-modal window that stays on top.
        db->exec(QStringLiteral("update XYbillM set F_endDate = '2024-12-31' where F_code = 'A'"));
        QPointer<TfrmWQYWawoke> w = TfrmWQYWawoke::OpenAtStart(nullptr);
        QVERIFY(w && w->isVisible() && !w->isModal());
        QVERIFY(w->windowFlags() & Qt::WindowStaysOnTopHint);
        // Unticking CheckBox1 and closing writes awokeflag false; the window then deletes itself,
        // which the QPointer sees as null.
        w->CheckBox1->setChecked(false);
        w->btnClose->click();
        QVERIFY(!SettingsFile->ReadBool(QStringLiteral("set"), QStringLiteral("awokeflag")));
        QTRY_VERIFY(w.isNull());
    }
};

QTEST_MAIN(TestStatLists)
#include "tst_statlists.moc"
