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
    // The clock is fixed so that the begin date the save stores can be compared exactly. The
    // member added here starts with 7 consumptions, a total of 1234.5, 120 points and a balance of
    // 100, and every test measures its changes against these figures.
    Shop()
    {
        Clock::setFixed(QDateTime(QDate(2026, 12, 12), QTime(15, 30, 5)));
        // These starting figures are what each save adds to. One cash receipt of 88 that earns 5
        // points turns them into 8 consumptions, 1234.5 + 88 = 1322.5 and 125 points, with the
        // balance left at 100.
        Fixture::addMember(*this, QStringLiteral("HY20260101001"), QStringLiteral("林小雨"), QStringLiteral("138"),
                           QStringLiteral("F_YEprice = 100, F_XFnum = 7, F_XFprice = 1234.5, F_HYjifen = 120"));
        // The lines dataset must have a connection before openLines can open it.
        lines.setConnection(&cnn());
    }
    // The new order's empty line list, as the board opens it.
    void openLines(const QString &no)
    {
        // A new order's number matches no stored line, so the dataset opens empty. Every row that
        // addLine adds is then a pending insert, which Receive writes under the order's final
        // number.
        dm().Open(lines, QStringLiteral("select * from XYbillD where F_code = '%1' order by F_ID").arg(no));
    }
    // Appends and posts one pending line. Its total comes from OrderStore::LineAmount, so the
    // stored lines and the amount due follow the same rule. An empty item code gives a line that
    // the save leaves out (see receivePaidInCash).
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
    // The pending lines handed to Receive. A successful save clears their pending changes. A
    // failed save leaves them pending, so the same dataset can be sent again.
    Dataset lines;
};

// Builds the order the board would hand to the save. The member id is read by code so that the
// header points at the member's row. The number, points rate "10", 2 garments and 5 points are
// fixed here. Cash, card and discount stay at their defaults until the caller sets them.
ReceiptOrder order(TdmData &dm, const QString &member, double due, bool payLater = false)
{
    ReceiptOrder o;
    o.memberId = dm.ScalarInt(QStringLiteral("select F_ID from t_client where F_code = '%1'").arg(member));
    o.orderNo = QStringLiteral("XY20261212001");
    o.memberCode = member;
    o.name = QStringLiteral("林小雨");
    o.pointsRate = QStringLiteral("10");
    o.endDate = QDate(2026, 12, 13);
    o.amountDue = Money::fromDouble(due);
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
    void paymentRules_data();
    void paymentRules();
    void receivePaidInCash();
    void numberTakenMeanwhileGivesNext();
    void payLaterStoresZerosAndLeavesFigures();
    void cardPaymentTakenInsideSave();
    void failedSaveWritesNothingAndRetryChargesOnce_data();
    void failedSaveWritesNothingAndRetryChargesOnce();
    void discountCountsTheAmountDue();
    void manyCardPaymentsStayExact();
    void refusedReceipts_data();
    void refusedReceipts();
    void emptyNameRefused();
    void scratchListsBelongToOneProgram();
    void twoCountersSavingAtOnce();
    void catalogueFilter_data();
    void catalogueFilter();
};

// A points value of -1 in this table stands for "no value computed". Worked cases: 97 at rate 10
// gives 9.7, which rounds to 10. Rate "0" is treated as 1, so 37.6 gives 38. 25 at rate 10 gives
// 2.5, which rounds up to 3. An empty rate gives nothing.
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
    // A missing value is mapped to -1 so that one QCOMPARE covers both the value and its absence.
    QCOMPARE(p.has_value() ? *p : -1, points);
}

