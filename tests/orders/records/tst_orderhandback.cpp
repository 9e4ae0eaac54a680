// Re-wash, compensation and cancellation saves of the order store, without windows.
#include "Clock.h"
#include "Dataset.h"
#include "OrderStore.h"
#include "ShopRows.h"
#include "TickState.h"
#include <QtTest>

namespace {
const QString No = QStringLiteral("XY20261210001");

// A shop on 2026-12-12 with one member (balance 100, 7 consumptions of 1234.5, 120 points)
// and the board's list of one order's lines still in the shop.
struct Shop : TempDb {
    Shop()
    {
        // Fixed at 2026-12-12 so that dates and the compensation numbers drawn for today are known
        // in advance; cleanup clears it again with a null QDateTime.
        Clock::setFixed(QDateTime(QDate(2026, 12, 12), QTime(15, 30, 5)));
        // Starting figures for the member; the cancel and fault rows work from them, e.g. a
        // cancelled card order of 48 with 5 points gives count 7-1=6, amount 1234.5-48=1186.5,
        // points 120-5=115 and balance 100+48=148.
        Fixture::addMember(*this, QStringLiteral("HY001"), QStringLiteral("林小雨"), QStringLiteral("138"),
                           QStringLiteral("F_YEprice = 100, F_XFnum = 7, F_XFprice = 1234.5, F_HYjifen = 120"));
        // The board's list uses the fixture's own connection, so the saves and the checks see the
        // same database.
        lines.setConnection(&cnn());
    }
    // lineStates has one character per line. The tickState rows show that a 't' line is left out
    // of the list: "too" lists two rows. paid defaults to true, and the header's F_ID is returned
    // for the saves.
    int addOrder(const QString &lineStates, bool paid = true)
    {
        Fixture::addOrder(*this, No, QStringLiteral("HY001"), lineStates, paid);
        // Reopened after every insert so the list holds the new order's lines.
        openLines();
        return dm().ScalarInt(QStringLiteral("select F_ID from XYbillM where F_code = '%1'").arg(No));
    }
    void openLines()
    {
        // Only lines with F_IFqz false are listed, in F_ID order, so row r of the list is the r-th
        // line still in the shop (001-1, 001-2, ...).
        dm().Open(
            lines,
            QStringLiteral("select * from XYbillD where (F_IFqz = false and F_code = '%1') order by F_ID").arg(No));
    }
    // A tick is posted to the dataset but stays a pending change of the list: the header and line
    // queries still read F_IFqz = 0 until a save takes it.
    void tick(std::initializer_list<int> rows)
    {
        for (int r : rows) {
            // setValue acts on the current record, so the row is selected first.
            lines.setRecNo(r);
            lines.setValue(QStringLiteral("F_IFqz"), true);
            lines.post();
        }
    }
    QString text(const QString &sql) { return dm().ScalarText(sql); }
    // Every stored row the saves may touch.
    QStringList stored()
    {
        // Dumps every row of the four tables the saves write as "table:cell|cell|...". Rows are in
        // F_ID order, so a before/after compare catches any write, even one later undone.
        QStringList rows;
        for (const char *table : {"XYbillM", "XYbillD", "t_client", "t_TPrec"}) {
            Dataset q(&cnn(), QString());
            dm().Open(q, QStringLiteral("select * from %1 order by F_ID").arg(QLatin1String(table)));
            for (int r = 0; r < q.recordCount(); ++r) {
                QStringList cells;
                for (int c = 0; c < q.fieldCount(); ++c)
                    cells << q.textAt(r, c);
                // The table name prefix keeps rows of different tables with equal cells apart.
                rows << QLatin1String(table) + QLatin1Char(':') + cells.join(QLatin1Char('|'));
            }
        }
        return rows;
    }
    // The list as the window shows it, ticks included.
    QStringList shown()
    {
        // Read from the dataset, not the database, so pending ticks are part of the snapshot and a
        // refused save must leave them in place.
        QStringList rows;
        for (int r = 0; r < lines.recordCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < lines.fieldCount(); ++c)
                cells << lines.textAt(r, c);
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }
    // The board's list. Each save gets it by reference, takes the ticked rows from it and is
    // expected to clear its pending changes only when it saves.
    Dataset lines;
};

// Gives count|amount|points|balance in one string, in the same order as cancel_data's figures
// column.
const QString MemberFigures = QStringLiteral(
    "select F_XFnum||'|'||F_XFprice||'|'||F_HYjifen||'|'||F_YEprice from t_client where F_code = 'HY001'");

// The code is the first number of the fixed day. The employee is padded with spaces so the t_TPrec
// check also shows trimming. amount is the only figure the tests vary (0, 30, 45.5).
OrderStore::CompensationEntry compensation(double amount = 30)
{
    OrderStore::CompensationEntry e;
    e.code = QStringLiteral("TP20261212001");
    e.amount = Money::fromDouble(amount);
    e.date = QDate(2026, 12, 12);
    e.employee = QStringLiteral(" 小王 ");
    e.memo = QStringLiteral("领口破损");
    return e;
}

// Kept as an int in the data rows so one test body can run every kind of save.
enum Save { RewashSave, CompensateSave, CancelSave };

// Runs one save with fixed inputs on a fresh OrderStore. The cancellation's result is dropped,
// since only the outcome is compared.
OrderStore::HandBackOutcome run(Shop &db, Save save, int id)
{
    OrderStore store(db.dm());
    switch (save) {
    case RewashSave: return store.Rewash(id, db.lines, QDate(2026, 12, 20), QStringLiteral("有污渍"));
    case CompensateSave: {
        OrderStore::CompensationEntry e = compensation();
        return store.Compensate(id, db.lines, e);
    }
    case CancelSave: {
        OrderStore::CancelResult r;
        return store.Cancel(id, {QDate(2026, 12, 12), QStringLiteral("小王"), QStringLiteral("顾客不洗了")}, r);
    }
    }
    // Only reached with a value outside the enum.
    return OrderStore::HandBackOutcome::Failed;
}
} // namespace

