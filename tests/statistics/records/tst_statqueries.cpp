// The list statements on a small shop: which rows each filter keeps.
#include "Clock.h"
#include "Dataset.h"
#include "Money.h"
#include "ShopRows.h"
#include "StatQueries.h"
#include "TestSupport.h"
#include <QtTest>

using namespace StatQueries;

class TestStatQueries : public QObject {
    Q_OBJECT
    std::unique_ptr<TempDb> db;

    // Opens the statement on a scratch dataset and returns the field's values sorted, so these
    // tests check which rows a filter keeps, not their order.
    QStringList rows(const QString &sql, const QString &field = QStringLiteral("F_code"))
    {
        Dataset q(&db->cnn(), QStringLiteral("q"));
        db->dm().Open(q, sql);
        QStringList l = column(&q, field);
        l.sort();
        return l;
    }

private Q_SLOTS:
    void init()
    {
        db = std::make_unique<TempDb>();
        Fixture::addMember(*db, QStringLiteral("M001"), QStringLiteral("张三"), QStringLiteral("13800001111"));
        Fixture::addMember(*db, QStringLiteral("M002"), QStringLiteral("李四"), QStringLiteral("13900002222"),
                           QStringLiteral("F_flag = 1"));
        // A: one garment in the shop, one taken; received on 31 December at 18:30.
        Fixture::addOrder(*db, QStringLiteral("A"), QStringLiteral("M001"), QStringLiteral("ot"), true, false, false,
                          QStringLiteral("2024-12-31 18:30:00"));
        // B: every garment taken, order closed.
        Fixture::addOrder(*db, QStringLiteral("B"), QStringLiteral("M002"), QStringLiteral("t"), true, true, false,
                          QStringLiteral("2024-06-01 09:00:00"));
        // C: cancelled.
        Fixture::addOrder(*db, QStringLiteral("C"), QStringLiteral("M001"), QStringLiteral("o"), true, false, true,
                          QStringLiteral("2024-06-02 09:00:00"));
        // C's cancellation date is one day after its receipt, which the Cancelled range checks
        // rely on.
        db->exec(QStringLiteral("update XYbillM set F_CXdate = '2024-06-03', F_CXmem = '客户取消' where F_code = 'C'"));
        // A's lines get the service type 干洗. B's line gets 湿洗干洗 and the garment name 大衣, so 干 from
        // the start keeps A and 湿 keeps B.
        db->exec(QStringLiteral("update XYbillD set F_FWtype = '干洗' where F_code = 'A'"));
        db->exec(QStringLiteral("update XYbillD set F_FWtype = '湿洗干洗', F_YWname = '大衣' where F_code = 'B'"));
        // A is marked re-washed on both its order and its lines, so Rewashed lists A and Flag::No
        // keeps only B's line.
        db->exec(QStringLiteral("update XYbillM set F_IFcx = '有重洗' where F_code = 'A'"));
        db->exec(QStringLiteral("update XYbillD set F_IFcx = '有重洗' where F_code = 'A'"));
    }
    void cleanup()
    {
        db.reset();
        // reminderDays fixes the clock; setting it back to an empty value here keeps that from
        // reaching the next test.
        Clock::setFixed({});
    }

    void lineFilters_data()
    {
        QTest::addColumn<Filter>("filter");
        QTest::addColumn<QStringList>("lines");
        // With taken garments included, the lines are A-1, A-2 and B-1, and cancelled C's line
        // never appears. By default only A-1, still in the shop, is listed.
        const QStringList open{"A-1"};
        const QStringList all{"A-1", "A-2", "B-1"};
        Filter f;
        QTest::newRow("taken hidden") << f << open;
        f.includeTaken = true;
        QTest::newRow("taken included") << f << all;
        // Each case copies f, so includeTaken stays set and each filter starts from all three
        // lines.
        Filter blank = f;
        // Texts made only of spaces add no condition.
        blank.khName = QStringLiteral("   ");
        blank.fwType = QStringLiteral("  ");
        QTest::newRow("blank texts add nothing") << blank << all;
        Filter trimmed = f;
        // The customer name is trimmed and matched anywhere; only order A belongs to a member
        // whose name contains it.
        trimmed.khName = QStringLiteral(" 张 ");
        QTest::newRow("trimmed, anywhere") << trimmed << QStringList{"A-1", "A-2"};
        Filter type = f;
        type.fwType = QStringLiteral("干洗");
        QTest::newRow("service type from the start") << type << QStringList{"A-1", "A-2"};
        Filter inner = f;
        inner.fwType = QStringLiteral("洗干");
        QTest::newRow("service type inside finds nothing") << inner << QStringList{};
        // The quote must stay part of the garment name searched for; no line has that name, so the
        // expected result is empty.
        Filter quote = f;
        quote.ywName = QStringLiteral("衬'衫");
        QTest::newRow("a quote stays a text") << quote << QStringList{};
        Filter toDay = f;
        // A to-date with no time must still include A's 18:30 receipt on that same day.
        toDay.fromDate = QStringLiteral("2024-12-31");
        toDay.toDate = QStringLiteral("2024-12-31");
        QTest::newRow("to-bound takes the whole day") << toDay << QStringList{"A-1", "A-2"};
        Filter year = f;
        // YearStart and YearEnd for 31 December span all of 2024, including A at 18:30 on the last
        // day.
        year.fromDate = YearStart(QDate(2024, 12, 31));
        year.toDate = YearEnd(QDate(2024, 12, 31));
        QTest::newRow("this year on 31 December") << year << all;
        Filter cx = f;
        // Flag::No keeps the lines not marked re-washed, so A's two lines drop out.
        cx.rewashed = Flag::No;
        QTest::newRow("re-wash flag") << cx << QStringList{"B-1"};
        Filter pick = f;
        // Every pick-up date here is 8 January, before this from-bound, so nothing remains.
        pick.fromDate1 = QStringLiteral("2024-01-09");
        QTest::newRow("pick-up range") << pick << QStringList{};
    }
    void lineFilters()
    {
        QFETCH(Filter, filter);
        QFETCH(QStringList, lines);
        QCOMPARE(rows(GarmentLines(filter), QStringLiteral("F_YWcode")), lines);
    }