// The payment window's figures: the method offered on opening, then the check of what the
// clerk entered and the parts it records.
void TestOrderStore::paymentRules_data()
{
    // When the check is not Ok, the "parts" column stays empty, because parts are only worked out
    // for an accepted payment.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("opening"); // due|stored discount|balance|walk-in
    QTest::addColumn<QString>("entered"); // discount|handed|card chosen
    QTest::addColumn<QString>("offered"); // card offered|card chosen at opening
    QTest::addColumn<int>("check");
    QTest::addColumn<QString>("parts"); // to pay|change|cash|card (when accepted)
    const int receipt = PaymentState::Receipt, pickUp = PaymentState::PickUp;
    using C = OrderStore::PaymentCheck;
    // The balance of 100 exceeds the 80 due, so the card is offered and already chosen when the
    // window opens. Paying by card then gives card 80, cash 0 and change 0.
    QTest::newRow("receipt, balance covers more") << receipt << "80|0|100|0"
                                                  << "0|80|1"
                                                  << "1|1" << int(C::Ok) << "80|0|0|80";
    // When the balance only equals the amount due, the card is neither offered nor chosen. Handing
    // over 100 in cash against 80 gives change 20 and a cash part of 80.
    QTest::newRow("receipt, balance equal: cash only") << receipt << "80|0|80|0"
                                                       << "0|100|0"
                                                       << "0|0" << int(C::Ok) << "80|20|80|0";
    // Choosing the card by hand when opening did not offer it is refused with NoCard.
    QTest::newRow("receipt, card forced on a short balance") << receipt << "80|0|80|0"
                                                             << "0|80|1"
                                                             << "0|0" << int(C::NoCard) << "";
    // A discount of 5 on 50 leaves 45 to pay. Handing over 50 gives change 5 and a cash part of
    // 45.
    QTest::newRow("discount 5 of 50, change 5") << receipt << "50|0|0|0"
                                                << "5|50|0"
                                                << "0|0" << int(C::Ok) << "45|5|45|0";
    // 44.99 handed against 45 to pay falls short, so the check returns HandedShort.
    QTest::newRow("44.99 handed for 45") << receipt << "50|0|0|0"
                                         << "5|44.99|0"
                                         << "0|0" << int(C::HandedShort) << "";
    // A discount of 50.01 exceeds the 50 due, so it is refused rather than producing a negative
    // amount to pay.
    QTest::newRow("discount over the amount due") << receipt << "50|0|0|0"
                                                  << "50.01|0|0"
                                                  << "0|0" << int(C::DiscountOverDue) << "";
    QTest::newRow("negative discount") << receipt << "50|0|0|0"
                                       << "-1|60|0"
                                       << "0|0" << int(C::NegativeDiscount) << "";
    QTest::newRow("negative handed") << receipt << "0|0|0|0"
                                     << "0|-1|0"
                                     << "0|0" << int(C::NegativeHanded) << "";
    // Here the balance of 0 exceeds the due of -10, so opening offers and chooses the card. The
    // check still refuses the payment because the amount due is negative.
    QTest::newRow("negative amount due") << receipt << "-10|0|0|0"
                                         << "0|0|0"
                                         << "1|1" << int(C::NegativeDue) << "";
    // At pick-up, opening keeps the stored discount of 10 and offers the card even with a balance
    // of 0, without choosing it. The 190 left to pay then goes on the card.
    QTest::newRow("pick-up keeps the stored discount, card whatever the balance")
        << pickUp << "200|10|0|0"
        << "10|190|1"
        << "1|0" << int(C::Ok) << "190|0|0|190";
    // A walk-in customer is never offered the card, even with a balance of 500, and choosing it
    // anyway gives NoCard.
    QTest::newRow("walk-in at pick-up: no card") << pickUp << "200|0|500|1"
                                                 << "0|200|1"
                                                 << "0|0" << int(C::NoCard) << "";
    // A four-decimal amount survives the parse, the payment check and toText without being
    // rounded.
    QTest::newRow("exact four decimals") << receipt << "31.6666|0|0|0"
                                         << "0|31.6666|0"
                                         << "0|0" << int(C::Ok) << "31.6666|0|31.6666|0";
}

