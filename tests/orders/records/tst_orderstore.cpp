// The order rules and the receiving save, without windows.
#include "Clock.h"
#include "Dataset.h"
#include "OrderStore.h"
#include "ShopRows.h"
#include <QtTest>
#include <atomic>
#include <thread>

namespace {
// A shop on 2026-12-12 at 15:30:05 with a member of balance 100.
struct Shop : TempDb {
    Shop()
    {
        Clock::setFixed(QDateTime(QDate(2026, 12, 12), QTime(15, 30, 5)));
        Fixture::addMember(*this, QStringLiteral("HY20260101001"), QStringLiteral("林小雨"), QStringLiteral("138"),
                           QStringLiteral("F_YEprice = 100, F_XFnum = 7, F_XFprice = 1234.5, F_HYjifen = 120"));
        lines.setConnection(&cnn());
    }
    // The new order's empty line list, as the board opens it.
    void openLines(const QString &no)
    {
        dm().Open(lines, QStringLiteral("select * from XYbillD where F_code = '%1' order by F_ID").arg(no));
    }
    void addLine(const QString &item, double price, double rate, double quantity)
    {
        lines.append();
        lines.setValue(QStringLiteral("F_YWcode"), item);
        lines.setValue(QStringLiteral("F_YWname"), QStringLiteral("衬衫"));
        lines.setValue(QStringLiteral("F_price"), price);
        lines.setValue(QStringLiteral("F_rate"), rate);
        lines.setValue(QStringLiteral("F_amount"), quantity);
        lines.setValue(QStringLiteral("F_totalprice"), OrderStore::LineAmount(price, rate, quantity));
        lines.post();
    }
    QString text(const QString &sql) { return dm().ScalarText(sql); }
    // The first row's values joined by "|": numbers without a needless point, yes/no as 1/0.
    QString row(const QString &sql)
    {
        const ResultSet rs = cnn().select(sql);
        QStringList out;
        for (int c = 0; !rs.rows.empty() && c < rs.fields.size(); ++c) {
            const QVariant v = rs.rows.front().value(c);
            out << (v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'g', 15)
                    : v.typeId() == QMetaType::Bool ? QString::number(int(v.toBool()))
                                                    : v.toString());
        }
        return out.join(QLatin1Char('|'));
    }
    double number(const QString &sql) { return dm().ScalarFloat(sql); }
    Dataset lines;
};

ReceiptOrder order(const QString &member, double due, bool payLater = false)
{
    ReceiptOrder o;
    o.orderNo = QStringLiteral("XY20261212001");
    o.memberCode = member;
    o.name = QStringLiteral("林小雨");
    o.pointsRate = QStringLiteral("10");
    o.endDate = QDate(2026, 12, 13);
    o.amountDue = due;
    o.garments = 2;
    o.points = 5;
    o.payLater = payLater;
    return o;
}
} // namespace

class TestOrderStore : public QObject {
    Q_OBJECT
private slots:
    void points_data();
    void points();
    void receivePaidInCash();
    void numberTakenMeanwhileGivesNext();
    void payLaterStoresZerosAndLeavesFigures();
    void cardPaymentTakenInsideSave();
    void failedSaveWritesNothingAndRetryChargesOnce();
    void emptyNameRefused();
    void scratchListsBelongToOneProgram();
    void twoCountersSavingAtOnce();
    void catalogueFilter_data();
    void catalogueFilter();
};

void TestOrderStore::points_data()
{
    QTest::addColumn<double>("due");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<int>("points"); // -1: nothing computed
    QTest::newRow("97 at 10") << 97.0 << "10" << 10;
    QTest::newRow("rate 0 counts as 1") << 37.6 << "0" << 38;
    QTest::newRow("half rounds up") << 25.0 << "10" << 3;
    QTest::newRow("empty rate") << 50.0 << "" << -1;
}

void TestOrderStore::points()
{
    QFETCH(double, due);
    QFETCH(QString, rate);
    QFETCH(int, points);
    const std::optional<int> p = OrderStore::PointsFor(due, rate);
    QCOMPARE(p.has_value() ? *p : -1, points);
}