    void orderLists()
    {
        Filter f;
        // The summary never lists an order whose own flag says closed.
        QCOMPARE(rows(OrderSummary(f)), QStringList{"A"});
        f.includeTaken = true;
        // Even with includeTaken set, B stays out because its own flag marks it closed.
        QCOMPARE(rows(OrderSummary(f)), QStringList{"A"});
        // Consumption: every order that is not cancelled; cancelled only in its own list.
        QCOMPARE(rows(Consumption(f)), (QStringList{"A", "B"}));
        // Only C appears; a from-date of 4 June is after its 3 June cancellation, so the next list
        // is empty.
        QCOMPARE(rows(Cancelled(f)), QStringList{"C"});
        f.fromDate = QStringLiteral("2024-06-04");
        QCOMPARE(rows(Cancelled(f)), QStringList{});
        // C was received on 2 June and cancelled on 3 June: the range is the cancellation's.
        f.fromDate = f.toDate = QStringLiteral("2024-06-03");
        QCOMPARE(rows(Cancelled(f)), QStringList{"C"});
        f.fromDate = f.toDate = QStringLiteral("2024-06-02");
        QCOMPARE(rows(Cancelled(f)), QStringList{});
        f = Filter();
        QCOMPARE(rows(Rewashed(f)), QStringList{"A"});
        // With no dates, both A and B are overdue; cancelled C is not.
        QCOMPARE(rows(Overdue(f)), (QStringList{"A", "B"}));
        // Overdue: the first range is the pick-up date's (every order here: 8 January), the
        // second the receipt date's (A: 31 December, B: 1 June).
        f.fromDate = QStringLiteral("2024-01-01");
        f.toDate = QStringLiteral("2024-01-31");
        f.fromDate1 = QStringLiteral("2024-06-01");
        f.toDate1 = QStringLiteral("2024-06-30");
        // A pick-up date in January and a receipt date in June leave only B. Moving the pick-up
        // range to February through December then excludes both orders.
        QCOMPARE(rows(Overdue(f)), QStringList{"B"});
        f.fromDate = QStringLiteral("2024-02-01");
        f.toDate = QStringLiteral("2024-12-31");
        QCOMPARE(rows(Overdue(f)), QStringList{});
        f = Filter();
        // Garment filters through the lines of each order.
        f.ywName = QStringLiteral("大");
        // Garment names are searched through each order's lines; only B has a line named 大衣.
        QCOMPARE(rows(Consumption(f)), QStringList{"B"});
        f = Filter();
        f.fwType = QStringLiteral("湿");
        QCOMPARE(rows(Overdue(f)), QStringList{"B"});
        f.fwType = QStringLiteral("干");
        QCOMPARE(rows(Overdue(f)), QStringList{"A"});
        f = Filter();
        // C- matches the code of C's garment line, and the cancelled list keeps C.
        f.ywCode = QStringLiteral("C-");
        QCOMPARE(rows(Cancelled(f)), QStringList{"C"});
    }

    void rechargesAndCompensations()
    {
        // One recharge per member at 2024-05-01 20:15, with 100 and 120 in the two price columns.
        db->exec(QStringLiteral("insert into t_CZrec(F_code,F_name,F_mainID,F_date,F_SKprice,F_SJprice,F_memo1) "
                                "select F_code,F_name,F_ID,'2024-05-01 20:15:00',100,120,'' from t_client "
                                "where F_code like 'M%'"));
        // TP1 is charged to A and TP2 to cancelled C; only TP1 may be listed.
        db->exec(
            QStringLiteral("insert into t_TPrec(F_Mcode,F_TPcode,F_TPprice,F_TPdate,F_TPemp,F_memo1) "
                           "values('A','TP1',50,'2024-12-30','admin','破损'),('C','TP2',10,'2024-12-30','admin','')"));
        Filter f;
        // A bare to-date of 1 May still covers the 20:15 recharge on that day.
        f.toDate = QStringLiteral("2024-05-01");
        QCOMPARE(rows(Recharges(f)), (QStringList{"M001", "M002"}));
        f.memberType = QStringLiteral("通会");
        QCOMPARE(rows(Recharges(f)), (QStringList{"M001", "M002"}));
        // 0000222 lies inside 13900002222 but not inside 13800001111, so the phone text matches
        // anywhere in the number.
        f.phone = QStringLiteral("0000222");
        QCOMPARE(rows(Recharges(f)), QStringList{"M002"});
        // A cancelled order's compensation is not listed.
        QCOMPARE(rows(Compensations(Filter()), QStringLiteral("F_TPcode")), QStringList{"TP1"});
    }