void TestOrderStore::paymentRules()
{
    QFETCH(int, mode);
    QFETCH(QString, opening);
    QFETCH(QString, entered);
    QFETCH(QString, offered);
    QFETCH(int, check);
    QFETCH(QString, parts);
    // Dereferences the result of parse directly, so every amount in the data table must parse.
    auto money = [](const QString &t) { return *Money::parse(t); };
    const QStringList o = opening.split('|'), e = entered.split('|');
    PaymentState p;
    p.mode = PaymentState::Mode(mode);
    p.due = money(o[0]);
    p.discount = money(o[1]);
    p.balance = money(o[2]);
    p.walkIn = o[3] == "1";
    // Opening for a receipt resets the discount to 0, while pick-up keeps the stored one (checked
    // on the next lines). The clerk's entries are applied only after this, as the window would
    // apply them.
    OrderStore::OpenPayment(p);
    QCOMPARE(QStringLiteral("%1|%2").arg(int(OrderStore::CardOffered(p))).arg(int(p.card)), offered);
    QCOMPARE(p.discount, money(mode == PaymentState::Receipt ? QStringLiteral("0") : o[1]));
    p.discount = money(e[0]);
    p.handed = money(e[1]);
    p.card = e[2] == "1";
    QCOMPARE(int(OrderStore::CheckPayment(p)), check);
    // Only Ok (0) has an empty message. Every refusal must come with text to show the clerk.
    QCOMPARE(OrderStore::PaymentCheckText(OrderStore::PaymentCheck(check)).isEmpty(), check == 0);
    if (check == 0) {
        const OrderStore::PaymentParts r = OrderStore::PartsOf(p);
        QCOMPARE(QStringList({p.toPay().toText(), p.change().toText(), r.cash.toText(), r.card.toText()}).join('|'),
                 parts);
        // The amount recorded as received is the amount to pay, not the amount handed over.
        QCOMPARE(r.received, p.toPay());
    }
}

void TestOrderStore::receivePaidInCash()
{
    Shop db;
    db.openLines(QStringLiteral("XY20261212001"));
    // The lines are worth 30 × 0.8 × 2 = 48 and 25 × 1 × 1.6 = 40, which is 88 in all. The 10 on
    // the line without an item is not counted.
    db.addLine(QStringLiteral("000001"), 30, 0.8, 2);
    db.addLine(QString(), 10, 1, 1); // no item: dropped
    db.addLine(QStringLiteral("000002"), 25, 1, 1.6);
    ReceiptOrder o = order(db.dm(), QStringLiteral("HY20260101001"), 88);
    o.cash = Money::fromDouble(88);
    QCOMPARE(OrderStore(db.dm()).Receive(o, db.lines), OrderStore::ReceiveOutcome::Saved);
    QCOMPARE(o.orderNo, QStringLiteral("XY20261212001"));
    QCOMPARE(db.row("select F_code, F_beginDate, F_endDate, F_IFzf, F_IFqz, F_IFpf, "
                    "F_IFcx, F_flag, F_operName from XYbillM"),
             QStringLiteral("XY20261212001|2026-12-12 15:30:05|2026-12-13|已付款|0|无赔付|无重洗|1|admin"));
    // Packs three columns into one number: paid 88, plus 1000 × cash 88, plus 1000000 × card 0,
    // which gives 88 + 88000. A payment booked under the wrong column would change the total.
    QCOMPARE(db.number("select F_SSprice + 1000 * F_XJ + 1000000 * F_K from XYbillM"), 88.0 + 88000);
    QCOMPARE(db.dm().TextColumn(QStringLiteral("select F_YWcode||'/'||F_code||'/'||F_IFqz||'/'||F_IFpf||'/'||F_IFcx "
                                               "from XYbillD order by F_YWcode")),
             (QStringList{"000001/XY20261212001/0/无赔付/无重洗", "000002/XY20261212001/0/无赔付/无重洗"}));
    // The consumption count goes up by one, the total by 88 and the points by 5. Cash is booked to
    // F_XJ and the balance stays at 100.
    QCOMPARE(db.row("select F_XFnum, F_XFprice, F_HYjifen, F_XJ, F_K, F_YEprice from "
                    "t_client where F_code = 'HY20260101001'"),
             QStringLiteral("8|1322.5|125|88|0|100"));
    QVERIFY(!db.lines.hasPendingChanges());
}

