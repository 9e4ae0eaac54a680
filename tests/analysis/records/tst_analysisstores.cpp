// The income analyses, the birthday lists and the handover chain, without windows.
#include "BirthdayStore.h"
#include "Clock.h"
#include "Dataset.h"
#include "HandoverStore.h"
#include "IncomeAnalysisStore.h"
#include "Money.h"
#include "ShopRows.h"
#include <QtTest>

using Analysis = IncomeAnalysisStore::Analysis;

namespace {
// An order row with the columns the analyses and the handover read.
void order(TempDb &db, const QString &code, const QString &received, const QString &pickUp, double amount,
           const QString &paid = QStringLiteral("已付款"), double cash = 0, double card = 0, bool cancelled = false,
           const QString &compensated = QStringLiteral("无赔付"), const QString &serviceType = QStringLiteral("干洗"))
{
    // The insert is filled by successive arg calls. The three-string call fills %1 to %3, and each
    // later single arg fills the lowest remaining placeholder, so the order of the .arg calls must
    // follow the column list up to %9. cancelled is stored as 1 or 0 in F_useFlag.
    db.exec(
        QStringLiteral("insert into XYbillM(F_code,F_beginDate,F_endDate,F_YSprice,F_IFzf,F_XJ,F_K,F_useFlag,F_IFpf) "
                       "values('%1','%2','%3',%4,'%5',%6,%7,%8,'%9')")
            .arg(code, received, pickUp)
            .arg(amount)
            .arg(paid)
            .arg(cash)
            .arg(card)
            .arg(cancelled ? 1 : 0)
            .arg(compensated));
    // Each order gets one garment line that carries the service type and the full amount, which is
    // what the service-type analysis reads.
    db.exec(QStringLiteral("insert into XYbillD(F_code,F_FWtype,F_totalPrice) values('%1','%2',%3)")
                .arg(code, serviceType)
                .arg(amount));
}

void recharge(TempDb &db, const QString &when, double amount)
{
    // %2 appears twice, so the same amount fills both F_SKprice and F_SJprice. Every recharge is
    // for member HY1.
    db.exec(QStringLiteral("insert into t_CZrec(F_code,F_date,F_SKprice,F_SJprice) values('HY1','%1',%2,%2)")
                .arg(when)
                .arg(amount));
}

// "name=price" of every point, in the order read back.
QStringList points(TdmData &dm)
{
    // Reads the analysis points on this connection in the order ReadStatement returns them. Prices
    // go through QString::number, so 150.0 reads as 150.
    Dataset q(&dm.ADOcnn, QStringLiteral("QryTable"));
    dm.Open(q, IncomeAnalysisStore::ReadStatement());
    QStringList l;
    for (int r = 0; r < q.recordCount(); ++r)
        l << q.valueAt(r, q.fieldIndex(QStringLiteral("F_name"))).toString() + QLatin1Char('=') +
                 QString::number(q.valueAt(r, q.fieldIndex(QStringLiteral("F_price"))).toDouble());
    return l;
}

QStringList listed(TdmData &dm, const QString &sql, const QString &field = QStringLiteral("F_code"))
{
    // Lists "field:F_num" pairs; the birthday statements put the day offset in F_num.
    Dataset q(&dm.ADOcnn, QStringLiteral("q"));
    dm.Open(q, sql);
    QStringList l;
    for (int r = 0; r < q.recordCount(); ++r)
        l << q.valueAt(r, q.fieldIndex(field)).toString() + QLatin1Char(':') +
                 q.valueAt(r, q.fieldIndex(QStringLiteral("F_num"))).toString();
    return l;
}

// A fresh shop whose clock stands at the given moment (the fixture starts on the real clock).
struct FixedDb : TempDb {
    // The default moment is 2026-12-12 16:00. cleanup puts the clock back after each test
    // function.
    explicit FixedDb(const QDateTime &at = QDateTime(QDate(2026, 12, 12), QTime(16, 0))) { Clock::setFixed(at); }
};

void member(TempDb &db, const QString &code, const QString &birthday)
{
    // The birthday is passed as an extra column assignment to F_CSdate. The tests use 1900-08-14
    // as the stored value for a member with no birthday.
    Fixture::addMember(db, code, code, QStringLiteral("1"), QStringLiteral("F_CSdate = '%1'").arg(birthday));
}
} // namespace