    // A year of takings and recharges, 20 000 of each at 0.1: the lists' sums are exact, on
    // the file as on the server.
    void listSumsExact()
    {
        const int n = 20000;
        // Each order i gets F_YSprice (i % 1000 + 1000) / 10000, F_SSprice 0.1 and F_YHprice (i %
        // 1000) / 10000. YS therefore equals SS plus YH; for i = 7 that is 0.1007 = 0.1 + 0.0007.
        db->exec(QStringLiteral("WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < %1) "
                                "INSERT INTO XYbillM(F_code, F_KHcode, F_beginDate, F_endDate, F_YSprice, F_SSprice, "
                                "F_YHprice, F_useFlag) SELECT 'Y' || i, 'M001', '2025-03-01 10:00:00', '2025-03-04', "
                                "(i % 1000 + 1000) / 10000.0, 0.1, (i % 1000) / 10000.0, 0 FROM k")
                     .arg(n));
        // Twenty thousand recharges of 0.1 in both price columns, all in March 2025.
        db->exec(QStringLiteral("WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < %1) "
                                "INSERT INTO t_CZrec(F_code, F_name, F_date, F_SKprice, F_SJprice) "
                                "SELECT 'M001', '张三', '2025-03-02 11:00:00', 0.1, 0.1 FROM k")
                     .arg(n));
        Filter f;
        f.fromDate = QStringLiteral("2025-01-01");
        f.toDate = QStringLiteral("2025-12-31");
        // Each i % 1000 from 0 to 999 twenty times: 20 × 499 500 ten-thousandths of discount.
        const double discount = Money::fromUnits(20LL * 499500).toDouble();
        // 0.1 is 1000 ten-thousandths, so paid is 1000 × 20 000 units, 2 000 in all; the discount
        // is 9 990 000 units, 999.
        const double paid = Money::fromUnits(1000LL * n).toDouble();
        // Sums are printed with 17 significant digits, so any drift from adding 0.1 twenty
        // thousand times would make the strings differ.
        auto sums = [&](const QString &sql, const QStringList &fields) {
            Dataset q(&db->cnn(), QStringLiteral("QryTable"));
            db->dm().Open(q, sql);
            QStringList out;
            for (const QString &field : fields)
                out << QString::number(q.sumOf(q.fieldIndex(field)), 'g', 17);
            return out;
        };
        // The expected YS total is built in Money as paid plus discount: 2 000 + 999 = 2 999.
        QCOMPARE(sums(Consumption(f), {"F_SSprice", "F_YHprice", "F_YSprice"}),
                 (QStringList{
                     QString::number(paid, 'g', 17), QString::number(discount, 'g', 17),
                     QString::number((Money::fromDouble(paid) + Money::fromDouble(discount)).toDouble(), 'g', 17)}));
        QCOMPARE(sums(Recharges(f), {"F_SKprice", "F_SJprice"}),
                 (QStringList{QString::number(paid, 'g', 17), QString::number(paid, 'g', 17)}));
    }

    void reminderDays()
    {
        // On 11 January, A and B are due from 8 January and C is cancelled.
        Clock::setFixed(QDateTime(QDate(2024, 1, 11), QTime(9, 0)));
        Dataset q(&db->cnn(), QStringLiteral("q"));
        // Pick-up dates are 2024-01-08: three days ago.
        db->dm().Open(q, Reminder(QStringLiteral("2024-01-01"), QStringLiteral("2024-01-11")));
        QStringList codes = column(&q, QStringLiteral("F_code"));
        codes.sort(); // one pick-up day: either order
        QCOMPARE(codes, (QStringList{"A", "B"}));
        // f_num is the pick-up date minus today in days: 8 − 11 = −3.
        QCOMPARE(q.asString(QStringLiteral("f_num")), QStringLiteral("-3"));
        // A range of 11 January alone leaves out both 8 January pick-ups.
        db->dm().Open(q, Reminder(QStringLiteral("2024-01-11"), QStringLiteral("2024-01-11")));
        QVERIFY(q.isEmpty());
        // On the pick-up day itself both orders are listed with f_num 0.
        Clock::setFixed(QDateTime(QDate(2024, 1, 8), QTime(9, 0)));
        db->dm().Open(q, Reminder(QStringLiteral("2024-01-08"), QStringLiteral("2024-01-08")));
        QCOMPARE(q.recordCount(), 2);
        QCOMPARE(q.asString(QStringLiteral("f_num")), QStringLiteral("0"));
    }
};

QTEST_MAIN(TestStatQueries)
#include "tst_statqueries.moc"