void TestOrderStore::numberTakenMeanwhileGivesNext()
{
    Shop db;
    // Stores an order under the number the new order is about to use, as if another program had
    // taken it first.
    Fixture::addOrder(db, QStringLiteral("XY20261212001"), QStringLiteral("HY20260101001"), QStringLiteral("o"));
    OrderStore store(db.dm());
    QVERIFY(store.NumberTaken(QStringLiteral("XY20261212001")));
    db.openLines(QStringLiteral("XY20261212001"));
    db.addLine(QStringLiteral("000001"), 30, 1, 1);
    ReceiptOrder o = order(db.dm(), QStringLiteral("HY20260101001"), 30, true);
    // The save finds the number taken, moves on to 002, writes that number back into the order and
    // gives it to every saved line.
    QCOMPARE(store.Receive(o, db.lines), OrderStore::ReceiveOutcome::Saved);
    QCOMPARE(o.orderNo, QStringLiteral("XY20261212002"));
    QCOMPARE(db.row("select F_code from XYbillD where F_YWcode = '000001'"), QStringLiteral("XY20261212002"));
}

void TestOrderStore::payLaterStoresZerosAndLeavesFigures()
{
    Shop db;
    db.openLines(QStringLiteral("XY20261212001"));
    db.addLine(QStringLiteral("000001"), 30, 1, 1);
    ReceiptOrder o = order(db.dm(), QStringLiteral("HY20260101001"), 30, true);
    // The order is marked pay-later, so this cash must not reach the header or the member.
    o.cash = Money::fromDouble(30); // left over from an earlier payment attempt: not stored
    QCOMPARE(OrderStore(db.dm()).Receive(o, db.lines), OrderStore::ReceiveOutcome::Saved);
    // A pay-later order stores zero for cash, card, paid and discount, and is marked unpaid.
    QCOMPARE(db.row("select F_IFzf, F_XJ, F_K, F_SSprice, F_YHprice from XYbillM"), QStringLiteral("未付款|0|0|0|0"));
    // Consumption, total, points and balance all stay at their starting values while the order is
    // unpaid.
    QCOMPARE(db.row("select F_XFnum, F_XFprice, F_HYjifen, F_YEprice from t_client where F_code = "
                    "'HY20260101001'"),
             QStringLiteral("7|1234.5|120|100"));
}

void TestOrderStore::cardPaymentTakenInsideSave()
{
    Shop db;
    db.openLines(QStringLiteral("XY20261212001"));
    db.addLine(QStringLiteral("000001"), 80, 1, 1);
    ReceiptOrder o = order(db.dm(), QStringLiteral("HY20260101001"), 80);
    o.card = Money::fromDouble(80);
    QCOMPARE(OrderStore(db.dm()).Receive(o, db.lines), OrderStore::ReceiveOutcome::Saved);
    QCOMPARE(db.row("select F_XJ, F_K, F_SSprice from XYbillM"), QStringLiteral("0|80|80"));
    // The card payment of 80 is taken from the balance of 100 inside the same save, leaving 20.
    QCOMPARE(db.number("select F_YEprice from t_client where F_code = 'HY20260101001'"), 20.0);
}

void TestOrderStore::failedSaveWritesNothingAndRetryChargesOnce_data()
{
    // Each row adds a trigger that aborts one kind of statement on one table, so the save fails at
    // a different step each time.
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("event");
    // Each step of the save fails in turn, the card payment among the others.
    QTest::newRow("lines") << "XYbillD"
                           << "INSERT";
    QTest::newRow("header") << "XYbillM"
                            << "INSERT";
    QTest::newRow("member") << "t_client"
                            << "UPDATE";
}

