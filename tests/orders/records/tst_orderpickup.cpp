// The pick-up rules and save, without windows.
#include "Clock.h"
#include "Dataset.h"
#include "OrderStore.h"
#include "ShopRows.h"
#include <QtTest>

namespace {
const QString No = QStringLiteral("XY20261201001");
const QString Member = QStringLiteral("HY001");

// A member with balance 100, count 7, amount 1234.5 and 120 points, and one order of three
// lines of 24 each, earning 7 points.
struct Shop : TempDb {
    // paid sets the order's payment at receipt; lines gives one character per line, three by
    // default.
    Shop(bool paid, const QString &lines = QStringLiteral("ooo"))
    {
        Clock::setFixed(QDateTime(QDate(2026, 12, 12), QTime(15, 30, 5)));
        Fixture::addMember(*this, Member, QStringLiteral("林小雨"), QStringLiteral("138"),
                           QStringLiteral("F_YEprice = 100, F_XFnum = 7, F_XFprice = 1234.5, F_HYjifen = 120"));
        Fixture::addOrder(*this, No, Member, lines, paid);
        // Points 7 for the order, and the cash part set equal to what was received, so a paid
        // order shows cash 72.
        exec(QStringLiteral("update XYbillM set F_Jifen = 7, F_XJ = F_SSprice"));
        inShop.setConnection(&cnn());
        dm().Open(
            inShop,
            QStringLiteral("select * from XYbillD where (F_IFqz = false and F_code = '%1') order by F_ID").arg(No));
    }
    // Ticks the listed lines marked 'x' in the pattern.
    void tick(const QString &pattern)
    {
        // Any character other than 'x' unticks ('-' and '.' both appear), and every listed row is
        // posted.
        for (int r = 0; r < pattern.size(); ++r) {
            inShop.setRecNo(r);
            inShop.setValue(QStringLiteral("F_IFqz"), pattern[r] == QLatin1Char('x'));
            inShop.post();
        }
    }
    // The order as the window loads it.
    OrderStore::PickUpOrder loaded()
    {
        // Builds what the pick-up window passes to PickUp from the stored header, with today's
        // date and a fixed employee.
        Dataset h(&cnn(), QStringLiteral("h"));
        dm().Open(h, QStringLiteral("select * from XYbillM where F_code = '%1'").arg(No));
        OrderStore::PickUpOrder o;
        o.id = h.asInteger(QStringLiteral("F_ID"));
        o.memberCode = h.asString(QStringLiteral("F_KHcode"));
        // Paid only when F_IFzf holds exactly the OrderStore::Paid text.
        o.paid = h.asString(QStringLiteral("F_IFzf")) == OrderStore::Paid;
        o.settleAtEnd = h.asBoolean(QStringLiteral("F_BFzfFlag"));
        o.endDate = Clock::today();
        o.empName = QStringLiteral("admin");
        o.amountDue = Money::fromDouble(h.asFloat(QStringLiteral("F_YSprice")));
        o.discount = Money::fromDouble(h.asFloat(QStringLiteral("F_YHprice")));
        o.cash = Money::fromDouble(h.asFloat(QStringLiteral("F_XJ")));
        o.card = Money::fromDouble(h.asFloat(QStringLiteral("F_K")));
        o.received = Money::fromDouble(h.asFloat(QStringLiteral("F_SSprice")));
        o.points = int(h.asInteger(QStringLiteral("F_Jifen")));
        return o;
    }
    QString header()
    {
        return dm().ScalarText(QStringLiteral("select F_IFzf||'|'||F_IFqz||'|'||F_BFzfFlag||'|'||F_XJ||'|'||F_K||'|'||"
                                              "F_SSprice||'|'||F_YHprice||'|'||F_endDate||'|'||F_memo2 from XYbillM"));
    }
    QString member()
    {
        return dm().ScalarText(QStringLiteral("select F_XFnum||'|'||F_XFprice||'|'||F_HYjifen||'|'||F_YEprice from "
                                              "t_client where F_name = '林小雨'"));
    }
    // Counts across all orders, which here is the fixture's one order.
    int linesInShop() { return dm().ScalarInt(QStringLiteral("select count(*) from XYbillD where F_IFqz = false")); }
    Dataset inShop;
};
} // namespace