void TestOrderStore::receivePaidInCash()
{
    Shop db;
    db.openLines(QStringLiteral("XY20261212001"));
    db.addLine(QStringLiteral("000001"), 30, 0.8, 2);
    db.addLine(QString(), 10, 1, 1); // no item: dropped
    db.addLine(QStringLiteral("000002"), 25, 1, 1.6);
    ReceiptOrder o = order(QStringLiteral("HY20260101001"), 88);
    o.cash = 88;
    QCOMPARE(OrderStore(db.dm()).Receive(o, db.lines), OrderStore::ReceiveOutcome::Saved);
    QCOMPARE(o.orderNo, QStringLiteral("XY20261212001"));
    QCOMPARE(db.row("select F_code, F_beginDate, F_endDate, F_IFzf, F_IFqz, F_IFpf, "
                     "F_IFcx, F_flag, F_operName from XYbillM"),
             QStringLiteral("XY20261212001|2026-12-12 15:30:05|2026-12-13|已付款|0|无赔付|无重洗|1|admin"));
    QCOMPARE(db.number("select F_SSprice + 1000 * F_XJ + 1000000 * F_K from XYbillM"), 88.0 + 88000);
    QCOMPARE(db.dm().TextColumn(QStringLiteral("select F_YWcode||'/'||F_code||'/'||F_IFqz||'/'||F_IFpf||'/'||F_IFcx "
                                               "from XYbillD order by F_YWcode")),
             (QStringList{"000001/XY20261212001/0/无赔付/无重洗", "000002/XY20261212001/0/无赔付/无重洗"}));
    QCOMPARE(db.row("select F_XFnum, F_XFprice, F_HYjifen, F_XJ, F_K, F_YEprice from "
                     "t_client where F_code = 'HY20260101001'"),
             QStringLiteral("8|1322.5|125|88|0|100"));
    QVERIFY(!db.lines.hasPendingChanges());
}

void TestOrderStore::numberTakenMeanwhileGivesNext()
{
    Shop db;
    Fixture::addOrder(db, QStringLiteral("XY20261212001"), QStringLiteral("HY20260101001"), QStringLiteral("o"));
    OrderStore store(db.dm());
    QVERIFY(store.NumberTaken(QStringLiteral("XY20261212001")));
    db.openLines(QStringLiteral("XY20261212001"));
    db.addLine(QStringLiteral("000001"), 30, 1, 1);
    ReceiptOrder o = order(QStringLiteral("HY20260101001"), 30, true);
    QCOMPARE(store.Receive(o, db.lines), OrderStore::ReceiveOutcome::Saved);
    QCOMPARE(o.orderNo, QStringLiteral("XY20261212002"));
    QCOMPARE(db.row("select F_code from XYbillD where F_YWcode = '000001'"), QStringLiteral("XY20261212002"));
}

void TestOrderStore::payLaterStoresZerosAndLeavesFigures()
{
    Shop db;
    db.openLines(QStringLiteral("XY20261212001"));
    db.addLine(QStringLiteral("000001"), 30, 1, 1);
    ReceiptOrder o = order(QStringLiteral("HY20260101001"), 30, true);
    o.cash = 30; // left over from an earlier payment attempt: not stored
    QCOMPARE(OrderStore(db.dm()).Receive(o, db.lines), OrderStore::ReceiveOutcome::Saved);
    QCOMPARE(db.row("select F_IFzf, F_XJ, F_K, F_SSprice, F_YHprice from XYbillM"),
             QStringLiteral("未付款|0|0|0|0"));
    QCOMPARE(db.row("select F_XFnum, F_XFprice, F_HYjifen, F_YEprice from t_client where F_code = "
                     "'HY20260101001'"),
             QStringLiteral("7|1234.5|120|100"));
}

void TestOrderStore::cardPaymentTakenInsideSave()
{
    Shop db;
    db.openLines(QStringLiteral("XY20261212001"));
    db.addLine(QStringLiteral("000001"), 80, 1, 1);
    ReceiptOrder o = order(QStringLiteral("HY20260101001"), 80);
    o.card = 80;
    QCOMPARE(OrderStore(db.dm()).Receive(o, db.lines), OrderStore::ReceiveOutcome::Saved);
    QCOMPARE(db.row("select F_XJ, F_K, F_SSprice from XYbillM"), QStringLiteral("0|80|80"));
    QCOMPARE(db.number("select F_YEprice from t_client where F_code = 'HY20260101001'"), 20.0);
}

void TestOrderStore::failedSaveWritesNothingAndRetryChargesOnce()
{
    Shop db;
    db.openLines(QStringLiteral("XY20261212001"));
    db.addLine(QStringLiteral("000001"), 40, 1, 1);
    db.addLine(QStringLiteral("000002"), 40, 1, 1);
    // The member's figures are written after lines and header: the failure comes mid-save.
    db.exec(QStringLiteral("CREATE TRIGGER t_fail BEFORE UPDATE ON t_client BEGIN SELECT RAISE(ABORT, 'disk'); END"));
    OrderStore store(db.dm());
    ReceiptOrder o = order(QStringLiteral("HY20260101001"), 80);
    o.card = 80;
    QCOMPARE(store.Receive(o, db.lines), OrderStore::ReceiveOutcome::Failed);
    QCOMPARE(db.number("select count(*) from XYbillM"), 0.0);
    QCOMPARE(db.number("select count(*) from XYbillD"), 0.0);
    QCOMPARE(db.number("select F_YEprice from t_client where F_code = 'HY20260101001'"), 100.0);
    QCOMPARE(db.lines.recordCount(), 2);
    QVERIFY(db.lines.hasPendingChanges());

    db.exec(QStringLiteral("DROP TRIGGER t_fail"));
    QCOMPARE(store.Receive(o, db.lines), OrderStore::ReceiveOutcome::Saved);
    QCOMPARE(db.number("select count(*) from XYbillD"), 2.0);
    QCOMPARE(db.number("select F_YEprice from t_client where F_code = 'HY20260101001'"), 20.0);
}