void TestOrderStore::failedSaveWritesNothingAndRetryChargesOnce()
{
    QFETCH(QString, table);
    QFETCH(QString, event);
    Shop db;
    db.openLines(QStringLiteral("XY20261212001"));
    db.addLine(QStringLiteral("000001"), 40, 1, 1);
    db.addLine(QStringLiteral("000002"), 40, 1, 1);
    // RAISE(ABORT) in the trigger makes that statement fail with the message 'disk'.
    db.exec(QStringLiteral("CREATE TRIGGER t_fail BEFORE %1 ON %2 BEGIN SELECT RAISE(ABORT, 'disk'); END")
                .arg(event, table));
    OrderStore store(db.dm());
    ReceiptOrder o = order(db.dm(), QStringLiteral("HY20260101001"), 80);
    o.card = Money::fromDouble(80);
    QCOMPARE(store.Receive(o, db.lines), OrderStore::ReceiveOutcome::Failed);
    // No header and no lines are left, and the member's balance is still 100, so the card charge
    // was undone along with everything else.
    QCOMPARE(db.number("select count(*) from XYbillM"), 0.0);
    QCOMPARE(db.number("select count(*) from XYbillD"), 0.0);
    QCOMPARE(db.row("select F_XFnum, F_XFprice, F_YEprice from t_client where F_code = 'HY20260101001'"),
             QStringLiteral("7|1234.5|100"));
    // Both lines are still pending, so the retry can send them again without the clerk re-entering
    // anything.
    QCOMPARE(db.lines.recordCount(), 2);
    QVERIFY(db.lines.hasPendingChanges());

    db.exec(QStringLiteral("DROP TRIGGER t_fail"));
    QCOMPARE(store.Receive(o, db.lines), OrderStore::ReceiveOutcome::Saved);
    QCOMPARE(db.number("select count(*) from XYbillD"), 2.0);
    // After a successful retry the balance is 20, so the 80 was taken once and not twice.
    QCOMPARE(db.number("select F_YEprice from t_client where F_code = 'HY20260101001'"), 20.0);
}

// With a discount the member's consumption grows by the amount due, the card pays what is left.
void TestOrderStore::discountCountsTheAmountDue()
{
    Shop db;
    db.openLines(QStringLiteral("XY20261212001"));
    db.addLine(QStringLiteral("000001"), 60, 1, 1);
    ReceiptOrder o = order(db.dm(), QStringLiteral("HY20260101001"), 60);
    o.discount = Money::fromDouble(5.5);
    o.card = Money::fromDouble(54.5);
    QCOMPARE(OrderStore(db.dm()).Receive(o, db.lines), OrderStore::ReceiveOutcome::Saved);
    // The header keeps the full 60 as the amount due, the 5.5 discount, and 54.5 as both card and
    // paid.
    QCOMPARE(db.row("select F_YSprice, F_YHprice, F_K, F_SSprice from XYbillM"), QStringLiteral("60|5.5|54.5|54.5"));
    // The consumption total grows by the 60 due (1234.5 → 1294.5), while the balance loses only
    // the 54.5 taken by card (100 → 45.5).
    QCOMPARE(db.row("select F_XFnum, F_XFprice, F_YEprice from t_client where F_code = 'HY20260101001'"),
             QStringLiteral("8|1294.5|45.5"));
}

// Three hundred card receipts of 0.1 and 3.3333: the balance and the consumption total are
// what the receipts add up to, to the last decimal, and the orders' sums agree with them.
void TestOrderStore::manyCardPaymentsStayExact()
{
    Shop db;
    // The balance is raised so that all 300 card payments, about 515 in total, can be covered.
    db.exec(QStringLiteral("update t_client set F_YEprice = 2000 where F_code = 'HY20260101001'"));
    OrderStore store(db.dm());
    const int n = 300;
    Money paid;
    for (int i = 0; i < n; ++i) {
        const Money price = Money::fromDouble(i % 2 ? 3.3333 : 0.1);
        // "XY-none" matches no line, so each pass starts with an empty line list.
        db.openLines(QStringLiteral("XY-none"));
        db.addLine(QStringLiteral("000001"), price.toDouble(), 1, 1);
        // Every order asks for the same number. As numberTakenMeanwhileGivesNext shows, the save
        // moves on to a free one when it is taken.
        ReceiptOrder o = order(db.dm(), QStringLiteral("HY20260101001"), price.toDouble());
        o.card = price;
        QCOMPARE(store.Receive(o, db.lines), OrderStore::ReceiveOutcome::Saved);
        paid += price;
    }
    // 150 × 0.1 and 150 × 3.3333 come to 150 × 1000 + 150 × 33333 units, so one unit is a
    // ten-thousandth.
    QCOMPARE(paid.units(), 150LL * 1000 + 150LL * 33333);
    // Seventeen significant digits show any drift from binary sums. The expected values are worked
    // out in Money and converted to a double only once.
    auto exact = [&](const QString &sql) { return QString::number(db.number(sql), 'g', 17); };
    auto expected = [](Money m) { return QString::number(m.toDouble(), 'g', 17); };
    QCOMPARE(exact("select F_YEprice from t_client where F_code = 'HY20260101001'"),
             expected(Money::fromDouble(2000) - paid));
    QCOMPARE(exact("select F_XFprice from t_client where F_code = 'HY20260101001'"),
             expected(Money::fromDouble(1234.5) + paid));
    QCOMPARE(exact("select sum(F_K) from XYbillM"), expected(paid));
    QCOMPARE(exact("select sum(F_totalprice) from XYbillD"), expected(paid));
}