class TestOrderHandBack : public QObject {
    Q_OBJECT
private slots:
    // Resets the fixed clock so that no later test inherits 2026-12-12.
    void cleanup() { Clock::setFixed(QDateTime()); }
    void tickState_data();
    void tickState();
    void rewashKeepsLinesInShop();
    void compensationsNumberedAndLastOneCloses();
    void cancel_data();
    void cancel();
    void refused_data();
    void refused();
    void faultRollsBack_data();
    void faultRollsBack();
};

void TestOrderHandBack::tickState_data()
{
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QList<int>>("ticked");
    QTest::addColumn<int>("state");
    // An order without lines lists nothing, and nothing ticked is None.
    QTest::newRow("no lines") << "" << QList<int>{} << int(TickState::None);
    QTest::newRow("none") << "ooo" << QList<int>{} << int(TickState::None);
    QTest::newRow("some") << "ooo" << QList<int>{1} << int(TickState::Some);
    // The first line is already taken, so ticking both listed rows counts as All although the
    // order has three lines.
    QTest::newRow("all listed") << "too" << QList<int>{0, 1} << int(TickState::All);
}

void TestOrderHandBack::tickState()
{
    QFETCH(QString, lines);
    QFETCH(QList<int>, ticked);
    QFETCH(int, state);
    Shop db;
    db.addOrder(lines);
    // Ticks one row per call, adding to the ticks posted before it.
    for (int r : ticked)
        db.tick({r});
    QCOMPARE(int(TickStateOf(db.lines)), state);
}

void TestOrderHandBack::rewashKeepsLinesInShop()
{
    Shop db;
    const int id = db.addOrder(QStringLiteral("ooo"));
    // Gives the header a cash part and points, so the payment check below would see it if the
    // re-wash touched money.
    db.exec(QStringLiteral("update XYbillM set F_XJ = 72, F_Jifen = 7"));
    const QString payment = QStringLiteral("select F_IFzf||'|'||F_SSprice||'|'||F_XJ||'|'||F_K||'|'||F_YHprice||'|'||"
                                           "F_YSprice||'|'||F_Jifen||'|'||F_IFqz||'|'||F_IFpf from XYbillM");
    const QString paidBefore = db.text(payment), figuresBefore = db.text(MemberFigures);
    db.tick({1});
    // The memo is passed with surrounding spaces; the header check expects it trimmed.
    QCOMPARE(OrderStore(db.dm()).Rewash(id, db.lines, QDate(2026, 12, 20), QStringLiteral(" 有污渍 ")),
             OrderStore::HandBackOutcome::Saved);
    // Only the ticked line is marked, and every F_IFqz stays 0: a re-washed garment stays in the
    // shop.
    QCOMPARE(db.dm().TextColumn(QStringLiteral("select F_YWcode||'/'||F_IFqz||'/'||F_IFcx from XYbillD order by F_ID")),
             (QStringList{"001-1/0/无重洗", "001-2/0/有重洗", "001-3/0/无重洗"}));
    QCOMPARE(db.text(QStringLiteral("select F_endDate||'|'||F_memo3||'|'||F_IFcx from XYbillM")),
             QStringLiteral("2026-12-20|有污渍|有重洗"));
    QCOMPARE(db.text(payment), paidBefore);
    QCOMPARE(db.text(MemberFigures), figuresBefore);
    // The save consumed the ticks, so none are left pending in the list.
    QVERIFY(!db.lines.hasPendingChanges());
}