class TestAnalysisStores : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs after every test function, including every data row, so a fixed clock never leaks into
    // the next one.
    void cleanup() { Clock::setFixed(QDateTime()); }

    void itemAnalysis_data()
    {
        QTest::addColumn<bool>("anyRecharge");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QStringList>("expected");
        // A recharge record far outside the period still lists every item, with 0.
        QTest::newRow("empty period, recharges exist")
            << true << "2025-01-01"
            << "2025-01-31"
            << QStringList{"会员充值金额=0", "洗衣收入金额=0", "客户已付金额=0", "客户未付金额=0", "赔付客户金额=0"};
        // With no recharge records at all, the recharge item is left out rather than shown as 0,
        // so only four items come back.
        QTest::newRow("no recharge record at all")
            << false << "2026-12-01"
            << "2026-12-12"
            << QStringList{"洗衣收入金额=150", "客户已付金额=100", "客户未付金额=50", "赔付客户金额=100"};
        // Today's 15:00 recharge counts when the period ends today; cancelled orders nowhere;
        // orders count on their pick-up day, not on the day they were received.
        QTest::newRow("this month") << true << "2026-12-01"
                                    << "2026-12-12"
                                    << QStringList{"会员充值金额=300", "洗衣收入金额=150", "客户已付金额=100",
                                                   "客户未付金额=50", "赔付客户金额=100"};
    }
    void itemAnalysis()
    {
        QFETCH(bool, anyRecharge);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QStringList, expected);
        FixedDb db;
        // For 2026-12-01 to 2026-12-12, XY1 (100, paid, compensated, picked up 12-03) and XY2 (50,
        // unpaid, picked up 12-12) count. That gives income 150, paid 100, unpaid 50 and
        // compensation 100. XY3 is cancelled, and XY4 is picked up 12-13.
        order(db, "XY1", "2026-11-20 10:00:00", "2026-12-03", 100, "已付款", 0, 0, false, "有赔付");
        order(db, "XY2", "2026-12-02 10:00:00", "2026-12-12", 50, "未付款");
        order(db, "XY3", "2026-12-02 10:00:00", "2026-12-05", 999, "已付款", 0, 0, true, "有赔付");
        order(db, "XY4", "2026-12-10 10:00:00", "2026-12-13", 70); // picked up after the period
        if (anyRecharge) {
            // 200 + 100 = 300 falls in the period. The 5000 at 12-13 00:00 lies after the last
            // day.
            recharge(db, "2026-12-12 15:00:00", 200);
            recharge(db, "2026-12-01 09:00:00", 100);
            recharge(db, "2026-12-13 00:00:00", 5000);
        }
        IncomeAnalysisStore(db.dm()).Fill(Analysis::Items, from, to);
        QCOMPARE(points(db.dm()), expected);
    }

    void dateAnalyses_data()
    {
        QTest::addColumn<int>("analysis");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QStringList>("expected");
        // By pick-up day: XY4 gives 5 on 11-30, XY2 and XY3 give 10 + 20 = 30 on 12-01, and XY1
        // gives 7 on 12-12. XY5 lies in 2025, and the cancelled XY6 is left out.
        QTest::newRow("days, chronological")
            << int(Analysis::Days) << "2026-11-01"
            << "2026-12-31" << QStringList{"2026年11月30日=5", "2026年12月01日=30", "2026年12月12日=7"};
        // Months: 2026-12 holds 7 + 30 = 37 and 2026-11 holds 5. The years row adds these to 42
        // for 2026.
        QTest::newRow("months, open bounds")
            << int(Analysis::Months) << "1900-08-14"
            << "3000-08-14" << QStringList{"2025年12月=1", "2026年11月=5", "2026年12月=37"};
        QTest::newRow("years") << int(Analysis::Years) << "1900-08-14"
                               << "3000-08-14" << QStringList{"2025年=1", "2026年=42"};
        // December pick-ups only: 干洗 is XY2's 10, and 水洗 is XY3's 20 + XY1's 7 = 27. XY4's 5 was
        // picked up in November.
        QTest::newRow("service types") << int(Analysis::ServiceTypes) << "2026-12-01"
                                       << "2026-12-31" << QStringList{"干洗=10", "水洗=27"};
        QTest::newRow("nothing in the period") << int(Analysis::Days) << "2020-01-01"
                                               << "2020-12-31" << QStringList{};
    }
    void dateAnalyses()
    {
        QFETCH(int, analysis);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QStringList, expected);
        FixedDb db;
        // Inserted out of order: the points come back by date all the same.
        order(db, "XY1", "2026-12-12 08:00:00", "2026-12-12", 7, "已付款", 0, 0, false, "无赔付", "水洗");
        // XY2 and XY3 share a pick-up day, so the day analysis must sum them into one point.
        order(db, "XY2", "2026-11-30 08:00:00", "2026-12-01", 10);
        order(db, "XY3", "2026-11-30 08:00:00", "2026-12-01", 20, "未付款", 0, 0, false, "无赔付", "水洗");
        order(db, "XY4", "2026-11-28 08:00:00", "2026-11-30", 5);
        order(db, "XY5", "2025-12-20 08:00:00", "2025-12-31", 1);
        order(db, "XY6", "2026-12-01 08:00:00", "2026-12-02", 500, "已付款", 0, 0, true); // cancelled
        IncomeAnalysisStore s(db.dm());
        s.Fill(Analysis::Items, "1900-08-14", "3000-08-14"); // an earlier refresh leaves nothing behind
        s.Fill(Analysis(analysis), from, to);
        QCOMPARE(points(db.dm()), expected);
    }

    // Two counters on one file refresh at once: each reads its own points only.
    void scratchBelongsToOneProgram()
    {
        FixedDb db;
        order(db, "XY1", "2026-12-01 08:00:00", "2026-12-01", 10);
        recharge(db, "2026-12-01 09:00:00", 100);
        TdmData other;
        QVERIFY(other.ConnectTo(db.dbFile()));
        IncomeAnalysisStore(db.dm()).Fill(Analysis::Years, "1900-08-14", "3000-08-14");
        IncomeAnalysisStore(other).Fill(Analysis::Days, "1900-08-14", "3000-08-14");
        // Each connection reads back only its own fill, years on the first and days on the second,
        // although the second fill ran later on the same file. The recharge appears in neither.
        QCOMPARE(points(db.dm()), QStringList{"2026年=10"});
        QCOMPARE(points(other), QStringList{"2026年12月01日=10"});
        // No rows are left in main.tempFXsr of the shared file after both fills.
        QCOMPARE(db.cnn().scalar(QStringLiteral("select count(*) from main.tempFXsr")).toInt(), 0);
    }

    void captionsAndTitle()
    {
        // Service types get the pie-chart caption and days the line-chart caption. Items have no
        // total row, while years have one.
        QCOMPARE(IncomeAnalysisStore::SecondKindCaption(Analysis::ServiceTypes), QStringLiteral("饼状图"));
        QCOMPARE(IncomeAnalysisStore::SecondKindCaption(Analysis::Days), QStringLiteral("线状图"));
        QVERIFY(!IncomeAnalysisStore::HasTotal(Analysis::Items));
        QVERIFY(IncomeAnalysisStore::HasTotal(Analysis::Years));
        // Empty bounds print the fixed open-range phrases. TitleLines returns four lines, with the
        // title in the third.
        QCOMPARE(IncomeAnalysisStore::TitleLines(Analysis::Months, QString(), QString()),
                 (QStringList{"", "", "收入(月)分析/    日期：启用系统 至 当前日期 ", ""}));
        QCOMPARE(IncomeAnalysisStore::TitleLines(Analysis::Items, "2026-12-01", "2026-12-12").value(2),
                 QStringLiteral("收入(日常发生)分析/    日期：2026-12-01 至 2026-12-12 "));
    }

    void birthdaysByMonth()
    {
        FixedDb db;
        member(db, "M1", "1985-03-07");
        member(db, "M2", "1990-04-07");
        member(db, "M3", "1900-08-14");                                                    // no birthday
        QCOMPARE(listed(db.dm(), BirthdayStore::MonthStatement(3)), QStringList{"M1:-5"}); // 7 - 12
        // August lists nobody, because M3's stored date counts as no birthday.
        QCOMPARE(listed(db.dm(), BirthdayStore::MonthStatement(8)), QStringList{});
    }

    void birthdaysByDay_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("days");
        QTest::addColumn<QStringList>("expected");
        // One day from 2026-12-12 lists only M1, born on 12-12, with offset 0.
        QTest::newRow("today only") << QDate(2026, 12, 12) << 1 << QStringList{"M1:0"};
        // Three days from 2026-12-30 cover 12-30, 12-31 and 01-01. M4's 1 January gives -363, the
        // day-of-year difference 1 - 364, not +2. M6 on 01-02 falls outside.
        QTest::newRow("across the year end") << QDate(2026, 12, 30) << 3 << QStringList{"M2:0", "M3:1", "M4:-363"};
        // 14 August in the range does not list members stored without a birthday.
        QTest::newRow("no birthday left out") << QDate(2026, 8, 13) << 3 << QStringList{};
    }
    void birthdaysByDay()
    {
        QFETCH(QDate, today);
        QFETCH(int, days);
        QFETCH(QStringList, expected);
        FixedDb db(QDateTime(today, QTime(9, 0)));
        member(db, "M1", "1980-12-12");
        member(db, "M2", "1981-12-30");
        member(db, "M3", "1982-12-31");
        member(db, "M4", "1983-01-01");
        member(db, "M5", "1900-08-14");
        member(db, "M6", "1984-01-02");
        QStringList got = listed(db.dm(), BirthdayStore::DayStatement(days, today));
        // Sorted so that the statement's row order does not matter to the comparison.
        got.sort();
        QCOMPARE(got, expected);
    }

    void dayTexts()
    {
        // The month-day texts of the days counted from the given date, wrapping from December into
        // January.
        QCOMPARE(BirthdayStore::DayTexts(3, QDate(2026, 12, 30)), (QStringList{"12-30", "12-31", "01-01"}));
    }

    void firstShiftStartsAtLogin()
    {
        FixedDb db;
        const QDateTime login(QDate(2026, 12, 12), QTime(8, 0, 5));
        // With no saved handover, the shift starts at the login time with a previous balance of 0
        // and is not chained.
        const ShiftStart s = HandoverStore(db.dm()).CurrentStart(login);
        QCOMPARE(s.start, login);
        QCOMPARE(s.previous, 0.0);
        QVERIFY(!s.chained);
    }

    // 200 + 350.5 = 550.5 takings; 500 handed in leaves 50.5, the next shift's start balance.
    void handoversChain()
    {
        FixedDb db;
        HandoverStore s(db.dm());
        const double takings = HandoverStore::Takings(200, 350.5);
        QCOMPARE(takings, 550.5);
        QCOMPARE(HandoverStore::HandoverAmount(takings, 0, 500), 50.5);
        HandoverRecord r;
        r.editDate = QDateTime(QDate(2026, 12, 12), QTime(16, 0, 1));
        r.beginDate = QDateTime(QDate(2026, 12, 12), QTime(8, 0, 0));
        r.endDate = QDateTime(QDate(2026, 12, 12), QTime(16, 0, 0));
        r.begin = 200;
        r.cash = 350.5;
        r.takings = takings;
        r.out = 500;
        r.end = 50.5;
        r.beginEmp = QStringLiteral("甲");
        r.endEmp = QStringLiteral("乙");
        s.Save(r);
        // After a saved handover, the next shift starts at the previous end, 16:00, carrying its
        // end balance of 50.5, even though the login passed in is earlier (07:00).
        const ShiftStart next = s.CurrentStart(QDateTime(QDate(2026, 12, 12), QTime(7, 0)));
        QVERIFY(next.chained);
        QCOMPARE(next.start, r.endDate);
        QCOMPARE(next.previous, 50.5);
        // Stored moments read back as "yyyy-MM-dd hh:mm:ss" text.
        QCOMPARE(db.dm().ScalarText(QStringLiteral("select F_beginDate from t_JBrec")),
                 QStringLiteral("2026-12-12 08:00:00"));
        QCOMPARE(db.dm().ScalarText(QStringLiteral("select F_endDate from t_JBrec")),
                 QStringLiteral("2026-12-12 16:00:00"));
        QCOMPARE(db.dm().ScalarText(QStringLiteral("select F_endEmp from t_JBrec")), QStringLiteral("乙"));
        Dataset h(&db.cnn(), QStringLiteral("h"));
        // A history window starting 12-01 00:00:01 lists the one record. A window starting at
        // 16:00:02, after its end and edit moments, lists none.
        db.dm().Open(
            h, HandoverStore::HistoryStatement(QDateTime(QDate(2026, 12, 1), QTime(0, 0, 1)), Clock::now().addSecs(5)));
        QCOMPARE(h.recordCount(), 1);
        db.dm().Open(h, HandoverStore::HistoryStatement(QDateTime(QDate(2026, 12, 12), QTime(16, 0, 2)),
                                                        Clock::now().addSecs(5)));
        QCOMPARE(h.recordCount(), 0);
    }

    void shiftSums()
    {
        FixedDb db;
        const QDateTime from(QDate(2026, 12, 12), QTime(0, 0)), to(QDate(2026, 12, 12), QTime(16, 0));
        order(db, "XY1", "2026-12-12", "2026-12-15", 30, "已付款", 30, 0);          // midnight, on the bound
        order(db, "XY2", "2026-12-12 10:00:00", "2026-12-15", 40, "已付款", 0, 40); // paid from the card
        order(db, "XY3", "2026-12-11 18:00:00", "2026-12-12", 50, "已付款", 50, 0); // paid at pick-up today
        order(db, "XY4", "2026-12-12 16:00:01", "2026-12-15", 60, "已付款", 60, 0); // after the end
        order(db, "XY5", "2026-12-12 16:00:00", "2026-12-15", 5, "已付款", 5, 0);   // on the end
        recharge(db, "2026-12-12 15:00:00", 100);
        recharge(db, "2026-12-11 23:59:59", 1000);
        const ShiftSums s = HandoverStore(db.dm()).Sums(from, to);
        // Cash 135 = XY1 30 (at midnight, on the lower bound) + XY3 50 (registered yesterday,
        // picked up today) + XY5 5 (exactly on the end) + the 100 recharge. XY4 falls after the
        // end, and the 1000 recharge falls yesterday.
        QCOMPARE(s.cash, 135.0);
        // Card 40 comes only from XY2's card payment.
        QCOMPARE(s.card, 40.0);
    }

    // 20 000 cash payments and recharges of 0.1 and card payments of 0.0001 to 0.0999: the
    // shift's sums and the income items are exact to the last decimal, not 1999.9999999997.
    void manyAmountsSumExactly()
    {
        FixedDb db;
        // Each of the 20 000 orders pays 0.1 cash, plus 0.1 per recharge, which gives 4000. The
        // card parts cycle through 1 to 999 ten-thousandths.
        const int n = 20000;
        db.exec(QStringLiteral("WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < %1) "
                               "INSERT INTO XYbillM(F_code, F_beginDate, F_endDate, F_YSprice, F_IFzf, F_XJ, F_K, "
                               "F_useFlag, F_IFpf) SELECT 'XY' || i, '2026-12-12 10:00:00', '2026-12-12', 0.1, "
                               "'已付款', 0.1, (i % 999 + 1) / 10000.0, 0, '无赔付' FROM k")
                    .arg(n));
        db.exec(QStringLiteral("WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < %1) "
                               "INSERT INTO t_CZrec(F_code, F_date, F_SKprice, F_SJprice) "
                               "SELECT 'HY1', '2026-12-12 11:00:00', 0.1, 0.1 FROM k")
                    .arg(n));
        // The same integer units are summed here so that Money::fromUnits yields the exact
        // expected card total.
        qint64 cardUnits = 0;
        for (qint64 i = 1; i <= n; ++i)
            cardUnits += i % 999 + 1;
        // QCOMPARE on doubles is fuzzy, so both values are compared as 17-digit text, where any
        // rounding error would show.
        auto exact = [](double v) { return QString::number(v, 'g', 17); };
        const ShiftSums s = HandoverStore(db.dm()).Sums(QDateTime(QDate(2026, 12, 12), QTime(0, 0)),
                                                        QDateTime(QDate(2026, 12, 12), QTime(16, 0)));
        QCOMPARE(exact(s.cash), exact(4000));
        QCOMPARE(exact(s.card), exact(Money::fromUnits(cardUnits).toDouble()));

        IncomeAnalysisStore(db.dm()).Fill(Analysis::Items, QStringLiteral("2026-12-01"), QStringLiteral("2026-12-12"));
        Dataset q(&db.cnn(), QStringLiteral("QryTable"));
        db.dm().Open(q, IncomeAnalysisStore::ReadStatement());
        QStringList got;
        for (int r = 0; r < q.recordCount(); ++r)
            got << q.valueAt(r, q.fieldIndex(QStringLiteral("F_name"))).toString() + QLatin1Char('=') +
                       exact(q.valueAt(r, q.fieldIndex(QStringLiteral("F_price"))).toDouble());
        // 20 000 × 0.1 = 2000 for recharges and for income. Every order is paid, so unpaid is 0.
        QCOMPARE(got, (QStringList{"会员充值金额=2000", "洗衣收入金额=2000", "客户已付金额=2000", "客户未付金额=0",
                                   "赔付客户金额=0"}));
    }
};

// Runs on a core application without a GUI, since these tests open no windows.
QTEST_GUILESS_MAIN(TestAnalysisStores)
#include "tst_analysisstores.moc"