// Refused before anything is written: money paid out, a card the balance cannot cover, a card
// for the walk-in customer, a member renumbered since the window read it.
void TestOrderStore::refusedReceipts_data()
{
    QTest::addColumn<QString>("member");
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("discount");
    QTest::addColumn<double>("card");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("said");
    // Both the negative line and the excessive discount end in NegativeAmount. The walk-in and the
    // renumbered member end in Failed and leave a message to check.
    const int negative = int(OrderStore::ReceiveOutcome::NegativeAmount);
    const int failed = int(OrderStore::ReceiveOutcome::Failed);
    QTest::newRow("negative line") << "HY20260101001" << -10.0 << 0.0 << 0.0 << negative << "";
    QTest::newRow("discount over the amount due") << "HY20260101001" << 10.0 << 12.0 << 0.0 << negative << "";
    QTest::newRow("card short") << "HY20260101001" << 120.0 << 0.0 << 120.0
                                << int(OrderStore::ReceiveOutcome::CardShort) << "";
    QTest::newRow("walk-in by card") << "000000" << 10.0 << 0.0 << 10.0 << failed << "散客不能使用储值卡付款！";
    QTest::newRow("card replaced meanwhile") << "HY-OLD" << 10.0 << 0.0 << 0.0 << failed << ChangedByOtherText;
}

void TestOrderStore::refusedReceipts()
{
    QFETCH(QString, member);
    QFETCH(double, price);
    QFETCH(double, discount);
    QFETCH(double, card);
    QFETCH(int, outcome);
    QFETCH(QString, said);
    Shop db;
    db.openLines(QStringLiteral("XY20261212001"));
    db.addLine(QStringLiteral("000001"), price, 1, 1);
    // For "HY-OLD", the order is built while the member still has its code and is then renumbered
    // to K1. The save therefore meets a member whose code no longer matches the window.
    ReceiptOrder o = order(db.dm(), member == "HY-OLD" ? QStringLiteral("HY20260101001") : member, price);
    if (member == "HY-OLD")
        db.exec(QStringLiteral("update t_client set F_code = 'K1' where F_code = 'HY20260101001'"));
    o.discount = Money::fromDouble(discount);
    o.card = Money::fromDouble(card);
    // The rest of the price is paid in cash. For "card short" that is 120 − 0 − 120 = 0, so the
    // card alone must cover 120 from a balance of 100.
    o.cash = Money::fromDouble(price - discount - card);
    QCOMPARE(int(OrderStore(db.dm()).Receive(o, db.lines)), outcome);
    // An empty "said" skips the message check for the outcomes that report their own reason.
    if (!said.isEmpty()) {
        QCOMPARE(SaveFailureText(), said);
    }
    QCOMPARE(db.number("select count(*) from XYbillM"), 0.0);
    // Every member except the walk-in code still holds a total balance of 100. This also holds
    // after the renumbering to K1.
    QCOMPARE(db.number("select sum(F_YEprice) from t_client where F_code <> '000000'"), 100.0);
}

void TestOrderStore::emptyNameRefused()
{
    Shop db;
    db.openLines(QStringLiteral("XY20261212001"));
    ReceiptOrder o = order(db.dm(), QStringLiteral("000000"), 0, true);
    // A name made only of spaces counts as empty.
    o.name = QStringLiteral("  ");
    QCOMPARE(OrderStore(db.dm()).Receive(o, db.lines), OrderStore::ReceiveOutcome::EmptyName);
    QCOMPARE(db.number("select count(*) from XYbillM"), 0.0);
}