void TestOrderHandBack::compensationsNumberedAndLastOneCloses()
{
    Shop db;
    const int id = db.addOrder(QStringLiteral("tooo"), false);
    const QString figuresBefore = db.text(MemberFigures);
    OrderStore store(db.dm());
    db.tick({0});
    OrderStore::CompensationEntry first = compensation(0); // nothing paid out is accepted
    QCOMPARE(store.Compensate(id, db.lines, first), OrderStore::HandBackOutcome::Saved);
    // No record holds this number yet, so it is kept as given.
    QCOMPARE(first.code, QStringLiteral("TP20261212001"));
    QCOMPARE(db.text(QStringLiteral("select F_IFpf||'|'||F_IFqz||'|'||F_IFzf from XYbillM")),
             QStringLiteral("有赔付|0|未付款"));

    // The rest of the lines in the shop: the order is closed, the number drawn anew.
    db.openLines();
    // After the reopen only 001-3 and 001-4 are listed, so rows 0 and 1 tick every garment still
    // in the shop.
    db.tick({0, 1});
    OrderStore::CompensationEntry second = compensation(45.5);
    QCOMPARE(store.Compensate(id, db.lines, second), OrderStore::HandBackOutcome::Saved);
    // The entry again carried TP20261212001, which is now in t_TPrec, so the save drew the next
    // number of the day and wrote it back.
    QCOMPARE(second.code, QStringLiteral("TP20261212002"));
    QCOMPARE(db.text(QStringLiteral("select F_IFpf||'|'||F_IFqz||'|'||F_IFzf from XYbillM")),
             QStringLiteral("有赔付|1|未付款"));
    // Compensated lines are taken (F_IFqz 1), flagged and get the memo text. 001-1, handed back
    // earlier, keeps 无赔付 and no memo.
    QCOMPARE(db.dm().TextColumn(QStringLiteral(
                 "select F_YWcode||'/'||F_IFqz||'/'||F_IFpf||'/'||ifnull(F_memo1, '') from XYbillD order by F_ID")),
             (QStringList{"001-1/1/无赔付/", "001-2/1/有赔付/对该衣物已经赔付，已退赔",
                          "001-3/1/有赔付/对该衣物已经赔付，已退赔", "001-4/1/有赔付/对该衣物已经赔付，已退赔"}));
    // One record per save, both under the fixed date, with the employee trimmed and the zero
    // amount stored as 0.0.
    QCOMPARE(db.dm().TextColumn(QStringLiteral("select F_Mcode||'|'||F_TPcode||'|'||F_TPprice||'|'||F_TPdate||'|'||"
                                               "F_TPemp||'|'||F_memo1 from t_TPrec order by F_ID")),
             (QStringList{"XY20261210001|TP20261212001|0.0|2026-12-12|小王|领口破损",
                          "XY20261210001|TP20261212002|45.5|2026-12-12|小王|领口破损"}));
    // Compensation never moves the member's count, amount, points or balance.
    QCOMPARE(db.text(MemberFigures), figuresBefore);
}