class TestOrderPickup : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { Clock::setFixed(QDateTime()); }

    void tickState_data()
    {
        QTest::addColumn<QString>("ticks");
        QTest::addColumn<int>("state");
        QTest::newRow("none") << "---" << int(TickState::None);
        QTest::newRow("one of three") << "-x-" << int(TickState::Some);
        QTest::newRow("all") << "xxx" << int(TickState::All);
        // A one-line order with its line ticked is All, not Some.
        QTest::newRow("single line ticked") << "x" << int(TickState::All);
    }
    void tickState()
    {
        QFETCH(QString, ticks);
        QFETCH(int, state);
        // Makes an unpaid order with one line per character of the pattern.
        Shop db(false, QString(ticks.size(), QLatin1Char('o')));
        db.tick(ticks);
        QCOMPARE(int(TickStateOf(db.inShop)), state);
    }

    void paymentDue_data()
    {
        QTest::addColumn<bool>("paid");
        QTest::addColumn<int>("ticks");
        QTest::addColumn<bool>("settleAtEnd");
        QTest::addColumn<bool>("due");
        QTest::newRow("unpaid, some") << false << int(TickState::Some) << false << true;
        QTest::newRow("unpaid, some, settle at end") << false << int(TickState::Some) << true << false;
        QTest::newRow("unpaid, all, settle at end") << false << int(TickState::All) << true << true;
        QTest::newRow("paid, all") << true << int(TickState::All) << false << false;
        // Payment is due only when the order is unpaid and something is ticked; with settle-at-end
        // it waits until every line is ticked.
        QTest::newRow("unpaid, none") << false << int(TickState::None) << false << false;
    }
    void paymentDue()
    {
        QFETCH(bool, paid);
        QFETCH(int, ticks);
        QFETCH(bool, settleAtEnd);
        QFETCH(bool, due);
        // Pure rule: no database is involved.
        QCOMPARE(OrderStore::PaymentDue(paid, TickState(ticks), settleAtEnd), due);
    }

    // The header by tick state and payment; the member's figures move only when this pick-up
    // takes the payment (paid: cash 72, or card 72 when the card column says so).
    void pickUp_data()
    {
        QTest::addColumn<bool>("paid");
        QTest::addColumn<QString>("ticks");
        QTest::addColumn<bool>("settleAtEnd");
        QTest::addColumn<QString>("payment"); // "", "cash" or "card": what the payment window took
        QTest::addColumn<QString>("header");
        QTest::addColumn<int>("inShop");
        QTest::addColumn<QString>("member");
        // Amount due 72, less a discount of 5, gives 67 in cash. The member is counted on the
        // amount due: 7+1, 1234.5+72=1306.5, points 120+7=127.
        QTest::newRow("unpaid, one taken, paid now")
            << false << "x--" << false << "cash"
            << "已付款|0|0|67.0|0.0|67.0|5.0|2026-12-14|取一件" << 2 << "8|1306.5|127.0|100.0";
        // Nothing paid, so the member is not counted; F_BFzfFlag 1 records settle-at-end and the
        // cash columns stay 0.
        QTest::newRow("unpaid, one taken, settle at end")
            << false << "x--" << true << ""
            << "未付款|0|1|0.0|0.0|0.0|0.0|2026-12-14|取一件" << 2 << "7|1234.5|120.0|100.0";
        // All three lines leave the shop and the header closes. The payment was taken at receipt,
        // so the member does not move here.
        QTest::newRow("paid at receipt, all taken")
            << true << "xxx" << false << ""
            << "已付款|1|0|72.0|0.0|72.0|0.0|2026-12-14|取一件" << 0 << "7|1234.5|120.0|100.0";
        // As the cash row, but the 67 comes off the balance: 100-67=33.
        QTest::newRow("unpaid, all taken, box ticked, card")
            << false << "xxx" << true << "card"
            << "已付款|1|1|0.0|67.0|67.0|5.0|2026-12-14|取一件" << 0 << "8|1306.5|127.0|33.0";
    }
    void pickUp()
    {
        QFETCH(bool, paid);
        QFETCH(QString, ticks);
        QFETCH(bool, settleAtEnd);
        QFETCH(QString, payment);
        QFETCH(QString, header);
        QFETCH(int, inShop);
        QFETCH(QString, member);
        Shop db(paid);
        db.tick(ticks);
        OrderStore::PickUpOrder o = db.loaded();
        o.settleAtEnd = settleAtEnd;
        o.endDate = QDate(2026, 12, 14);
        // Stored trimmed as 取一件 in F_memo2.
        o.memo = QStringLiteral(" 取一件 ");
        // With no payment the loaded figures are kept, so nothing is charged.
        if (!payment.isEmpty()) {
            o.discount = Money::fromDouble(5);
            o.received = Money::fromDouble(67);
            o.cash = payment == QLatin1String("cash") ? Money::fromDouble(67) : Money();
            o.card = payment == QLatin1String("card") ? Money::fromDouble(67) : Money();
        }
        QCOMPARE(OrderStore(db.dm()).PickUp(o, db.inShop), OrderStore::PickUpOutcome::Saved);
        QCOMPARE(db.header(), header);
        QCOMPARE(db.linesInShop(), inShop);
        QCOMPARE(db.member(), member);
        // The save took the ticks, so none stay pending.
        QVERIFY(!db.inShop.hasPendingChanges());
    }

    // An order settled at a partial pick-up is not counted again at its last one.
    void settledAtPartialPickUpCountedOnce()
    {
        Shop db(false);
        OrderStore store(db.dm());
        db.tick("x--");
        OrderStore::PickUpOrder o = db.loaded();
        // Pays the whole 72 in cash at the first, partial pick-up.
        o.cash = o.received = Money::fromDouble(72);
        QCOMPARE(store.PickUp(o, db.inShop), OrderStore::PickUpOutcome::Saved);
        // Reloads the list with its own query, so only the two lines still in the shop are listed.
        db.dm().Open(db.inShop, db.inShop.sql());
        db.tick("xx");
        // The order is reloaded, so paid is true and the last pick-up takes no payment.
        QCOMPARE(store.PickUp(db.loaded(), db.inShop), OrderStore::PickUpOutcome::Saved);
        // The first six fields: paid, closed, not settle-at-end, and the 72 in cash from the first
        // save.
        QCOMPARE(db.header().section(QLatin1Char('|'), 0, 5), QStringLiteral("已付款|1|0|72.0|0.0|72.0"));
        // Counted once: 7+1, 1234.5+72, 120+7.
        QCOMPARE(db.member(), QStringLiteral("8|1306.5|127.0|100.0"));
    }

    void nothingTickedWritesNothing()
    {
        Shop db(false);
        const QString before = db.header();
        // The unticked list is refused before anything is written.
        QCOMPARE(OrderStore(db.dm()).PickUp(db.loaded(), db.inShop), OrderStore::PickUpOutcome::NothingTicked);
        QCOMPARE(db.header(), before);
        QCOMPARE(db.linesInShop(), 3);
    }

    // Each step of a save paid by card fails in turn: lines, header, member.
    void failedSaveRollsBackAndRetryChargesOnce_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("lines") << "XYbillD";
        QTest::newRow("header") << "XYbillM";
        QTest::newRow("member") << "t_client";
    }
    void failedSaveRollsBackAndRetryChargesOnce()
    {
        QFETCH(QString, table);
        Shop db(false);
        // The trigger makes every update of the chosen table fail, so the save breaks at that
        // step.
        db.exec(QStringLiteral("CREATE TRIGGER t_fail BEFORE UPDATE ON %1 BEGIN SELECT RAISE(ABORT, 'disk'); END")
                    .arg(table));
        db.tick("xxx");
        OrderStore store(db.dm());
        OrderStore::PickUpOrder o = db.loaded();
        // The whole 72 by card, so a save that was not undone would show in the balance.
        o.card = o.received = Money::fromDouble(72);
        const QString header = db.header(), member = db.member();
        QCOMPARE(store.PickUp(o, db.inShop), OrderStore::PickUpOutcome::Failed);
        QCOMPARE(db.header(), header);
        QCOMPARE(db.member(), member);
        QCOMPARE(db.linesInShop(), 3);
        // The ticks stay pending in the list, so the clerk can retry without ticking again.
        QVERIFY(db.inShop.hasPendingChanges());
        QCOMPARE(int(TickStateOf(db.inShop)), int(TickState::All));

        db.exec(QStringLiteral("DROP TRIGGER t_fail"));
        // The same order value and list are saved again once the trigger is gone.
        QCOMPARE(store.PickUp(o, db.inShop), OrderStore::PickUpOutcome::Saved);
        QCOMPARE(db.linesInShop(), 0);
        // Charged once: 100-72=28, with count, amount and points each moved once.
        QCOMPARE(db.member(), QStringLiteral("8|1306.5|127.0|28.0"));
    }

    // Cancelled, closed or settled by another counter since it was read: nothing is taken.
    void changedMeanwhileRefused_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("cancelled") << "F_useFlag = 1";
        QTest::newRow("closed") << "F_IFqz = 1";
        QTest::newRow("paid") << "F_IFzf = '已付款'";
        QTest::newRow("garment handed back") << "F_ID = F_ID; update XYbillD set F_IFqz = 1 where F_YWcode like '%-1'";
        // Moves the member and the order to code K1, so the loaded member code HY001 no longer
        // matches.
        QTest::newRow("card replaced") << "F_KHcode = 'K1'; update t_client set F_code = 'K1' where F_code = 'HY001'";
    }
    void changedMeanwhileRefused()
    {
        QFETCH(QString, change);
        Shop db(false);
        db.tick("x--");
        // Loaded before the change, as the other counter's edit happens after this window read the
        // order.
        OrderStore::PickUpOrder o = db.loaded();
        o.card = o.received = Money::fromDouble(72);
        // The change may hold several statements separated by "; ", and each one is run on its
        // own.
        for (const QString &sql : (QStringLiteral("update XYbillM set ") + change).split(QLatin1String("; ")))
            db.exec(sql);
        const QString header = db.header();
        const int inShop = db.linesInShop();
        QCOMPARE(OrderStore(db.dm()).PickUp(o, db.inShop), OrderStore::PickUpOutcome::Failed);
        // Every kind of change is reported to the clerk with the same text.
        QCOMPARE(SaveFailureText(), ChangedByOtherText);
        QCOMPARE(db.header(), header);
        QCOMPARE(db.linesInShop(), inShop);
        // No charge reached the balance and nothing was counted.
        QCOMPARE(db.member(), QStringLiteral("7|1234.5|120.0|100.0"));
    }
};

QTEST_MAIN(TestOrderPickup)
#include "tst_orderpickup.moc"
