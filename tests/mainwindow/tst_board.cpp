/*
 * Drives TfrmMain end to end against a temporary database. Each test makes a TempDb and seeds it
 * through Fixture, opens the window with openBoard, then acts through widgets, keys and
 * ExecuteAction. It checks labels, the store's datasets, grid drawing, the log and recorded
 * messages. FakeScreens replaces the screens the board would open and records what the board
 * showed each one. MessageRecorder collects message boxes instead of showing them. The database
 * always exists before the window, because the window loads the walk-in member as soon as it
 * opens.
 */
#include "BoardFixture.h"
#include "BoardStore.h"
#include "Clock.h"
#include "DBGridEh.h"
#include "DataDm.h"
#include "Dataset.h"
#include "GridDefaults.h"
#include "PubUnit.h"
#include "Screens.h"
#include "SecurityScreens.h"
#include "ufrmMain.h"
#include <QAbstractItemModelTester>
#include <QFrame>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QToolTip>
#include <QtTest>
#include <memory>

namespace {
// The main window of "admin" (TempDb logs him in), shown, with every board grid's model
// watched by Qt's model tester.
std::unique_ptr<TfrmMain> openBoard(QObject *testerParent)
{
    auto frm = std::make_unique<TfrmMain>();
    // Permissions are applied before showing, as the program does after login, so the buttons and
    // actions match the logged-in user.
    frm->ApplyPermissions();
    // Each tester watches every signal of a grid's model and fails the running test when the model
    // breaks Qt's model rules.
    for (DBGridEh *g : {frm->DBGridEh1, frm->DBGridEh2, frm->DBGridEh3, frm->DBGridEh4, frm->DBGridEh5})
        new QAbstractItemModelTester(g->gridModel(), QAbstractItemModelTester::FailureReportingMode::QtTest,
                                     testerParent);
    frm->show();
    return frm;
}

// Types like the keyboard, one key press per character (Chinese ones included).
void typeText(QWidget *w, const QString &text)
{
    // Each character becomes its own key click with Key_unknown and the character as text. Chinese
    // characters arrive as typed text without an input method, and every keystroke runs the
    // board's incremental filter once.
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

} // namespace

class TestBoard : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // The real screens are registered once for the whole run, and FakeScreens later borrows
        // and restores individual keys.
        RegisterCoreScreens();
        RegisterSecurityScreens();
    }
    void gridsShowSeededLayouts()
    {
        TempDb db;
        auto frm = openBoard(this);
        const QList<QPair<DBGridEh *, QString>> grids = {{frm->DBGridEh1, "sqmain"},
                                                         {frm->DBGridEh2, "sqdetail"},
                                                         {frm->DBGridEh3, "lqmain"},
                                                         {frm->DBGridEh4, "lqdetail"}};
        for (const auto &[grid, name] : grids) {
            QStringList designed;
            for (const GridDefaultColumn &c : DefaultGridColumns(name))
                designed << QString::fromUtf8(c.field);
            // Guards against an empty default layout passing the comparison below trivially.
            QVERIFY(!designed.isEmpty());
            QCOMPARE(grid->fieldNames(), designed);
        }
    }

    void memberPanel()
    {
        TempDb db;
        // The walk-in row's own points and balance are never shown.
        db.exec("update t_client set F_HYjifen = 5, F_YEprice = 10, F_HYzhekou = 8 where F_code = '000000'");
        // With the extra fields, F_flag = 1 shows as the disabled status and the memo text appears
        // on the panel.
        Fixture::addMember(db, "HY001", "王芳", "13900001111", "F_flag = 1, F_memo1 = '常客'");
        Fixture::addOrder(db, "XY20240105001", "HY001", "o", true, false, false, "2024-01-05 10:00:00");
        Fixture::addOrder(db, "XY20240102001", "HY001", "t", true, true, false, "2024-01-02 09:00:00");
        Fixture::addOrder(db, "XY20240108001", "HY001", "oo", false, false, false, "2024-01-08 16:20:00");
        MessageRecorder rec;
        auto frm = openBoard(this);
        const QStringList walkIn{frm->lblHYcode->text(),   frm->lblHYname->text(),   frm->lblHYjifen->text(),
                                 frm->lblYEprice->text(),  frm->lblHYzhekou->text(), frm->lblBeginDate->text(),
                                 frm->lblHYstatus->text(), frm->lblEndDate->text()};
        // For the walk-in member the end date stays empty.
        QCOMPARE(walkIn, (QStringList{"000000", "散客", "0", "￥0.00", "0", "初始日期", "可用", ""}));

        frm->ShowMember("HY001");
        const QStringList member{frm->lblHYcode->text(),   frm->lblHYname->text(),    frm->lblHYtype->text(),
                                 frm->lblHYjibie->text(),  frm->lblXFprice->text(),   frm->lblHYjifen->text(),
                                 frm->lblXFnum->text(),    frm->lblYEprice->text(),   frm->lblPhone->text(),
                                 frm->lblHYzhekou->text(), frm->lblBeginDate->text(), frm->lblHYstatus->text(),
                                 frm->lblMemo1->text(),    frm->lblEndDate->text()};
        // The end date is that of the latest of the three orders. The other values come from the
        // Fixture's defaults.
        QCOMPARE(member, (QStringList{"HY001", "王芳", "普通会员", "金卡", "￥1,234.50", "120", "7", "￥300.00",
                                      "13900001111", "9.5", "2023-03-08", "停用", "常客", "2024-01-08"}));
        // Every order of the member, closed ones too, by number; lines of the current one.
        Dataset *q1 = frm->Board()->QryMain1;
        QCOMPARE(column(q1, "F_code"), (QStringList{"XY20240102001", "XY20240105001", "XY20240108001"}));
        // The first order by number is the closed one, with a single line, and the transaction
        // label follows the current record.
        QCOMPARE(column(frm->Board()->QryDetail1, "F_YWcode"), QStringList{"001-1"});
        QCOMPARE(frm->lblJYcode1->text(), QStringLiteral("交易单号：XY20240102001"));
        // setRecNo is zero-based, so 2 selects the third order, and its two lines and amounts
        // replace the first order's.
        q1->setRecNo(2);
        QCOMPARE(column(frm->Board()->QryDetail1, "F_YWcode"), (QStringList{"001-1", "001-2"}));
        QCOMPARE(frm->lblJYcode1->text(), QStringLiteral("交易单号：XY20240108001"));
        QCOMPARE(frm->lblYSprice1->text(), QStringLiteral("应收金额：￥48.00元"));
        QCOMPARE(frm->lblSSprice1->text(), QStringLiteral("实收金额：￥0.00元"));
        // Showing a member with closed, open and unpaid orders raises no message.
        QCOMPARE(rec.count(), 0);
    }

    // A database that lacks a column the board reads: the clerk is told, the program goes on.
    void faultyDatabaseDoesNotEndTheProgram()
    {
        TempDb db;
        Fixture::addMember(db, "HY001", "王芳", "139");
        // The column is dropped after seeding, so only reading it fails.
        db.exec("alter table t_client drop column F_HYjibie");
        MessageRecorder rec;
        auto frm = openBoard(this);
        frm->Edit1->setText("HY001");
        QTest::mouseClick(frm->sbFind, Qt::LeftButton);
        QVERIFY(frm->isVisible());
        // Each failure is reported as OpenFailed with MessError, and the window stays open.
        QCOMPARE(rec.messages.size(), 2); // showing the walk-in member, then the search
        for (const auto &m : rec.messages)
            QCOMPARE(m, (QPair<QString, int>{DmText::OpenFailed, MessError}));
        // Orders still work.
        frm->RPClist->setCurrentWidget(frm->ti302);
        QVERIFY(frm->Board()->QryMain2->active());
    }

    void memberSearch_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown"); // member on the panel afterwards
        // While the search panel is shown, Edit1 is disabled, as the checks below confirm.
        QTest::addColumn<int>("listed");    // rows in the search panel, -1 when it stays hidden
        QTest::addColumn<QString>("message");
        QTest::newRow("one by code") << "HY002"
                                     << "HY002" << -1 << "";
        QTest::newRow("one by name") << "  丽 "
                                     << "HY002" << -1 << "";
        // No match shows a message of type 0 and leaves the walk-in member on the panel.
        QTest::newRow("none") << "nobody"
                              << "000000" << -1 << "此会员不存在！";
        QTest::newRow("many") << "HY"
                              << "000000" << 3 << "";
        // An empty search lists the walk-in row as well as the three members.
        QTest::newRow("empty lists all") << ""
                                         << "000000" << 4 << "";
        QTest::newRow("quote") << "O'"
                               << "HY003" << -1 << "";
    }
    void memberSearch()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QFETCH(int, listed);
        QFETCH(QString, message);
        TempDb db;
        Fixture::addMember(db, "HY001", "王芳", "139");
        Fixture::addMember(db, "HY002", "李丽", "138");
        Fixture::addMember(db, "HY003", "O'Neil", "137");
        MessageRecorder rec;
        auto frm = openBoard(this);
        frm->Edit1->setText(text);
        // Return in Edit1 starts the search. Exactly one match is shown directly, and several
        // matches open the list.
        QTest::keyClick(frm->Edit1, Qt::Key_Return);
        QCOMPARE(rec.texts(), message.isEmpty() ? QStringList{} : QStringList{message});
        if (!message.isEmpty())
            QCOMPARE(rec.messages.first().second, 0);
        QCOMPARE(frm->lblHYcode->text(), shown);
        QCOMPARE(frm->pCLT->isVisible(), listed >= 0);
        QCOMPARE(frm->Edit1->isEnabled(), listed < 0);
        if (listed < 0)
            return;
        QCOMPARE(frm->Board()->QryTemp->recordCount(), listed);
        // The card-number box narrows the list; Enter in the list takes the member.
        QTest::keyClicks(frm->edtHYcode, "3");
        QCOMPARE(column(frm->Board()->QryTemp, "F_code"), QStringList{"HY003"});
        // Enter in the list grid takes the current member, hides the panel and enables Edit1
        // again.
        QTest::keyClick(frm->DBGridEh5, Qt::Key_Return);
        QCOMPARE(frm->lblHYcode->text(), QStringLiteral("HY003"));
        QVERIFY(!frm->pCLT->isVisible());
        QVERIFY(frm->Edit1->isEnabled());
    }

    void searchPanelButtons()
    {
        TempDb db;
        Fixture::addMember(db, "HY001", "王芳", "139");
        Fixture::addMember(db, "HY002", "李丽", "138");
        auto frm = openBoard(this);
        // The stale text checks that opening the panel clears the box instead of filtering by it.
        frm->edtHYcode->setText("stale");
        frm->sbBtn1->click(); // "浏览会员(F2)": the whole list, the code box emptied
        QVERIFY(frm->pCLT->isVisible());
        QVERIFY(frm->edtHYcode->text().isEmpty());
        // The list holds the two members and the walk-in row.
        QCOMPARE(frm->Board()->QryTemp->recordCount(), 3);
        frm->Board()->QryTemp->locate("F_code", "HY002");
        // OK takes whichever QryTemp row is current, here the one located above.
        frm->btnOK->click();
        QCOMPARE(frm->lblHYname->text(), QStringLiteral("李丽"));
        QVERIFY(!frm->pCLT->isVisible());
        frm->sbBtn1->click();
        // Cancel closes the panel and leaves the member shown before it unchanged.
        frm->btnCancel->click();
        QVERIFY(!frm->pCLT->isVisible());
        QVERIFY(frm->Edit1->isEnabled());
        QCOMPARE(frm->lblHYname->text(), QStringLiteral("李丽"));
    }

    // At 1024×768 the search panel shows card numbers and phones whole and leaves the grids
    // where they are; a long name leaves the member panel's labels in their places.
    void searchPanelAndMemberPanelRead()
    {
        TempDb db;
        const QString longName = QStringLiteral("北京市朝阳区建国路八十八号现代城大厦物业管理有限公司后勤部");
        Fixture::addMember(db, "HY20240105001", "王芳", "13900001111");
        Fixture::addMember(db, "HY20240105002", longName, "010-85880000-8001");
        auto frm = openBoard(this);
        frm->resize(1024, 700);
        // A short wait lets the layout settle after the resize before positions are read.
        QTest::qWait(1);
        // place gives a widget's top-left corner in the window's coordinates, so moves anywhere in
        // the layout are caught.
        auto place = [&](QWidget *w) { return w->mapTo(frm.get(), QPoint(0, 0)); };
        const QPoint grid1 = place(frm->DBGridEh1), phone = place(frm->lblPhone);

        frm->ShowMember("HY20240105002");
        QTest::qWait(1);
        QCOMPARE(frm->lblHYname->text(), longName);
        QCOMPARE(place(frm->lblPhone), phone);
        // The label is narrower than the full name, so the name is elided. The full text is then
        // expected in the tooltip.
        QVERIFY(frm->lblHYname->width() < frm->lblHYname->fontMetrics().horizontalAdvance(longName));
        const QPoint at = frm->lblHYname->rect().center();
        QHelpEvent help(QEvent::ToolTip, at, frm->lblHYname->mapToGlobal(at));
        QApplication::sendEvent(frm->lblHYname, &help);
        // Tooltips appear asynchronously, so the comparison is retried until it holds or times
        // out.
        QTRY_COMPARE(QToolTip::text(), longName);

        frm->sbBtn1->click();
        QTest::qWait(1);
        QVERIFY(frm->pCLT->isVisible());
        QCOMPARE(place(frm->DBGridEh1), grid1);
        DBGridEh *g = frm->DBGridEh5;
        const QFontMetrics fm = g->fontMetrics();
        // Columns 0, 2 and 3 must be wider than the text of every row.
        for (int c = 0; c < 4; ++c) {
            if (c == 1)
                continue; // the name: elided when long, shown whole as tooltip
            for (int r = 0; r < g->gridModel()->rowCount(); ++r)
                QVERIFY2(g->columnWidth(c) > fm.horizontalAdvance(g->cellText(r, c)), qPrintable(g->cellText(r, c)));
        }
        // The last column must reach the viewport's right edge, within one pixel of tolerance.
        QVERIFY(g->horizontalHeader()->sectionPosition(3) + g->columnWidth(3) >= g->viewport()->width() - 1);
    }

    void pickUpSearchNarrows()
    {
        TempDb db;
        Fixture::addMember(db, "HY101", "张伟", "13911112222");
        Fixture::addMember(db, "HY102", "张丽", "13822223333");
        Fixture::addMember(db, "HY201", "刘洋", "13711114444");
        Fixture::addOrder(db, "XY20240105001", "HY101", "o");
        Fixture::addOrder(db, "XY20240105002", "HY102", "o", false);
        Fixture::addOrder(db, "XY20240105003", "HY201", "oo");
        Fixture::addOrder(db, "XY20240105004", "HY101", "t", true, true); // closed: never listed
        auto frm = openBoard(this);
        // QryMain2 stays closed until the pick-up tab is first shown.
        QVERIFY(!frm->Board()->QryMain2->active()); // opened when the tab is first used
        frm->RPClist->setCurrentWidget(frm->ti302);
        // The unpaid order is listed and the closed one is not, which leaves three.
        QCOMPARE(column(frm->Board()->QryMain2, "F_code").size(), 3);
        const QList<QPair<QString, QStringList>> steps = {{"1", {"001", "002", "003"}},
                                                          {"13", {"001", "002", "003"}},
                                                          {"139", {"001"}},
                                                          {"1391", {"001"}},
                                                          {"13910", {}}};
        for (const auto &step : steps) {
            // Only the last character of each step is typed, so Edit2 builds up the text one key
            // at a time.
            typeText(frm->Edit2, step.first.back());
            QCOMPARE(frm->Edit2->text(), step.first);
            QStringList codes;
            for (const QString &c : column(frm->Board()->QryMain2, "F_code"))
                codes << c.right(3);
            QCOMPARE(codes, step.second);
        }
        frm->Edit2->clear();
        typeText(frm->Edit2, "张");
        // A name fragment matches both members whose names contain it. Adding a second character
        // leaves one.
        QCOMPARE(column(frm->Board()->QryMain2, "F_KHname"), (QStringList{"张伟", "张丽"}));
        typeText(frm->Edit2, "丽");
        QCOMPARE(column(frm->Board()->QryMain2, "F_KHname"), QStringList{"张丽"});
        // The transaction label and QryDetail2 follow the one remaining order.
        QCOMPARE(frm->lblJYcode2->text(), QStringLiteral("交易单号：XY20240105002"));
        QCOMPARE(column(frm->Board()->QryDetail2, "F_YWcode"), QStringList{"002-1"});
        // Lower-case text matches the upper-case member code, so the filter ignores case.
        frm->Edit2->setText("hy2");
        QCOMPARE(column(frm->Board()->QryMain2, "F_KHcode"), QStringList{"HY201"});
        QCOMPARE(column(frm->Board()->QryDetail2, "F_YWcode"), (QStringList{"003-1", "003-2"}));
    }

    void orderChecks_data()
    {
        QTest::addColumn<QString>("order"); // open, taken, cancelled, allTaken, partly
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        // none and QStringList{} are both empty. The test therefore works out opened separately
        // for the one case that opens with no lines.
        QTest::addColumn<QStringList>("linesSeen"); // null: the window did not open
        const QStringList none;
        const QStringList partlyInShop{"001-2"};
        for (int code : {302, 307, 308, 309}) {
            QTest::addRow("%d taken", code)
                << "taken" << code << (code == 309 ? "此订单已经取走，不能撤消！" : "此订单已经取走！") << none;
            QTest::addRow("%d cancelled", code) << "cancelled" << code << "此订单已经撤消！" << none;
        }
        // For 302 and 307 the screen sees only the lines still in the shop. With every line taken,
        // these codes open nothing and show nothing.
        QTest::newRow("302 partly") << "partly" << 302 << "" << partlyInShop;
        QTest::newRow("302 all lines taken does nothing") << "allTaken" << 302 << "" << none;
        QTest::newRow("307 partly") << "partly" << 307 << "" << partlyInShop;
        QTest::newRow("307 all lines taken") << "allTaken" << 307 << "" << none;
        // 308 opens even when every line is taken, and it sees an empty line list.
        QTest::newRow("308 all lines taken still opens") << "allTaken" << 308 << "" << QStringList{};
        // 309 sees every line, taken or not.
        QTest::newRow("309 partly sees every line") << "partly" << 309 << "" << QStringList{"001-1", "001-2"};
        QTest::newRow("309 no order at all") << "none" << 309 << "" << none;
    }
    void orderChecks()
    {
        QFETCH(QString, order);
        QFETCH(int, code);
        QFETCH(QString, message);
        QFETCH(QStringList, linesSeen);
        TempDb db;
        Fixture::addMember(db, "HY001", "王芳", "139");
        if (order != "none")
            Fixture::addOrder(db, "XY20240105001", "HY001",
                              order == "partly"     ? "to"
                              : order == "allTaken" ? "tt"
                                                    : "oo",
                              true, false, order == "cancelled");
        // The fake screens are installed before the window opens, and the fake is destroyed after
        // it, so the real screens come back for later tests.
        FakeScreens fake({"302", "307", "308", "309"});
        MessageRecorder rec;
        auto frm = openBoard(this);
        frm->RPClist->setCurrentWidget(frm->ti302);
        // An order closed by another window while this list was open.
        if (order == "taken")
            frm->Board()->QryMain2->setValue("F_IFqz", true);
        frm->ExecuteAction(QString::number(code));
        QCOMPARE(rec.texts(), message.isEmpty() ? QStringList{} : QStringList{message});
        const bool opened = !linesSeen.isEmpty() || (order == "allTaken" && code == 308);
        QCOMPARE(fake.openings.size(), opened ? 1 : 0);
        if (opened) {
            QCOMPARE(fake.openings.first().linesSeen, linesSeen);
            // Every opening from the board is made with placement 1.
            QCOMPARE(fake.openings.first().call.placement, 1);
            const char *logs[] = {"取衣结单管理！", "返回重洗管理！", "退赔衣物管理！", "撤消订单管理！"};
            // Opening a screen writes one log entry, whose text is chosen by code: 302, 307, 308,
            // then 309.
            QCOMPARE(db.logTexts(), QStringList{logs[code == 302 ? 0 : code == 307 ? 1 : code == 308 ? 2 : 3]});
        } else {
            QVERIFY(db.logTexts().isEmpty());
        }
        // Afterwards the grid shows every line of the order again.
        if (order == "partly")
            QCOMPARE(column(frm->Board()->QryDetail2, "F_YWcode"), (QStringList{"001-1", "001-2"}));
    }

    void pickUpFromReceivingTab()
    {
        TempDb db;
        Fixture::addMember(db, "HY001", "王芳", "139");
        Fixture::addOrder(db, "XY20240105001", "HY001", "o");
        FakeScreens fake({"302"});
        auto frm = openBoard(this);
        QVERIFY(!frm->Board()->QryMain2->active());
        // The button on the receiving tab first switches to the pick-up tab, which opens QryMain2,
        // then opens screen 302.
        frm->sbBtn5->click(); // "取衣结单(F6)" on the receiving tab
        QCOMPARE(frm->RPClist->currentWidget(), frm->ti302);
        QCOMPARE(fake.keys(), QStringList{"302"});
        // A double click on the open orders does the same.
        frm->DBGridEh3->doubleClicked(frm->DBGridEh3->model()->index(0, 0));
        QCOMPARE(fake.keys(), (QStringList{"302", "302"}));
    }

    void receiving()
    {
        TempDb db;
        // With the clock fixed, the new order number can be predicted: one past the seeded order's
        // number.
        Clock::setFixed(QDateTime(QDate(2024, 1, 5), QTime(9, 0, 0)));
        Fixture::addMember(db, "HY001", "王芳", "139");
        Fixture::addOrder(db, "XY20240105001", "HY001", "oo");
        FakeScreens fake({"301"});
        auto frm = openBoard(this);
        frm->ShowMember("HY001");
        // The action is started from another tab, and afterwards the window ends up on the
        // receiving tab.
        frm->RPClist->setCurrentWidget(frm->ti400);
        frm->ExecuteAction("301");
        QCOMPARE(fake.keys(), QStringList{"301"});
        const FakeScreens::Opening &o = fake.openings.first();
        QCOMPARE(o.call.orderNo, QStringLiteral("XY20240105002"));
        QCOMPARE(o.memberCode, QStringLiteral("HY001"));
        QCOMPARE(o.call.placement, 1);
        // While receiving, the line list holds the new order's lines only (none yet).
        QVERIFY(!o.receivingLinked);
        QVERIFY(o.linesSeen.isEmpty());
        QVERIFY(frm->Board()->OrderLinesLinked());
        QCOMPARE(column(frm->Board()->QryDetail1, "F_YWcode"), (QStringList{"001-1", "001-2"}));
        QCOMPARE(frm->RPClist->currentWidget(), frm->ti301);
        QCOMPARE(db.logTexts(), QStringList{"收取衣物管理！"});
    }

    // A screen that recharges, gives a new card or deletes the shown member: the panel and its
    // orders show it as soon as the screen closes; F5 on a member deleted at another counter
    // opens no order.
    void memberPanelCurrentAfterScreens()
    {
        TempDb db;
        Clock::setFixed(QDateTime(QDate(2024, 1, 5), QTime(9, 0, 0)));
        Fixture::addMember(db, "HY001", "王芳", "139");
        Fixture::addOrder(db, "XY20240105001", "HY001", "o");
        MessageRecorder rec;
        FakeScreens fake({"306", "301"});
        auto frm = openBoard(this);
        frm->ShowMember("HY001");
        auto shown = [&] {
            return QStringList{frm->lblHYcode->text(), frm->lblYEprice->text(),
                               QString::number(frm->Board()->QryMain1->recordCount())};
        };
        // The hook changes the database while the screen is open. Only the panel's refresh after
        // the screen closes can then show the new balance.
        fake.during = [&](const ScreenCall &) {
            db.exec("update t_client set F_YEprice = 450 where F_code = 'HY001'");
        };
        frm->ExecuteAction("306");
        QCOMPARE(shown(), (QStringList{"HY001", "￥450.00", "1"}));
        fake.during = [&](const ScreenCall &) {
            // Both the member's code and its orders are moved to the new code, so the order count
            // stays at one under the new card.
            db.exec("update t_client set F_code = 'HY002' where F_code = 'HY001';"
                    "update XYbillM set F_KHcode = 'HY002' where F_KHcode = 'HY001'");
        };
        frm->ExecuteAction("306");
        QCOMPARE(shown(), (QStringList{"HY002", "￥450.00", "1"}));
        fake.during = [&](const ScreenCall &) {
            db.exec("delete from XYbillM where F_KHcode = 'HY002'; delete from t_client where F_code = 'HY002'");
        };
        // With the member gone, the panel falls back to the walk-in member without any message.
        frm->ExecuteAction("306");
        QCOMPARE(frm->lblHYcode->text(), QStringLiteral("000000"));
        QCOMPARE(rec.count(), 0);

        // Deleted at another counter while shown here.
        Fixture::addMember(db, "HY003", "李丽", "138");
        frm->ShowMember("HY003");
        // The member is deleted outside any screen. Before opening 301, the board looks the shown
        // member up again.
        db.exec("delete from t_client where F_code = 'HY003'");
        frm->ExecuteAction("301");
        // Screen 301 was never opened: the only openings are the three earlier 306 calls.
        QCOMPARE(fake.keys(), (QStringList{"306", "306", "306"}));
        QCOMPARE(rec.texts(), QStringList{"此会员不存在！"});
        QCOMPARE(frm->lblHYcode->text(), QStringLiteral("000000"));
    }

    void cellDrawing()
    {
        TempDb db;
        Fixture::addMember(db, "HY001", "王芳", "139");
        // The first order is paid and has one taken and one in-shop line. The second order is
        // unpaid.
        Fixture::addOrder(db, "XY20240105001", "HY001", "to", true);
        Fixture::addOrder(db, "XY20240105002", "HY001", "o", false);
        db.exec("update XYbillD set F_IFpf = '有赔付' where F_YWcode = '001-1'");
        db.exec("update XYbillD set F_IFcx = '有重洗' where F_YWcode = '001-2'");
        auto frm = openBoard(this);
        frm->ShowMember("HY001");
        frm->RPClist->setCurrentWidget(frm->ti302);
        const QColor red(Qt::red);
        // DBGridEh1 lists the member's orders and DBGridEh3 the open orders. In both, the unpaid
        // second row is red in every cell, first to last.
        for (DBGridEh *g : {frm->DBGridEh1, frm->DBGridEh3}) {
            const int last = g->model()->columnCount() - 1;
            QVERIFY(g->cellColors(0, 0).text != red);
            QCOMPARE(g->cellColors(1, 0).text, red); // unpaid, every cell
            QCOMPARE(g->cellColors(1, last).text, red);
        }
        // Both line grids show the first order's lines. The taken flag is drawn as text, and only
        // the taken line is red.
        for (DBGridEh *g : {frm->DBGridEh2, frm->DBGridEh4}) {
            const int qz = g->column("F_IFqz")->index();
            QCOMPARE(g->cellText(0, qz), QStringLiteral("已取走"));
            QCOMPARE(g->cellText(1, qz), QStringLiteral("未取走"));
            QCOMPARE(g->cellColors(0, qz).text, red);
            QVERIFY(g->cellColors(1, qz).text != red);
        }
        DBGridEh *g4 = frm->DBGridEh4;
        // The compensation and rewash columns are red only on the line whose field was set above.
        QCOMPARE(g4->cellColors(0, g4->column("F_IFpf")->index()).text, red);
        QVERIFY(g4->cellColors(1, g4->column("F_IFpf")->index()).text != red);
        QCOMPARE(g4->cellColors(1, g4->column("F_IFcx")->index()).text, red);
        QVERIFY(g4->cellColors(0, g4->column("F_IFcx")->index()).text != red);
    }
};

QTEST_MAIN(TestBoard)
#include "tst_board.moc"