void TestOrderHandBack::cancel_data()
{
    // Each value is an SQL set-list that is appended to an update of the header.
    QTest::addColumn<QString>("payment"); // header columns set after the fixture
    QTest::addColumn<QString>("figures"); // the member's count|amount|points|balance after
    QTest::addColumn<QString>("message");
    // Cash refund: count 7-1=6, amount 1234.5-48=1186.5, points 120-5=115; the balance stays 100.
    QTest::newRow("paid in cash") << "F_IFzf = '已付款', F_YSprice = 48, F_SSprice = 48, F_XJ = 48, F_Jifen = 5"
                                  << "6|1186.5|115.0|100.0"
                                  << "撤消交易单 XY20261210001 成功！\n返还现金48!\n减少积分5!";
    // The card part goes back to the balance (100+47.5=147.5), while the amount taken off is
    // F_YSprice, 48, not the 47.5 received.
    QTest::newRow("paid by card, with discount")
        << "F_IFzf = '已付款', F_YSprice = 48, F_YHprice = 0.5, F_SSprice = 47.5, F_K = 47.5, F_Jifen = 5"
        << "6|1186.5|115.0|147.5"
        << "撤消交易单 XY20261210001 成功！\n返还储值卡金额47.5!\n减少积分5!";
    // An unpaid order was never counted, so the figures stay put. The message reports 0 returned
    // and 0 points although F_Jifen is 5.
    QTest::newRow("unpaid is not counted") << "F_IFzf = '未付款', F_YSprice = 48, F_SSprice = 0, F_Jifen = 5"
                                           << "7|1234.5|120.0|100.0"
                                           << "撤消交易单 XY20261210001 成功！\n返还现金0!\n减少积分0!";
}

void TestOrderHandBack::cancel()
{
    QFETCH(QString, payment);
    QFETCH(QString, figures);
    QFETCH(QString, message);
    Shop db;
    // One line taken and one still in the shop; the payment columns are set next.
    const int id = db.addOrder(QStringLiteral("to"));
    db.exec(QStringLiteral("update XYbillM set ") + payment);
    // Cancellation must leave these payment columns and the closed flag as they were; it only
    // records the cancellation.
    const QString kept = QStringLiteral("select F_IFzf||'|'||F_SSprice||'|'||F_XJ||'|'||F_K||'|'||F_IFqz from XYbillM");
    const QString keptBefore = db.text(kept);
    const QStringList linesBefore = db.dm().TextColumn(QStringLiteral("select F_IFqz||F_memo1 from XYbillD"));
    OrderStore::CancelResult r;
    // The date is the day before the fixed clock and is stored as given; employee and memo are
    // passed padded and stored trimmed.
    QCOMPARE(
        OrderStore(db.dm()).Cancel(id, {QDate(2026, 12, 11), QStringLiteral(" 小王 "), QStringLiteral(" 不洗了 ")}, r),
        OrderStore::HandBackOutcome::Saved);
    QCOMPARE(OrderStore::CancelMessage(r), message);
    QCOMPARE(db.text(MemberFigures), figures);
    // F_useFlag 1 marks the order cancelled; the date, employee and memo come from the call.
    QCOMPARE(db.text(QStringLiteral("select F_useFlag||'|'||F_CXdate||'|'||F_CXemp||'|'||F_CXmem from XYbillM")),
             QStringLiteral("1|2026-12-11|小王|不洗了"));
    QCOMPARE(db.text(kept), keptBefore);
    // Lines keep their hand-back flags and memos.
    QCOMPARE(db.dm().TextColumn(QStringLiteral("select F_IFqz||F_memo1 from XYbillD")), linesBefore);
}

void TestOrderHandBack::refused_data()
{
    QTest::addColumn<int>("save");
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("outcome");
    const QList<QPair<Save, QString>> saves{
        {RewashSave, "rewash"}, {CompensateSave, "compensation"}, {CancelSave, "cancellation"}};
    // Each kind of save is refused with Cancelled on a cancelled header and with Closed on a
    // closed one, whatever is ticked.
    for (const auto &s : saves) {
        QTest::addRow("%s of a cancelled order", qPrintable(s.second))
            << int(s.first) << "F_useFlag = true" << int(OrderStore::HandBackOutcome::Cancelled);
        QTest::addRow("%s of a closed order", qPrintable(s.second))
            << int(s.first) << "F_IFqz = true" << int(OrderStore::HandBackOutcome::Closed);
    }
    // Re-wash and compensation act on ticked lines, so they need a tick. Cancellation takes none,
    // so it has no such row.
    QTest::newRow("rewash without tick") << int(RewashSave) << "" << int(OrderStore::HandBackOutcome::NoTick);
    QTest::newRow("compensation without tick") << int(CompensateSave) << "" << int(OrderStore::HandBackOutcome::NoTick);
}

