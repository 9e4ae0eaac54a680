/*
 * Tests the main window after a login through the real login dialog. It checks which actions,
 * menus, tabs and buttons each operator's permission codes show, the function keys, the exit
 * question, the state on first show, what each action opens and logs, the help and web links, and
 * the about box. Each test builds a fresh TempDb, answers modal dialogs through ModalScript,
 * counts message boxes with MessageRecorder and lets FakeScreens record the screens opened for the
 * keys it is given. loginAs is the shared entry point, and initTestCase registers the screens
 * before any test runs.
 */
#include "BoardFixture.h"
#include "Clock.h"
#include "DataDm.h"
#include "IniFile.h"
#include "PubUnit.h"
#include "Screens.h"
#include "SecurityScreens.h"
#include "uFrmOperLogin.h"
#include "ufrmAboutInfo.h"
#include "ufrmMain.h"
#include <QComboBox>
#include <QDesktopServices>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>
#include <memory>

// Collects the URLs that QDesktopServices passes to it once it is set as a scheme's handler with
// slot "open", so the opened links can be compared afterwards.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    void open(const QUrl &url) { urls << url; }
};

namespace {
// Every action code that permissions checks: each one must be visible exactly when the operator is
// admin or was granted that code.
const QStringList AllCodes = {"101", "102", "103", "104", "105", "106", "107", "108", "109", "111", "112", "201",
                              "202", "203", "204", "205", "301", "302", "303", "304", "305", "306", "307", "308",
                              "309", "401", "402", "403", "404", "405", "406", "407", "408", "409"};

// A main window with the operator logged in through the real login dialog, shown.
std::unique_ptr<TfrmMain> loginAs(const QString &name)
{
    auto frm = std::make_unique<TfrmMain>();
    // The script answers the next modal dialog: it types the name into the operator box, presses
    // OK and returns the dialog's result, leaving the password as the dialog has it.
    ModalScript script;
    script.then([name](QDialog *d) {
        auto *dlg = qobject_cast<TfrmOperLogin *>(d);
        dlg->cbbOperName->setEditText(name);
        dlg->btnOK->click();
        return dlg->result();
    });
    // A rejected login yields nullptr, which every caller checks with QVERIFY before using the
    // window.
    if (!TfrmOperLogin::LoginAtStartUp(frm.get()))
        return nullptr;
    // Shown, so that window visibility and the on-screen button positions can be checked.
    frm->show();
    return frm;
}

QStringList visibleMenus(TfrmMain &f)
{
    QStringList l;
    // Checked in this fixed order, so the expected lists must use the same order. A menu counts as
    // shown when its menu action is visible.
    for (QMenu *m : {f.mnuSystem, f.mnuBasic, f.mnuBusiness, f.mnuReport, f.mnuHelp})
        if (m->menuAction()->isVisible())
            l << m->title();
    return l;
}

QStringList visibleTabs(TfrmMain &f)
{
    QStringList l;
    // Keeps the tab order, skipping hidden tabs; admin gets all five.
    for (int i = 0; i < f.RPClist->count(); ++i)
        if (f.RPClist->isTabVisible(i))
            l << f.RPClist->tabText(i);
    return l;
}
} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Registered once before the first test, since logins and actions look the screens up by
        // key.
        RegisterCoreScreens();
        RegisterSecurityScreens();
    }
    void permissions_data()
    {
        // Empty "granted" means no operator row is added, so the name must log in on its own.
        // firstTab is the tab current after login.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("granted");
        QTest::addColumn<QStringList>("menus");
        QTest::addColumn<QStringList>("tabs");
        QTest::addColumn<QStringList>("shownButtons");
        QTest::addColumn<QStringList>("hiddenButtons");
        QTest::addColumn<QString>("firstTab");
        const QStringList allTabs{"收取衣物", "领取衣物", "报表中心", "基本资料", "系统管理"};
        QTest::newRow("Admin in capitals")
            << "Admin" << QStringList{} << QStringList{"系统管理", "基本资料", "业务管理", "报表统计", "辅助文件"}
            << allTabs << QStringList{"sbBtn4", "sbBtn14", "tb408", "tb108"} << QStringList{} << "收取衣物";
        // Only 409 is granted: just the report menu and 辅助文件 show, tb408 and tb401 stay hidden,
        // and the report tab becomes current as the only tab.
        QTest::newRow("409 without 408") << "r409" << QStringList{"409"} << QStringList{"报表统计", "辅助文件"}
                                         << QStringList{"报表中心"} << QStringList{"tb409"}
                                         << QStringList{"tb408", "tb401"} << "报表中心";
        // Without any 3xx code the receiving and pick-up tabs are hidden, so the current tab falls
        // to 报表中心.
        QTest::newRow("no 3xx") << "office" << QStringList{"101", "111", "201", "401"}
                                << QStringList{"系统管理", "基本资料", "报表统计", "辅助文件"}
                                << QStringList{"报表中心", "基本资料", "系统管理"} << QStringList{"tb101", "tb201"}
                                << QStringList{"sbBtn4", "sbBtn11", "tb102"} << "报表中心";
        // A clerk with three 3xx codes and 203 keeps the two counter tabs; the side buttons of
        // ungranted functions, such as sbBtn2 and sbBtn14, stay hidden.
        QTest::newRow("counter clerk") << "clerk" << QStringList{"301", "302", "306", "203"}
                                       << QStringList{"基本资料", "业务管理", "辅助文件"}
                                       << QStringList{"收取衣物", "领取衣物", "基本资料"}
                                       << QStringList{"sbBtn4", "sbBtn5", "sbBtn11", "sbBtn3", "tb203"}
                                       << QStringList{"sbBtn2", "sbBtn12", "sbBtn14", "tb204"} << "收取衣物";
    }
    void permissions()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, granted);
        QFETCH(QStringList, menus);
        QFETCH(QStringList, tabs);
        QFETCH(QStringList, shownButtons);
        QFETCH(QStringList, hiddenButtons);
        QFETCH(QString, firstTab);
        TempDb db;
        // The admin row adds no operator.
        if (!granted.isEmpty())
            db.addOperator(name, granted);
        MessageRecorder rec;
        auto frm = loginAs(name);
        QVERIFY(frm);
        // The login must raise no message box.
        QCOMPARE(rec.count(), 0);
        const bool all = name.toLower() == QLatin1String("admin");
        for (const QString &code : AllCodes)
            QVERIFY2(frm->ActionByCode(code)->isVisible() == (all || granted.contains(code)), qPrintable(code));
        QCOMPARE(visibleMenus(*frm), menus);
        // The Excel import submenu follows code 111, not a code of its own.
        QCOMPARE(frm->mnuExcelImport->menuAction()->isVisible(), all || granted.contains("111"));
        QCOMPARE(visibleTabs(*frm), tabs);
        QCOMPARE(frm->RPClist->tabText(frm->RPClist->currentIndex()), firstTab);
        for (const QString &b : shownButtons)
            QVERIFY2(!frm->findChild<QToolButton *>(b)->isHidden(), qPrintable(b));
        for (const QString &b : hiddenButtons)
            QVERIFY2(frm->findChild<QToolButton *>(b)->isHidden(), qPrintable(b));
        // Toolbar buttons follow their actions too.
        QCOMPARE(frm->findChild<QToolButton *>("tb301")->isHidden(), !all && !granted.contains("301"));
        QCOMPARE(frm->findChild<QToolButton *>("tb203")->isHidden(), !all && !granted.contains("203"));
        // The tool button takes its caption from the action it follows.
        QCOMPARE(frm->findChild<QToolButton *>("tb203")->text(), QStringLiteral("会员档案"));
    }

    // The shown panel buttons close up in order, three to a row; a group without buttons loses
    // its title; a tool bar separator stays only between two shown groups.
    void fewPermissionsLeaveNoHoles_data()
    {
        QTest::addColumn<QStringList>("granted");
        QTest::addColumn<bool>("incomeTitle");
        QTest::addColumn<int>("separators");
        // Each row gives the granted codes, whether the 洗衣收入统计 group title stays shown, and how
        // many separators stay visible on ToolBar1.
        QTest::newRow("both groups") << QStringList{"401", "409", "406", "301", "109"} << true << 2;
        QTest::newRow("one group") << QStringList{"401", "409", "303"} << false << 1;
        QTest::newRow("no tool bar button") << QStringList{"401", "409"} << false << 0;
    }
    void fewPermissionsLeaveNoHoles()
    {
        QFETCH(QStringList, granted);
        QFETCH(bool, incomeTitle);
        QFETCH(int, separators);
        TempDb db;
        db.addOperator(QStringLiteral("few"), granted);
        auto frm = loginAs(QStringLiteral("few"));
        QVERIFY(frm);
        // The shown buttons take the places of the first ones of a full panel (admin's).
        auto full = loginAs(QStringLiteral("admin"));
        QVERIFY(full);
        for (TfrmMain *f : {frm.get(), full.get()}) {
            // Both windows get the same size and the same tab, so their layouts are comparable.
            f->resize(1000, 700);
            f->RPClist->setCurrentWidget(f->ti400);
        }
        // Lets pending layout events run before positions are read.
        QTest::qWait(1);
        auto pos = [](TfrmMain *f, const char *name) { return f->findChild<QToolButton *>(name)->pos(); };
        QCOMPARE(pos(frm.get(), "tb401"), pos(full.get(), "tb401"));
        // tb409 closes up into the second slot, which tb402 holds in the full panel.
        QCOMPARE(pos(frm.get(), "tb409"), pos(full.get(), "tb402"));
        if (granted.contains("406")) { // first of the next group: its own row, the first column
            QCOMPARE(pos(frm.get(), "tb406").x(), pos(full.get(), "tb404").x());
            QVERIFY(pos(frm.get(), "tb406").y() > pos(frm.get(), "tb401").y());
        }
        QLabel *income = nullptr;
        // Finds the group title by its text; if several labels match, the last one is used.
        for (QLabel *l : frm->ti400->findChildren<QLabel *>())
            if (l->text() == QStringLiteral("洗衣收入统计"))
                income = l;
        QVERIFY(income);
        QCOMPARE(!income->isHidden(), incomeTitle);
        int shown = 0;
        // Starting at true makes a leading visible separator fail the check below.
        bool lastWasSeparator = true; // none at the start
        for (QAction *a : frm->ToolBar1->actions()) {
            if (!a->isVisible())
                continue;
            // Hidden actions are skipped, so two separators may not meet across hidden buttons.
            QVERIFY(!(a->isSeparator() && lastWasSeparator));
            lastWasSeparator = a->isSeparator();
            shown += a->isSeparator();
        }
        // A trailing separator fails too.
        QVERIFY(!lastWasSeparator);
        QCOMPARE(shown, separators);
    }

    void functionKeys_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("key");
        // "screens" lists the keys FakeScreens answers for. "opened" is the single screen expected
        // to open, or empty when none should.
        QTest::addColumn<QStringList>("granted"); // empty: admin
        QTest::addColumn<QStringList>("screens");
        QTest::addColumn<QString>("opened");
        const QStringList every{"301", "302", "305", "203", "307", "308", "309"};
        QTest::newRow("receiving F5") << 0 << int(Qt::Key_F5) << QStringList{} << every << "301";
        QTest::newRow("pick-up F5") << 1 << int(Qt::Key_F5) << QStringList{} << every << "309";
        QTest::newRow("receiving F3") << 0 << int(Qt::Key_F3) << QStringList{} << every << "305";
        QTest::newRow("receiving F4") << 0 << int(Qt::Key_F4) << QStringList{} << every << "203";
        QTest::newRow("receiving F6") << 0 << int(Qt::Key_F6) << QStringList{} << every << "302";
        QTest::newRow("pick-up F2") << 1 << int(Qt::Key_F2) << QStringList{} << every << "302";
        QTest::newRow("pick-up F3") << 1 << int(Qt::Key_F3) << QStringList{} << every << "307";
        QTest::newRow("pick-up F4") << 1 << int(Qt::Key_F4) << QStringList{} << every << "308";
        // On the pick-up tab F6 is bound to nothing.
        QTest::newRow("pick-up F6 is no key") << 1 << int(Qt::Key_F6) << QStringList{} << every << "";
        QTest::newRow("F5 without permission 309") << 1 << int(Qt::Key_F5) << QStringList{"301", "302"} << every << "";
        QTest::newRow("F5 without permission 301") << 0 << int(Qt::Key_F5) << QStringList{"302", "309"} << every << "";
        // Only screen 301 is offered here, so the pick-up tab's F5 screen 309 cannot open.
        QTest::newRow("F5 without the screen") << 1 << int(Qt::Key_F5) << QStringList{} << QStringList{"301"} << "";
    }
    void functionKeys()
    {
        QFETCH(int, tab);
        QFETCH(int, key);
        QFETCH(QStringList, granted);
        QFETCH(QStringList, screens);
        QFETCH(QString, opened);
        TempDb db;
        Fixture::addMember(db, "HY001", "王芳", "13900001111");
        Fixture::addOrder(db, "XY20240105001", "HY001", "oo");
        QString name = QStringLiteral("admin");
        // Rows with granted codes log in as an operator holding only those codes.
        if (!granted.isEmpty()) {
            name = QStringLiteral("clerk");
            db.addOperator(name, granted);
        }
        FakeScreens fake(screens);
        MessageRecorder rec;
        auto frm = loginAs(name);
        QVERIFY(frm);
        frm->RPClist->setCurrentIndex(tab);
        // The window takes the key before the focused control.
        QLineEdit *focus = tab == 0 ? frm->Edit1 : frm->Edit2;
        QTest::keyClick(focus, Qt::Key(key));
        // At most one screen may open for a single key.
        QCOMPARE(fake.keys(), opened.isEmpty() ? QStringList{} : QStringList{opened});
        QCOMPARE(rec.count(), 0);
        // Opening a screen must not close or hide the main window.
        QVERIFY(frm->isVisible());
    }

    void browseMembersKey()
    {
        TempDb db;
        MessageRecorder rec;
        auto frm = loginAs("admin");
        // pCLT starts hidden; F2 in Edit1 shows it and disables Edit1.
        QVERIFY(frm->pCLT->isHidden());
        QTest::keyClick(frm->Edit1, Qt::Key_F2);
        QVERIFY(!frm->pCLT->isHidden());
        QVERIFY(!frm->Edit1->isEnabled());
    }

    void exitQuestion_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("answer");
        // Each of the four ways to close is tried with both answers: 2 declines and 1 confirms.
        for (const char *how : {"close", "Esc", "tbExit", "退出系统"}) {
            QTest::addRow("%s, declined", how) << how << 2;
            QTest::addRow("%s, confirmed", how) << how << 1;
        }
    }
    void exitQuestion()
    {
        QFETCH(QString, how);
        QFETCH(int, answer);
        TempDb db;
        auto frm = loginAs("admin");
        // Leaves the first tab so that Esc is tested from another tab.
        frm->RPClist->setCurrentWidget(frm->ti400); // Esc closes from any tab
        // Created after login, so only the exit question is recorded.
        MessageRecorder rec;
        rec.answer(answer);
        if (how == "close")
            frm->close();
        else if (how == "Esc")
            QTest::keyClick(frm.get(), Qt::Key_Escape);
        else if (how == "tbExit")
            frm->tbExit->click();
        else
            frm->actExit->trigger();
        // Exactly one question is asked, stored with the int 1 whichever answer is given.
        QCOMPARE(rec.messages, (QList<QPair<QString, int>>{{"真的要退出“Corvane洗衣店管理软件 ”软件吗？", 1}}));
        // The window stays visible only when the answer is 2.
        QCOMPARE(frm->isVisible(), answer == 2);
    }

    void shownWindow_data()
    {
        QTest::addColumn<bool>("reminders");
        QTest::newRow("reminders asked for") << true;
        QTest::newRow("no reminders") << false;
    }
    void shownWindow()
    {
        QFETCH(bool, reminders);
        TempDb db;
        // A fixed clock makes the date panel predictable, 2024-01-05 09:30:00.
        Clock::setFixed(QDateTime(QDate(2024, 1, 5), QTime(9, 30, 0)));
        // Both reminder flags are switched on or off together.
        SettingsFile->WriteBool("set", "awokeflag", reminders);
        SettingsFile->WriteBool("set", "awokeflag1", reminders);
        FakeScreens fake({"awoke303", "awoke304"});
        TfrmMain *seen = nullptr;
        QStringList memberWhenOpened;
        // Runs at each screen opening and records the member name on the board at that moment. The
        // expected {"", "散客"} shows that awoke303 opens before the walk-in member is shown and
        // awoke304 after.
        fake.during = [&](const ScreenCall &call) {
            seen = dynamic_cast<TfrmMain *>(call.board);
            memberWhenOpened << seen->lblHYname->text();
        };
        MessageRecorder rec;
        auto frm = loginAs("admin");
        QCOMPARE(frm->windowTitle(), QStringLiteral("Corvane洗衣店管理软件 v1.80(企业版) "));
        QCOMPARE(frm->StatusPanel(0)->text(), QStringLiteral(" 当前用户"));
        QCOMPARE(frm->StatusPanel(1)->text(), QStringLiteral(" admin"));
        QCOMPARE(frm->StatusPanel(2)->text(), QStringLiteral(" 当前日期时间"));
        QCOMPARE(frm->StatusPanel(3)->text(), QStringLiteral(" 2024-01-05 09:30:00"));
        QCOMPARE(frm->StatusPanel(4)->text(), VendorCaption);
        QCOMPARE(frm->RPClist->currentWidget(), frm->ti301);
        QCOMPARE(frm->lblHYcode->text(), QStringLiteral("000000"));
        QCOMPARE(frm->lblHYname->text(), QStringLiteral("散客"));
        // The overdue reminder comes before the walk-in member, the birthday reminder after.
        const QStringList expectedKeys = reminders ? QStringList{"awoke303", "awoke304"} : QStringList{};
        QCOMPARE(fake.keys(), expectedKeys);
        if (reminders) {
            QCOMPARE(seen, frm.get());
            QCOMPARE(memberWhenOpened, (QStringList{"", "散客"}));
        }
        // The login's log line is the only entry.
        QCOMPARE(db.logTexts(), QStringList{"操作员登录成功！"});
        QCOMPARE(rec.count(), 0);
        // Screens of later subsystems are not there yet: visible, but disabled.
        QVERIFY(frm->Action106->isVisible() && !frm->Action106->isEnabled());
        QVERIFY(!frm->findChild<QToolButton *>("tb106")->isEnabled());
        QVERIFY(!frm->sbSYlist->isEnabled());
        QVERIFY(frm->Action102->isEnabled() && frm->Action103->isEnabled() && frm->Action105->isEnabled());
    }

    void actions_data()
    {
        QTest::addColumn<QString>("code");
        // A non-empty window means a built-in dialog is expected through ModalScript. An empty one
        // means FakeScreens stands in and the placement passed to it is checked. An empty log
        // means no entry after the login's.
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("placement");
        QTest::addColumn<QString>("log");
        QTest::newRow("102") << "102"
                             << "frmModPass" << -1 << "操作员更改密码设置！";
        QTest::newRow("103") << "103"
                             << "frmOperGl" << -1 << "操作员权限管理！";
        QTest::newRow("104") << "104"
                             << "frmZDYset" << -1 << "自定义项目设置！";
        QTest::newRow("105") << "105"
                             << "frmRZlistGL" << 0 << "操作员日志管理！";
        QTest::newRow("109") << "109"
                             << "" << 1 << "";
        QTest::newRow("111") << "111"
                             << "" << -1 << "";
        QTest::newRow("204") << "204"
                             << "" << 1 << "会员拆扣设置！";
        QTest::newRow("306") << "306"
                             << "" << 1 << "会员充值！";
        QTest::newRow("402") << "402"
                             << "" << 0 << "";
    }
    void actions()
    {
        QFETCH(QString, code);
        QFETCH(QString, window);
        QFETCH(int, placement);
        QFETCH(QString, log);
        TempDb db;
        db.exec("insert into t_FWprice(F_code,F_name) values('',''),('000001','西装')");
        // Built-in screens open for real; the others are stood in for.
        FakeScreens fake(window.isEmpty() ? QStringList{code} : QStringList{});
        auto frm = loginAs("admin");
        // Refreshed so that enabled states reflect the registered screens before checking them.
        frm->RefreshActionStates();
        QVERIFY(frm->ActionByCode(code)->isEnabled());
        ModalScript script;
        MessageRecorder rec;
        frm->ActionByCode(code)->trigger();
        if (window.isEmpty()) {
            QCOMPARE(fake.keys(), QStringList{code});
            QCOMPARE(fake.openings.first().call.placement, placement);
        } else {
            QCOMPARE(script.seen, QStringList{window});
        }
        // mid(1) skips the login's own entry.
        QCOMPARE(db.logTexts().mid(1), log.isEmpty() ? QStringList{} : QStringList{log});
        // The price import leaves no empty rows behind.
        QCOMPARE(db.dm().QueryInt("select count(*) from t_FWprice"), code == "111" ? 1 : 2);
        QCOMPARE(rec.count(), 0);
    }

    void helpAndWebSite()
    {
        TempDb db;
        auto frm = loginAs("admin");
        UrlCatcher catcher;
        // Redirects file and https links to the catcher instead of the desktop.
        QDesktopServices::setUrlHandler("file", &catcher, "open");
        QDesktopServices::setUrlHandler("https", &catcher, "open");
        frm->actHelpFile->trigger(); // no help file beside the program: the bare name
        // Creates an empty help file in db.dir(), so the second trigger opens it by its full path.
        QFile(db.dir() + "help.CHM").open(QIODevice::WriteOnly);
        frm->actHelpFile->trigger();
        frm->actWeb->trigger();
        QDesktopServices::unsetUrlHandler("file");
        QDesktopServices::unsetUrlHandler("https");
        // In order: the bare name, the full path, the web site.
        QCOMPARE(catcher.urls.size(), 3);
        QCOMPARE(catcher.urls[0].toLocalFile(), QStringLiteral("help.CHM"));
        QCOMPARE(catcher.urls[1].toLocalFile(), db.dir() + "help.CHM");
        QCOMPARE(catcher.urls[2].scheme(), QStringLiteral("https"));
    }

    void aboutBox()
    {
        TempDb db;
        auto frm = loginAs("admin");
        ModalScript script;
        QString title;
        // Reads the title before OK closes the dialog.
        script.then([&](QDialog *d) {
            title = qobject_cast<TfrmAboutInfo *>(d)->lblTitle->text();
            qobject_cast<TfrmAboutInfo *>(d)->btnOK->click();
            return d->result();
        });
        frm->actAbout->trigger();
        QCOMPARE(script.seen, QStringList{"frmAboutInfo"});
        QCOMPARE(title, QStringLiteral("Corvane洗衣店管理软件 v1.80(企业版) "));
    }
};

// QTEST_MAIN creates the application and runs every private slot of TestMainWindow.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