namespace {
void addItems(TempDb &db)
{
    // Two of the three items are of the same type. The third item's remark contains a doubled
    // quote, which stores a single quote for the "quote in remark" filter case.
    db.exec(QStringLiteral("insert into t_FWprice(F_type,F_code,F_name,F_price,F_rate,F_memo1) values"
                           "('干洗','000001','西装',25,0.8,'毛料'),('水洗','000002','衬衫',10,1,''),"
                           "('干洗','000003','大衣',60,0.9,'O''Neil')"));
}
// Runs the catalogue query on the given program's data module and returns the item codes it
// offers. Each program therefore sees its own chosen items hidden.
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
    // A second data module on the same file stands for another counter's program.
    QVERIFY(other.ConnectTo(db.dbFile()));
    OrderStore here(db.dm()), there(other);
    here.OpenScratch();
    there.OpenScratch();
    here.MarkChosen(QStringLiteral("000001"));
    there.MarkChosen(QStringLiteral("000002"));
    // Each program hides only the item it chose itself.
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
    // Both threads update these counters, so they are atomic.
    std::atomic<int> saved{0}, failed{0};
    auto counter = [&]() {
        TdmData dm;
        QString err;
        // If the connection fails, all 200 orders are counted as failed so that the test fails
        // instead of passing with fewer saves.
        if (!dm.ConnectTo(db.dbFile(), &err)) {
            failed += each;
            return;
        }
        OrderStore store(dm);
        Dataset lines(&dm.ADOcnn, QStringLiteral("lines"));
        for (int i = 0; i < each; ++i) {
            // F_code = '' matches no stored line, so each order starts with an empty line list.
            dm.Open(lines, QStringLiteral("select * from XYbillD where F_code = ''"));
            lines.append();
            lines.setValue(QStringLiteral("F_YWcode"), QStringLiteral("000001"));
            lines.setValue(QStringLiteral("F_amount"), 1);
            lines.setValue(QStringLiteral("F_totalprice"), 10);
            lines.post();
            ReceiptOrder o = order(dm, QStringLiteral("HY20260101001"), 10);
            // With no number set, the save must draw one while the other thread is drawing numbers
            // too.
            o.orderNo.clear(); // the number is drawn by the save
            o.garments = 1;
            o.cash = Money::fromDouble(10);
            (store.Receive(o, lines) == OrderStore::ReceiveOutcome::Saved ? saved : failed)++;
        }
    };
    std::thread a(counter), b(counter);
    a.join();
    b.join();
    QCOMPARE(failed.load(), 0);
    QCOMPARE(saved.load(), 2 * each);
    // 400 distinct numbers means no number was given to two orders.
    QCOMPARE(db.number("select count(distinct F_code) from XYbillM"), 2.0 * each);
    QCOMPARE(db.number("select count(*) from XYbillD"), 2.0 * each);
    // Both threads pay 10 in cash each time: 7 + 400 = 407 consumptions, 1234.5 + 4000 = 5234.5,
    // and the balance stays at 100.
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
    // The spaces around " 02 " are ignored and the code is matched in part, so only 000002 is
    // offered.
    QTest::newRow("code part") << " 02 "
                               << ""
                               << ""
                               << "" << QStringList{"000002"};
    // The name and type filters apply together: the name filter keeps only names containing it,
    // and only one such item has type 干洗.
    QTest::newRow("name and type") << ""
                                   << "衣"
                                   << ""
                                   << "干洗" << QStringList{"000003"};
    // A quote in the remark filter must not break the query, and it still matches the remark that
    // contains the quote.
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
    // Opens this program's scratch list before the catalogue query runs, with nothing chosen.
    OrderStore(db.dm()).OpenScratch();
    QCOMPARE(offered(db.dm(), {code, name, memo, type}), codes);
}

// The tests open no window, so no GUI application is created.
QTEST_GUILESS_MAIN(TestOrderStore)
#include "tst_orderstore.moc"
