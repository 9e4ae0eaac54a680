// Two counters saving on one order or one member at the same moment: the first save is held
// inside its transaction while the second runs. Exactly one wins, the other is refused, and
// the balance is what the rows say.
#include "Clock.h"
#include "Dataset.h"
#include "MemberStore.h"
#include "OrderStore.h"
#include "SaveRace.h"
#include "ShopRows.h"
#include <QtTest>

namespace {
const QString No = QStringLiteral("XY20261201001");
const QString Member = QStringLiteral("HY001");

// One counter's program with the order's pick-up window loaded.
struct Counter {
    // Opens its own TdmData on the same database file, so the two counters use separate
    // connections and transactions. A failed connect stops the test.
    explicit Counter(const QString &target)
    {
        if (!dm.ConnectTo(target))
            qFatal("no second counter");
        lines.setConnection(&dm.ADOcnn);
        dm.Open(lines,
                QStringLiteral("select * from XYbillD where (F_IFqz = false and F_code = '%1') order by F_ID").arg(No));
        // The header is read the way the pick-up window reads it.
        Dataset h(&dm.ADOcnn, QString());
        dm.Open(h, QStringLiteral("select * from XYbillM where F_code = '%1'").arg(No));
        order.id = h.asInteger(QStringLiteral("F_ID"));
        order.memberCode = h.asString(QStringLiteral("F_KHcode"));
        order.paid = h.asString(QStringLiteral("F_IFzf")) == OrderStore::Paid;
        order.endDate = Clock::today();
        order.amountDue = Money::fromVariant(h.value(QStringLiteral("F_YSprice")));
        // Points are set by hand to the 7 the order earns.
        order.points = 7;
        // The member's id and code are read when the window opens; replaceCard and recharge save
        // with these, which may be out of date by the time they run.
        member = MemberStore(dm).Find(Member);
    }
    void tick(const QString &pattern)
    {
        for (int r = 0; r < pattern.size(); ++r) {
            lines.setRecNo(r);
            lines.setValue(QStringLiteral("F_IFqz"), pattern[r] == QLatin1Char('x'));
            lines.post();
        }
    }
    // Paid now by card, the whole amount.
    void payByCard() { order.card = order.received = order.amountDue; }
    TdmData dm;
    Dataset lines;
    OrderStore::PickUpOrder order;
    MemberFigures member;
};

// What one counter's save came to: "saved", or the text the clerk is shown.
using Save = std::function<QString(Counter &)>;

QString pickUp(Counter &c, const QString &ticks)
{
    c.tick(ticks);
    c.payByCard();
    const auto r = OrderStore(c.dm).PickUp(c.order, c.lines);
    // Any other outcome turns into the failure text, so the rows can compare it with the refusal
    // they expect.
    return r == OrderStore::PickUpOutcome::Saved ? QStringLiteral("saved") : SaveFailureText();
}

QString handBackText(OrderStore::HandBackOutcome r)
{
    switch (r) {
    case OrderStore::HandBackOutcome::Saved: return QStringLiteral("saved");
    // Closed and Cancelled get their own clerk texts; every other outcome falls back to the
    // failure text.
    case OrderStore::HandBackOutcome::Closed: return QStringLiteral("此订单已经取走！");
    case OrderStore::HandBackOutcome::Cancelled: return QStringLiteral("此订单已经撤消！");
    default: return SaveFailureText();
    }
}

QString rewash(Counter &c, const QString &ticks)
{
    c.tick(ticks);
    // The new end date is two days after the fixed today.
    return handBackText(OrderStore(c.dm).Rewash(int(c.order.id), c.lines, Clock::today().addDays(2), "没洗干净"));
}

QString compensate(Counter &c, const QString &ticks)
{
    c.tick(ticks);
    OrderStore::CompensationEntry e;
    e.amount = Money::fromUnits(500000);
    e.date = Clock::today();
    return handBackText(OrderStore(c.dm).Compensate(int(c.order.id), c.lines, e));
}

QString cancel(Counter &c)
{
    OrderStore::CancelResult r;
    return handBackText(OrderStore(c.dm).Cancel(int(c.order.id), {Clock::today(), "", "不洗了"}, r));
}

QString replaceCard(Counter &c, const QString &fresh)
{
    // Saves with the id and code read when the window opened, so a renumbering made elsewhere
    // meanwhile is seen as a conflict.
    const auto r = MemberStore(c.dm).ReplaceCard({c.member.id, c.member.code}, fresh, "", "");
    return r == MemberStore::CardOutcome::Saved ? QStringLiteral("saved") : SaveFailureText();
}

QString recharge(Counter &c)
{
    RechargeEntry e{
        c.member.id, c.member.code, c.member.name, Clock::today(), Money::fromUnits(500000), Money::fromUnits(500000),
        QString()};
    return MemberStore(c.dm).Recharge(e) == MemberStore::RechargeOutcome::Saved ? QStringLiteral("saved")
                                                                                : SaveFailureText();
}

QString receiveByCard(Counter &c, int yuan)
{
    // Builds a one-garment receipt whose line costs the given whole number of yuan.
    Dataset lines(&c.dm.ADOcnn, QString());
    c.dm.Open(lines, QStringLiteral("select * from XYbillD where F_code = ''"));
    lines.append();
    lines.setValue(QStringLiteral("F_YWcode"), QStringLiteral("000001"));
    lines.setValue(QStringLiteral("F_amount"), 1);
    lines.setValue(QStringLiteral("F_totalprice"), yuan);
    lines.post();
    ReceiptOrder o;
    o.memberId = c.member.id;
    o.memberCode = c.member.code;
    o.name = c.member.name;
    o.endDate = Clock::today().addDays(1);
    // Whole yuan are turned into money units with Money::Scale, and the whole receipt is paid by
    // card.
    o.amountDue = o.card = o.received = Money::fromUnits(yuan * Money::Scale);
    o.garments = 1;
    switch (OrderStore(c.dm).Receive(o, lines)) {
    case OrderStore::ReceiveOutcome::Saved: return QStringLiteral("saved");
    // A balance too small for the card part is reported with the member store's text: with 100,
    // two card payments of 80 cannot both be taken.
    case OrderStore::ReceiveOutcome::CardShort: return MemberStore::CardShortText;
    default: return SaveFailureText();
    }
}
} // namespace