void TestOrderStore::emptyNameRefused()
{
    Shop db;
    db.openLines(QStringLiteral("XY20261212001"));
    ReceiptOrder o = order(QStringLiteral("000000"), 0, true);
    o.name = QStringLiteral("  ");
    QCOMPARE(OrderStore(db.dm()).Receive(o, db.lines), OrderStore::ReceiveOutcome::EmptyName);
    QCOMPARE(db.number("select count(*) from XYbillM"), 0.0);
}

namespace {
void addItems(TempDb &db)
{
    db.exec(QStringLiteral("insert into t_FWprice(F_type,F_code,F_name,F_price,F_rate,F_memo1) values"
                           "('干洗','000001','西装',25,0.8,'毛料'),('水洗','000002','衬衫',10,1,''),"
                           "('干洗','000003','大衣',60,0.9,'O''Neil')"));
}
QStringList offered(TdmData &dm, const CatalogueFilter &f = {})
{
    Dataset q(&dm.ADOcnn, QStringLiteral("q"));
    dm.Open(q, OrderStore::CatalogueSql(f));
    return column(&q, QStringLiteral("F_code"));
}
} // namespace

void TestOrderStore::scratchListsBelongToOneProgram()
{
    Shop db;
    addItems(db);
    // A second counter's program on the same database.
    TdmData other;
    QVERIFY(other.ConnectTo(db.dbFile()));
    OrderStore here(db.dm()), there(other);
    here.OpenScratch();
    there.OpenScratch();
    here.MarkChosen(QStringLiteral("000001"));
    there.MarkChosen(QStringLiteral("000002"));
    QCOMPARE(offered(db.dm()), (QStringList{"000002", "000003"}));
    QCOMPARE(offered(other), (QStringList{"000001", "000003"}));
    // Opening the picker again offers everything.
    here.OpenScratch();
    QCOMPARE(offered(db.dm()).size(), 3);
    QCOMPARE(offered(other).size(), 2);
}

// Two counters' programs, each with its own connection, save 200 orders each at the same
// time: every order gets its own number and the member's figures count every one.
void TestOrderStore::twoCountersSavingAtOnce()
{
    Shop db;
    constexpr int each = 200;
    std::atomic<int> saved{0}, failed{0};
    auto counter = [&]() {
        TdmData dm;
        QString err;
        if (!dm.ConnectTo(db.dbFile(), &err)) {
            failed += each;
            return;
        }
        OrderStore store(dm);
        Dataset lines(&dm.ADOcnn, QStringLiteral("lines"));
        for (int i = 0; i < each; ++i) {
            dm.Open(lines, QStringLiteral("select * from XYbillD where F_code = ''"));
            lines.append();
            lines.setValue(QStringLiteral("F_YWcode"), QStringLiteral("000001"));
            lines.setValue(QStringLiteral("F_amount"), 1);
            lines.setValue(QStringLiteral("F_totalprice"), 10);
            lines.post();
            ReceiptOrder o = order(QStringLiteral("HY20260101001"), 10);
            o.orderNo.clear(); // the number is drawn by the save
            o.garments = 1;
            o.cash = 10;
            (store.Receive(o, lines) == OrderStore::ReceiveOutcome::Saved ? saved : failed)++;
        }
    };
    std::thread a(counter), b(counter);
    a.join();
    b.join();
    QCOMPARE(failed.load(), 0);
    QCOMPARE(saved.load(), 2 * each);
    QCOMPARE(db.number("select count(distinct F_code) from XYbillM"), 2.0 * each);
    QCOMPARE(db.number("select count(*) from XYbillD"), 2.0 * each);
    QCOMPARE(db.row("select F_XFnum, F_XFprice, F_YEprice from t_client where F_code = 'HY20260101001'"),
             QStringLiteral("%1|%2|100").arg(7 + 2 * each).arg(1234.5 + 10 * 2 * each));
}

void TestOrderStore::catalogueFilter_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("memo");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("codes");
    QTest::newRow("all") << ""
                         << ""
                         << ""
                         << "" << QStringList{"000001", "000002", "000003"};
    QTest::newRow("type") << ""
                          << ""
                          << ""
                          << "干洗" << QStringList{"000001", "000003"};
    QTest::newRow("code part") << " 02 "
                               << ""
                               << ""
                               << "" << QStringList{"000002"};
    QTest::newRow("name and type") << ""
                                   << "衣"
                                   << ""
                                   << "干洗" << QStringList{"000003"};
    QTest::newRow("quote in remark") << ""
                                     << ""
                                     << "O'N"
                                     << "" << QStringList{"000003"};
}

void TestOrderStore::catalogueFilter()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, memo);
    QFETCH(QString, type);
    QFETCH(QStringList, codes);
    Shop db;
    addItems(db);
    OrderStore(db.dm()).OpenScratch();
    QCOMPARE(offered(db.dm(), {code, name, memo, type}), codes);
}

QTEST_GUILESS_MAIN(TestOrderStore)
#include "tst_orderstore.moc"