// Another counter closed or cancelled the order since the board listed it, or nothing is ticked:
// nothing is written and the ticks stay.
void TestOrderHandBack::refused()
{
    QFETCH(int, save);
    QFETCH(QString, state);
    QFETCH(int, outcome);
    Shop db;
    const int id = db.addOrder(QStringLiteral("oo"));
    // An empty state means no tick and no header change, so only the missing tick can cause the
    // refusal.
    if (!state.isEmpty()) {
        // A tick is made first so that the refusal comes from the header state and not from an
        // empty list.
        db.tick({0});
        db.exec(QStringLiteral("update XYbillM set ") + state);
    }
    // The snapshot of the list includes the pending tick, which must survive the refusal.
    const QStringList before = db.stored(), shown = db.shown();
    QCOMPARE(int(run(db, Save(save), id)), outcome);
    QCOMPARE(db.stored(), before);
    QCOMPARE(db.shown(), shown);
}

void TestOrderHandBack::faultRollsBack_data()
{
    QTest::addColumn<int>("save");
    QTest::addColumn<QString>("trigger"); // the failing step
    // The trigger clause names the statement that fails; RAISE(ABORT) makes SQLite reject that
    // write.
    QTest::newRow("rewash: header") << int(RewashSave) << "BEFORE UPDATE ON XYbillM";
    QTest::newRow("compensation: record") << int(CompensateSave) << "BEFORE INSERT ON t_TPrec";
    QTest::newRow("compensation: header") << int(CompensateSave) << "BEFORE UPDATE ON XYbillM";
    QTest::newRow("cancellation: member") << int(CancelSave) << "BEFORE UPDATE ON t_client";
    // The member row is written before the header, so the card refund is already inside the
    // transaction when the failing step aborts and must be undone too.
    QTest::newRow("cancellation: header, after the card refund") << int(CancelSave) << "BEFORE UPDATE ON XYbillM";
}

// A failure at any step leaves the database and the lines exactly as before, balance included;
// the next try saves once.
void TestOrderHandBack::faultRollsBack()
{
    QFETCH(int, save);
    QFETCH(QString, trigger);
    Shop db;
    const int id = db.addOrder(QStringLiteral("ooo"));
    // A card payment of 48 with 5 points, so a cancellation has a refund to write and a retry
    // shows whether it was applied once.
    db.exec(QStringLiteral("update XYbillM set F_YSprice = 48, F_SSprice = 48, F_K = 48, F_Jifen = 5"));
    // A memo already on 001-2 shows whether the compensation text is appended, and appended only
    // once.
    db.exec(QStringLiteral("update XYbillD set F_memo1 = '袖口' where F_YWcode = '001-2'"));
    // Reopened so the list holds the memo just written.
    db.openLines();
    db.tick({1, 2});
    const QStringList before = db.stored(), shown = db.shown();
    db.exec(QStringLiteral("CREATE TRIGGER t_fail %1 BEGIN SELECT RAISE(ABORT, 'disk'); END").arg(trigger));
    // The failing step turns the whole save into Failed.
    QCOMPARE(run(db, Save(save), id), OrderStore::HandBackOutcome::Failed);
    QCOMPARE(db.stored(), before);
    QCOMPARE(db.shown(), shown);

    // With the trigger gone the same list and its kept ticks are saved again.
    db.exec(QStringLiteral("DROP TRIGGER t_fail"));
    QCOMPARE(run(db, Save(save), id), OrderStore::HandBackOutcome::Saved);
    // Only compensation writes to the line memo; the other saves must leave 袖口 as it was.
    QCOMPARE(db.text(QStringLiteral("select F_memo1 from XYbillD where F_YWcode = '001-2'")),
             save == CompensateSave ? QStringLiteral("袖口对该衣物已经赔付，已退赔") : QStringLiteral("袖口"));
    // Only the cancellation moves the figures: 7-1, 1234.5-48, 120-5 and 100+48 for the card
    // refund.
    QCOMPARE(db.text(MemberFigures),
             save == CancelSave ? QStringLiteral("6|1186.5|115.0|148.0") : QStringLiteral("7|1234.5|120.0|100.0"));
}

QTEST_GUILESS_MAIN(TestOrderHandBack)
#include "tst_orderhandback.moc"
