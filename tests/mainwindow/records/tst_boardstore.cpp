// The board's store without the main window.
#include "BoardStore.h"
#include "Dataset.h"
#include "ShopRows.h"
#include <QtTest>

// Exercises BoardStore on a TempDb with no window, so the order checks, the searches and the
// member panel can be checked in isolation.
class TestBoardStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // In lines, each character is one order line: "o" is still in the shop and "t" is taken, as
    // the row names show.
    void orderCheck_data()
    {
        QTest::addColumn<QString>("lines"); // of the one open order; "" for no order
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<QList<int>>("proceeding"); // codes that go ahead
        QTest::addColumn<QString>("message");       // shown for every code
        // With at least one line in the shop, all four actions go ahead.
        QTest::newRow("all in shop") << "oo" << false << QList<int>{302, 307, 308, 309} << "";
        QTest::newRow("part taken") << "to" << false << QList<int>{302, 307, 308, 309} << "";
        // Once every line is taken, only 308 and 309 proceed, and 302 and 307 refuse without any
        // message.
        QTest::newRow("all taken") << "tt" << false << QList<int>{308, 309} << "";
        QTest::newRow("cancelled") << "oo" << true << QList<int>{} << "此订单已经撤消！";
        // With no open order, every code refuses and shows nothing.
        QTest::newRow("no order") << "" << false << QList<int>{} << "";
    }
    void orderCheck()
    {
        QFETCH(QString, lines);
        QFETCH(bool, cancelled);
        QFETCH(QList<int>, proceeding);
        QFETCH(QString, message);
        TempDb db;
        Fixture::addMember(db, "HY001", "王芳", "139");
        if (!lines.isEmpty())
            Fixture::addOrder(db, "XY20240105001", "HY001", lines, true, false, cancelled);
        BoardStore b(db.dm());
        // Empty text lists every open order, so the one seeded order becomes the current record
        // that CheckOrderAction judges.
        b.OpenOpenOrders(QString());
        for (int code : {302, 307, 308, 309}) {
            const BoardStore::OrderCheck c = b.CheckOrderAction(code);
            QCOMPARE(c.proceed, proceeding.contains(code));
            QCOMPARE(c.message, message);
        }
        // An order another window closed meanwhile.
        if (!lines.isEmpty() && !cancelled) {
            // The flag is changed only in the open dataset, not in the database. The new messages
            // therefore show that CheckOrderAction reads the current row of QryMain2. Code 309 has
            // a message of its own, different from the other codes.
            b.QryMain2->setValue("F_IFqz", true);
            QCOMPARE(b.CheckOrderAction(309).message, QStringLiteral("此订单已经取走，不能撤消！"));
            QCOMPARE(b.CheckOrderAction(302).message, QStringLiteral("此订单已经取走！"));
        }
    }

    void searches_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("members");
        QTest::addColumn<QStringList>("openOrders");
        // An empty search returns the walk-in row 000000 as well as both members. It never returns
        // the closed order of HY002.
        QTest::newRow("everything") << "" << QStringList{"000000", "HY001", "HY002"}
                                    << QStringList{"XY20240105001", "XY20240105002"};
        // The surrounding spaces are trimmed, so the name fragment still matches, for members and
        // for open orders alike.
        QTest::newRow("by name") << " 丽 " << QStringList{"HY002"} << QStringList{"XY20240105002"};
        // Phone digits find the open order of the member with that phone, but the member search
        // returns nobody.
        QTest::newRow("by phone: orders only") << "1390" << QStringList{} << QStringList{"XY20240105001"};
        // An apostrophe is searched as plain text: no error and no match.
        QTest::newRow("quote") << "O'" << QStringList{} << QStringList{};
    }
    void searches()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, members);
        QFETCH(QStringList, openOrders);
        TempDb db;
        Fixture::addMember(db, "HY001", "王芳", "13900001111");
        Fixture::addMember(db, "HY002", "李丽", "137");
        Fixture::addOrder(db, "XY20240105001", "HY001", "o");
        Fixture::addOrder(db, "XY20240105002", "HY002", "o");
        Fixture::addOrder(db, "XY20240104001", "HY002", "t", true, true);
        BoardStore b(db.dm());
        // SearchMembers returns the number of rows it loaded into QryTemp.
        QCOMPARE(b.SearchMembers(text), int(members.size()));
        QCOMPARE(column(b.QryTemp, "F_code"), members);
        b.OpenOpenOrders(text);
        QCOMPARE(column(b.QryMain2, "F_code"), openOrders);
    }

    void memberPanelAndOrders()
    {
        TempDb db;
        Fixture::addMember(db, "HY001", "王芳", "139");
        Fixture::addOrder(db, "XY20240105001", "HY001", "oo", false, false, false, "2024-01-05 10:00:00");
        Fixture::addOrder(db, "XY20240102001", "HY001", "t", true, true, false, "2024-01-02 09:00:00");
        BoardStore b(db.dm());
        // The walk-in panel shows fixed texts, not the stored row.
        const MemberPanel walkIn = b.ShowMember(BoardStore::WalkInCode());
        QCOMPARE((QStringList{walkIn.name, walkIn.balance, walkIn.beginDate}),
                 (QStringList{"散客", "￥0.00", "初始日期"}));
        const MemberPanel p = b.ShowMember("HY001");
        // lastDate comes from the latest order, and the other fields come from the Fixture's
        // member defaults.
        QCOMPARE((QStringList{p.name, p.level, p.balance, p.discount, p.lastDate, p.status}),
                 (QStringList{"王芳", "金卡", "￥300.00", "9.5", "2024-01-05", "可用"}));
        QCOMPARE(b.MemberCode(), QStringLiteral("HY001"));
        // QryMain1 holds every order of the member, closed ones included, sorted by number.
        // QryDetail1 follows its current record.
        QCOMPARE(column(b.QryMain1, "F_code"), (QStringList{"XY20240102001", "XY20240105001"}));
        QCOMPARE(column(b.QryDetail1, "F_YWcode"), QStringList{"001-1"});
        // setRecNo is zero-based: 1 selects the second order, whose two lines then replace the
        // single line of the first.
        b.QryMain1->setRecNo(1);
        QCOMPARE(column(b.QryDetail1, "F_YWcode"), (QStringList{"001-1", "001-2"}));
        // A new order's empty line list, then back to the member's orders.
        b.OpenNewOrderLines("XY20240105002");
        QVERIFY(!b.OrderLinesLinked());
        QVERIFY(b.QryDetail1->isEmpty());
        b.RelinkOrderLines();
        QVERIFY(b.OrderLinesLinked());
        // The shown member as stored now: a new card's code, nothing once deleted.
        QCOMPARE(b.StoredCodeOfShownMember(), QStringLiteral("HY001"));
        // StoredCodeOfShownMember looks the member up again in the database. A changed card code
        // is therefore returned as the new code, and a deleted member as an empty string.
        db.exec("update t_client set F_code = 'HY009' where F_code = 'HY001'");
        QCOMPARE(b.StoredCodeOfShownMember(), QStringLiteral("HY009"));
        db.exec("delete from t_client where F_code = 'HY009'");
        QCOMPARE(b.StoredCodeOfShownMember(), QString());
        b.ShowMember(BoardStore::WalkInCode());
        QCOMPARE(b.StoredCodeOfShownMember(), BoardStore::WalkInCode());
        // Receipts of closed orders are known as such.
        QVERIFY(b.IsClosedOrder(" XY20240102001 "));
        QVERIFY(!b.IsClosedOrder("XY20240105001"));
        QVERIFY(!b.IsClosedOrder("XY2024"));
    }

    // A database whose member table lacks a column the panel reads: the store throws, and
    // the window above it reports (the main window's tests check the message).
    void missingColumnThrows()
    {
        TempDb db;
        db.exec("alter table t_client drop column F_HYjibie");
        BoardStore b(db.dm());
        // Without the column, ShowMember throws DbError instead of returning a partial panel.
        QVERIFY_THROWS_EXCEPTION(DbError, b.ShowMember("000000"));
    }
};

QTEST_MAIN(TestBoardStore)
#include "tst_boardstore.moc"