class TestOrderRace : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { Clock::setFixed(QDateTime()); }

    void oneWins_data()
    {
        QTest::addColumn<Save>("first");
        QTest::addColumn<Save>("second");
        QTest::addColumn<QString>("refusal");
        // The card replacement takes the member's orders, then the member: held at its first
        // write it holds both.
        QTest::addColumn<QString>("pauseAt");
        // Most rows expect the second save to be told the order or member was changed by the other
        // counter.
        const QString conflict = ChangedByOtherText;
        // The statement text at which a card replacement is held. Rows without it pass an empty
        // pauseAt to InterleaveSaves.
        const QString renumber = QStringLiteral("Update t_client Set F_code");
        // Different garments but the same header, so the second pick-up's header no longer matches
        // once the first has saved.
        QTest::newRow("two partial pick-ups, both paying by card")
            << Save([](Counter &c) { return pickUp(c, "x.."); }) << Save([](Counter &c) { return pickUp(c, ".x."); })
            << conflict << QString();
        // The first pick-up takes all three lines and closes the order, so the cancellation sees
        // Closed.
        QTest::newRow("pick-up, then cancellation")
            << Save([](Counter &c) { return pickUp(c, "xxx"); }) << Save([](Counter &c) { return cancel(c); })
            << "此订单已经取走！" << QString();
        // A cancelled order reaches the pick-up as a conflict, because pick-up failures map to
        // SaveFailureText.
        QTest::newRow("cancellation, then pick-up")
            << Save([](Counter &c) { return cancel(c); }) << Save([](Counter &c) { return pickUp(c, "xxx"); })
            << conflict << QString();
        QTest::newRow("pick-up of one garment, then compensation of another")
            << Save([](Counter &c) { return pickUp(c, "x.."); })
            << Save([](Counter &c) { return compensate(c, ".xx"); }) << conflict << QString();
        // The re-wash ticks the same garment that was just compensated.
        QTest::newRow("compensation, then re-wash of the garment compensated")
            << Save([](Counter &c) { return compensate(c, "x.."); })
            << Save([](Counter &c) { return rewash(c, "x.."); }) << conflict << QString();
        QTest::newRow("pick-up, then re-wash of the garment handed back")
            << Save([](Counter &c) { return pickUp(c, "x.."); }) << Save([](Counter &c) { return rewash(c, "x.."); })
            << conflict << QString();
        QTest::newRow("two receipts paid by card, 80 each of 100")
            << Save([](Counter &c) { return receiveByCard(c, 80); })
            << Save([](Counter &c) { return receiveByCard(c, 80); }) << MemberStore::CardShortText << QString();
        QTest::newRow("card replaced, then a recharge on the old number")
            << Save([](Counter &c) { return replaceCard(c, "K1"); }) << Save([](Counter &c) { return recharge(c); })
            << conflict << renumber;
        QTest::newRow("the same card replaced twice")
            << Save([](Counter &c) { return replaceCard(c, "K1"); })
            << Save([](Counter &c) { return replaceCard(c, "K2"); }) << conflict << renumber;
        QTest::newRow("card replaced, then a pick-up paid on the old number")
            << Save([](Counter &c) { return replaceCard(c, "K1"); })
            << Save([](Counter &c) { return pickUp(c, "xxx"); }) << conflict << renumber;
    }
    void oneWins()
    {
        QFETCH(Save, first);
        QFETCH(Save, second);
        QFETCH(QString, refusal);
        QFETCH(QString, pauseAt);
        TempDb db;
        Clock::setFixed(QDateTime(QDate(2026, 12, 12), QTime(15, 30, 5)));
        Fixture::addMember(db, Member, QStringLiteral("林小雨"), QStringLiteral("138"),
                           QStringLiteral("F_YEprice = 100"));
        Fixture::addOrder(db, No, Member, QStringLiteral("ooo"), false);
        // Both counters have their windows open before either saves.
        Counter a(db.dbFile()), b(db.dbFile());
        QString firstSaid, secondSaid;
        // Runs first on counter a, held inside its transaction while second runs on counter b, and
        // fails the test if the interleaving cannot be set up.
        QVERIFY(InterleaveSaves(
            db, a.dm, [&] { firstSaid = first(a); }, [&] { secondSaid = second(b); }, pauseAt));
        QCOMPARE(firstSaid, QStringLiteral("saved"));
        QCOMPARE(secondSaid, refusal);
        // The balance is what the rows say: 100, the recharges, less the card parts paid.
        const double balance = db.dm().ScalarFloat("select sum(F_YEprice) from t_client where F_code <> '000000'");
        // Cancelled orders are left out, since their card part was given back to the balance.
        const double expected = 100 + db.dm().ScalarFloat("select sum(F_SJprice) from t_CZrec") -
                                db.dm().ScalarFloat("select sum(F_K) from XYbillM where F_useFlag = false");
        QCOMPARE(balance, expected);
        // An order never ends closed and cancelled, or open with nothing left in the shop.
        QCOMPARE(db.dm().ScalarInt("select count(*) from XYbillM where F_IFqz = true and F_useFlag = true"), 0);
        // The second check: an open, uncancelled order must still have at least one line in the
        // shop.
        QCOMPARE(db.dm().ScalarInt("select count(*) from XYbillM m where F_IFqz = false and F_useFlag = false and not "
                                   "exists (select 1 from XYbillD d where d.F_code = m.F_code and d.F_IFqz = false)"),
                 0);
    }
};

QTEST_GUILESS_MAIN(TestOrderRace)
#include "tst_orderrace.moc"
