/*
 * Builds the application frame and routes every action of the system. Each action is made from
 * ActionTable, stored both in its named member and in a map keyed by code, and on trigger goes
 * through ExecuteAction. That sends the board codes to the board handlers and every other code to
 * its registered screen. Tool-bar and panel buttons are bound to actions, and syncButtons copies
 * each action's enabled and visible state onto them. ApplyPermissions decides visibility and
 * RefreshActionStates decides enabling. An application-wide event filter turns Escape and the
 * function keys into presses of the close and board buttons.
 */
#include "ufrmMain.h"
#include "ActionTable.h"
#include "BoardStore.h"
#include "Clock.h"
#include "DBGridEh.h"
#include "DataDm.h"
#include "Dataset.h"
#include "DateText.h"
#include "DispFormPos.h"
#include "EventGuard.h"
#include "GridOps.h"
#include "IniFile.h"
#include "Modal.h"
#include "OperatorStore.h"
#include "PubUnit.h"
#include "Screens.h"
#include "SupportLib.h"
#include "ufrmAboutInfo.h"
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString WebSite = QStringLiteral("https://corvane.example/");

} // namespace

TfrmMain::TfrmMain(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    // Centres the 800×600 window on the primary screen's work area; without a primary screen it
    // keeps the position the system gives it.
    resize(800, 600);
    if (QScreen *s = QGuiApplication::primaryScreen()) {
        QRect g = frameGeometry();
        g.moveCenter(s->availableGeometry().center());
        move(g.topLeft());
    }
    m_board = new BoardStore(*dmData, this);
    createActions();
    createMenus();
    createToolBar();
    createPages();
    createStatusBar();
    // Runs after the pages exist, since it reads sbSYlist and the bound buttons that the earlier
    // steps create.
    RefreshActionStates();
    // Keys reach the window before its controls.
    qApp->installEventFilter(this);
}

// The filter was installed on the whole application, so it has to be removed when the window goes.
TfrmMain::~TfrmMain() { qApp->removeEventFilter(this); }

void TfrmMain::createActions()
{
    // Filled in the order of ActionTable::All(): the i-th table entry lands in the i-th slot, so
    // the table must hold at most these 34 entries, in this order.
    QAction **members[] = {&Action101, &Action102, &Action103, &Action104, &Action105, &Action106, &Action107,
                           &Action108, &Action109, &Action111, &Action112, &Action201, &Action202, &Action203,
                           &Action204, &Action205, &Action301, &Action302, &Action303, &Action304, &Action305,
                           &Action306, &Action307, &Action308, &Action309, &Action401, &Action402, &Action403,
                           &Action404, &Action405, &Action406, &Action407, &Action408, &Action409};
    int i = 0;
    for (const ActionDef &d : ActionTable::All()) {
        const QString code = QString::fromLatin1(d.code);
        auto *a = new QAction(QString::fromUtf8(d.caption), this);
        a->setObjectName(QStringLiteral("Action") + code);
        // The code is captured by value, so each action runs its own code through ExecuteAction.
        ConnectGuarded(a, &QAction::triggered, this, [this, code] { ExecuteAction(code); });
        // A change of an action's text, enabled or visible state re-syncs every bound button.
        connect(a, &QAction::changed, this, &TfrmMain::syncButtons);
        *members[i++] = a;
        m_actions.insert(code, a);
    }
    // Only the six actions put on the tool bar get icons; boundButton copies an action's icon when
    // it has one.
    QStyle *st = style();
    Action109->setIcon(st->standardIcon(QStyle::SP_FileDialogDetailedView));
    Action306->setIcon(st->standardIcon(QStyle::SP_DialogApplyButton));
    Action203->setIcon(st->standardIcon(QStyle::SP_DirHomeIcon));
    Action301->setIcon(st->standardIcon(QStyle::SP_ArrowDown));
    Action302->setIcon(st->standardIcon(QStyle::SP_ArrowUp));
    Action303->setIcon(st->standardIcon(QStyle::SP_MessageBoxInformation));
}

void TfrmMain::createMenus()
{
    // A null entry in the list stands for a separator.
    auto add = [](QMenu *m, std::initializer_list<QAction *> actions) {
        for (QAction *a : actions) {
            if (a)
                m->addAction(a);
            else
                m->addSeparator();
        }
    };
    QMenuBar *bar = menuBar();
    mnuSystem = bar->addMenu(QStringLiteral("系统管理"));
    mnuSystem->setObjectName(QStringLiteral("mnuSystem"));
    add(mnuSystem,
        {Action101, Action102, Action103, Action104, nullptr, Action105, Action106, Action107, Action108, nullptr});
    mnuExcelImport = mnuSystem->addMenu(QStringLiteral("Excel数据导入"));
    mnuExcelImport->setObjectName(QStringLiteral("mnuExcelImport"));
    add(mnuExcelImport, {Action111, Action112});
    add(mnuSystem, {Action109, nullptr});
    // Exit goes through close(), so the quit question in closeEvent is still asked.
    actExit = mnuSystem->addAction(QStringLiteral("退出系统"), this, &QWidget::close);
    actExit->setObjectName(QStringLiteral("actExit"));

    mnuBasic = bar->addMenu(QStringLiteral("基本资料"));
    mnuBasic->setObjectName(QStringLiteral("mnuBasic"));
    add(mnuBasic, {Action201, Action202, Action203, Action204, Action205});

    mnuBusiness = bar->addMenu(QStringLiteral("业务管理"));
    mnuBusiness->setObjectName(QStringLiteral("mnuBusiness"));
    add(mnuBusiness, {Action301, Action302, Action305, Action306, nullptr, Action307, Action308, Action309, nullptr,
                      Action303, Action304});

    mnuReport = bar->addMenu(QStringLiteral("报表统计"));
    mnuReport->setObjectName(QStringLiteral("mnuReport"));
    add(mnuReport,
        {Action401, Action402, Action403, nullptr, Action404, Action405, Action406, Action407, Action408, Action409});

    mnuHelp = bar->addMenu(QStringLiteral("辅助文件"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    // The tools are found by name on the PATH; on Windows one name is tried, elsewhere several
    // desktop programs in turn.
    actCalc = mnuHelp->addAction(QStringLiteral("计算器"), this, [this] {
#ifdef Q_OS_WIN
        startProgram({QStringLiteral("calc.exe")});
#else
        startProgram({QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"), QStringLiteral("mate-calc"),
                      QStringLiteral("galculator"), QStringLiteral("qalculate-gtk"), QStringLiteral("xcalc")});
#endif
    });
    actCalc->setObjectName(QStringLiteral("actCalc"));
    actNotepad = mnuHelp->addAction(QStringLiteral("笔记本"), this, [this] {
#ifdef Q_OS_WIN
        startProgram({QStringLiteral("NotePad.exe")});
#else
        startProgram({QStringLiteral("gedit"), QStringLiteral("gnome-text-editor"), QStringLiteral("kate"),
                      QStringLiteral("kwrite"), QStringLiteral("mousepad"), QStringLiteral("pluma"),
                      QStringLiteral("xed"), QStringLiteral("leafpad")});
#endif
    });
    actNotepad->setObjectName(QStringLiteral("actNotepad"));
    actHelpFile = mnuHelp->addAction(QStringLiteral("帮助文件"), this, &TfrmMain::openHelpFile);
    actHelpFile->setObjectName(QStringLiteral("actHelpFile"));
    actAbout = mnuHelp->addAction(QStringLiteral("关于我们"), this, &TfrmMain::showAbout);
    actAbout->setObjectName(QStringLiteral("actAbout"));
    actWeb = mnuHelp->addAction(QStringLiteral("访问我们网站"), this, &TfrmMain::openWebSite);
    actWeb->setObjectName(QStringLiteral("actWeb"));
}

QToolButton *TfrmMain::boundButton(QWidget *parent, const QString &name, const QString &caption, QAction *action)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(caption.isEmpty() ? action->text() : caption);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Only a button with an action is recorded in m_bindings, the list that syncButtons and
    // pressKeyButton read.
    if (action) {
        if (!action->icon().isNull())
            b->setIcon(action->icon());
        // A button of an action never outruns it: hidden or disabled actions do nothing.
        connect(b, &QToolButton::clicked, action, [action] {
            if (action->isVisible())
                action->trigger();
        });
        // toolbarSlot stays null here; createToolBar fills it in right after, for the buttons it
        // puts on the tool bar.
        m_bindings.push_back({b, action, nullptr});
    }
    return b;
}

void TfrmMain::createToolBar()
{
    ToolBar1 = addToolBar(QStringLiteral("ToolBar1"));
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    auto put = [this](QAction *a, const QString &caption) {
        // The name drops the six letters of "Action" from the action's name, so Action306 gives
        // tb306.
        QToolButton *b = boundButton(ToolBar1, QStringLiteral("tb") + a->objectName().mid(6), caption, a);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        // A widget on a QToolBar is shown and hidden through the QAction that addWidget returns,
        // so that holder is kept for syncButtons.
        m_bindings.back().toolbarSlot = ToolBar1->addWidget(b);
    };
    put(Action109, QString());
    put(Action306, QString());
    put(Action203, QStringLiteral("会员档案"));
    ToolBar1->addSeparator();
    put(Action301, QString());
    put(Action302, QString());
    put(Action303, QStringLiteral("取衣提醒"));
    ToolBar1->addSeparator();
    // The close button is bound to no action, so permissions and syncButtons never hide or disable
    // it.
    tbExit = new QToolButton(ToolBar1);
    tbExit->setObjectName(QStringLiteral("tbExit"));
    tbExit->setText(QStringLiteral("关闭"));
    tbExit->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    tbExit->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    connect(tbExit, &QToolButton::clicked, this, &QWidget::close);
    ToolBar1->addWidget(tbExit);
}

QWidget *TfrmMain::createButtonPanel(const QString &name, const QList<QPair<QString, QStringList>> &groups)
{
    auto *page = new QWidget;
    page->setObjectName(name);
    auto *lay = new QVBoxLayout(page);
    for (const auto &g : groups) {
        // Buttons are only collected here; syncButtons places them into the grid.
        PanelGroup group{nullptr, new QGridLayout, {}};
        if (!g.first.isEmpty()) {
            group.title = new QLabel(g.first, page);
            QFont f = group.title->font();
            f.setBold(true);
            group.title->setFont(f);
            lay->addWidget(group.title);
        }
        for (const QString &code : g.second) {
            QToolButton *b = boundButton(page, QStringLiteral("tb") + code, QString(), m_actions.value(code));
            b->setMinimumSize(150, 36);
            group.buttons << b;
        }
        // Columns 0 to 2 hold buttons, and the stretch in column 3 takes the spare width.
        group.grid->setColumnStretch(3, 1); // buttons keep their places from the left
        lay->addLayout(group.grid);
        m_panelGroups.push_back(group);
    }
    lay->addStretch();
    return page;
}

void TfrmMain::createPages()
{
    RPClist = new QTabWidget(this);
    RPClist->setObjectName(QStringLiteral("RPClist"));
    // createBoard has to run first, since it makes ti301 and ti302, which are added next.
    RPClist->setTabPosition(QTabWidget::West);
    createBoard();
    RPClist->addTab(ti301, QStringLiteral("收取衣物"));
    RPClist->addTab(ti302, QStringLiteral("领取衣物"));
    ti400 = createButtonPanel(QStringLiteral("ti400"),
                              {{QStringLiteral("收取衣物分析"), {"401", "402", "403", "409", "408"}},
                               {QStringLiteral("洗衣收入统计"), {"404", "405", "406", "407"}}});
    RPClist->addTab(ti400, QStringLiteral("报表中心"));
    ti200 = createButtonPanel(QStringLiteral("ti200"), {{QString(), {"201", "202", "203", "204", "205"}}});
    RPClist->addTab(ti200, QStringLiteral("基本资料"));
    ti100 = createButtonPanel(QStringLiteral("ti100"),
                              {{QString(), {"101", "102", "103", "107", "106", "105", "104", "108"}}});
    RPClist->addTab(ti100, QStringLiteral("系统管理"));
    setCentralWidget(RPClist);
    // Connected after all tabs are added, so adding the first tab does not call onTabChanged.
    ConnectGuarded(RPClist, &QTabWidget::currentChanged, this, &TfrmMain::onTabChanged);
}

void TfrmMain::createStatusBar()
{
    StatusBar1 = statusBar();
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    // Panels 1 and 3 stay blank until FormShow fills in the operator and the date and time. Panel
    // 4 has width 0, meaning no minimum, and takes the rest of the bar through stretch 1.
    const QString texts[5] = {QStringLiteral(" 当前用户"), QString(), QStringLiteral(" 当前日期时间"), QString(),
                              VendorCaption};
    const int widths[5] = {70, 100, 100, 150, 0};
    for (int i = 0; i < 5; ++i) {
        auto *l = new QLabel(texts[i], StatusBar1);
        l->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        l->setFrameShape(QFrame::StyledPanel);
        if (widths[i])
            l->setMinimumWidth(widths[i]);
        if (i == 4) {
            l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            StatusBar1->addWidget(l, 1);
        } else {
            StatusBar1->addWidget(l);
        }
        m_panels[i] = l;
    }
}

QAction *TfrmMain::ActionByCode(const QString &code) const { return m_actions.value(code); }

QStringList TfrmMain::ActionCodes() const { return m_actions.keys(); }

void TfrmMain::RefreshActionStates()
{
    // An action is enabled only while a screen is registered under its code; sbSYlist follows the
    // "sylist" screen in the same way.
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it)
        it.value()->setEnabled(bool(FindScreen(it.key())));
    sbSYlist->setEnabled(bool(FindScreen(QStringLiteral("sylist"))));
    // Called once more so the bound buttons match even when no action changed state.
    syncButtons();
}

void TfrmMain::ApplyPermissions()
{
    // A super user sees every action; any other operator sees only the codes HasPermission grants.
    const bool all = OperatorStore::IsSuperUser(CurOperName);
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it)
        it.value()->setVisible(all || dmData->HasPermission(it.key()));
    // The first digit of a code names its group: 1 system, 2 basic data, 3 business, 4 reports. A
    // group with no visible action loses its menu and its tab.
    auto anyShown = [this](QChar group) {
        for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it)
            if (it.key().front() == group && it.value()->isVisible())
                return true;
        return false;
    };
    const bool sys = anyShown(QLatin1Char('1')), basic = anyShown(QLatin1Char('2')),
               business = anyShown(QLatin1Char('3')), report = anyShown(QLatin1Char('4'));
    mnuSystem->menuAction()->setVisible(sys);
    mnuExcelImport->menuAction()->setVisible(Action111->isVisible() || Action112->isVisible());
    mnuBasic->menuAction()->setVisible(basic);
    mnuBusiness->menuAction()->setVisible(business);
    mnuReport->menuAction()->setVisible(report);
    // The receiving and pick-up tabs both follow the business group.
    RPClist->setTabVisible(RPClist->indexOf(ti100), sys);
    RPClist->setTabVisible(RPClist->indexOf(ti200), basic);
    RPClist->setTabVisible(RPClist->indexOf(ti301), business);
    RPClist->setTabVisible(RPClist->indexOf(ti302), business);
    RPClist->setTabVisible(RPClist->indexOf(ti400), report);
    // Screens registered since the window was made count as well.
    RefreshActionStates();
}

void TfrmMain::syncButtons()
{
    for (const ButtonBinding &b : m_bindings) {
        b.button->setEnabled(b.action->isEnabled());
        // Tool-bar buttons are hidden through their holder action, all others directly.
        if (b.toolbarSlot)
            b.toolbarSlot->setVisible(b.action->isVisible());
        else
            b.button->setVisible(b.action->isVisible());
    }
    // Hidden buttons leave no holes: the shown ones close up, an empty group loses its title.
    for (const PanelGroup &g : m_panelGroups) {
        int n = 0;
        for (QToolButton *b : g.buttons) {
            // Every button is taken out and only the shown ones go back, so a button shown again
            // returns to its place in order. With five buttons and the second hidden, the other
            // four land at (0,0), (0,1), (0,2) and (1,0).
            g.grid->removeWidget(b);
            // isHidden is used rather than isVisible, because the panel page may not be on screen.
            if (!b->isHidden()) {
                g.grid->addWidget(b, n / 3, n % 3);
                ++n;
            }
        }
        if (g.title)
            g.title->setVisible(n > 0);
    }
    // A separator shows only between two shown groups of the tool bar.
    QAction *pending = nullptr;
    bool shownBefore = false;
    // Every separator is hidden first. It is kept as pending only when a shown item came after the
    // previous separator, and the next shown item reveals it. For A hidden, sep, B, sep, C hidden,
    // both separators stay hidden, so leading, trailing and doubled separators never show.
    for (QAction *a : ToolBar1 ? ToolBar1->actions() : QList<QAction *>()) {
        if (a->isSeparator()) {
            a->setVisible(false);
            if (shownBefore)
                pending = a;
            shownBefore = false;
        } else if (a->isVisible()) {
            if (pending)
                pending->setVisible(true);
            pending = nullptr;
            shownBefore = true;
        }
    }
}

void TfrmMain::ShowOperator(const QString &panelText) { m_panels[1]->setText(panelText); }

void TfrmMain::showEvent(QShowEvent *e)
{
    QMainWindow::showEvent(e);
    // FormShow runs only on the first show, not again after the window is minimised and restored.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TfrmMain::FormShow()
{
    // Dates are always written with explicit "yyyy-MM-dd" patterns, whatever the locale.
    setWindowTitle(ProductTitle + VersionText);
    m_panels[1]->setText(QStringLiteral(" ") + CurOperName);
    // Shows the time of the first show; this method does not update it later.
    m_panels[3]->setText(QStringLiteral(" ") + DateTimeText(Clock::now()));
    // Loads the saved column layouts of the four board grids under these keys.
    LoadGridLayout(*dmData, DBGridEh1, QStringLiteral("sqmain"));
    LoadGridLayout(*dmData, DBGridEh2, QStringLiteral("sqdetail"));
    LoadGridLayout(*dmData, DBGridEh3, QStringLiteral("lqmain"));
    LoadGridLayout(*dmData, DBGridEh4, QStringLiteral("lqdetail"));
    // The first tab, or the first one the operator may see.
    for (int i = 0; i < RPClist->count(); ++i) {
        if (RPClist->isTabVisible(i)) {
            RPClist->setCurrentIndex(i);
            break;
        }
    }
    // Both reminder flags are false when there is no settings file.
    const bool overdue = SettingsFile && SettingsFile->ReadBool(QStringLiteral("set"), QStringLiteral("awokeflag"));
    const bool birthday = SettingsFile && SettingsFile->ReadBool(QStringLiteral("set"), QStringLiteral("awokeflag1"));
    // The overdue reminder opens before the walk-in member is shown and the birthday reminder
    // after it; each opens only when its screen is registered.
    if (overdue)
        if (ScreenOpener open = FindScreen(QStringLiteral("awoke303")))
            Guarded([&] { open(screenCall(-1)); });
    ShowMember(BoardStore::WalkInCode());
    if (birthday)
        if (ScreenOpener open = FindScreen(QStringLiteral("awoke304")))
            Guarded([&] { open(screenCall(-1)); });
    ApplyMoneyFormats(DBGridEh1, 2);
    ApplyMoneyFormats(DBGridEh2, 3);
}

void TfrmMain::closeEvent(QCloseEvent *e)
{
    // Only answer 1 closes the window. The menu item, the close button and Escape all end up here.
    if (ShowMess(QStringLiteral("真的要退出“") + ProductTitle + QStringLiteral("”软件吗？"), MessQuestion) == 1)
        e->accept();
    else
        e->ignore();
}

bool TfrmMain::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sees key presses for every object in the application, so the target is checked
    // before acting.
    if (event->type() == QEvent::KeyPress) {
        auto *w = qobject_cast<QWidget *>(watched);
        auto *ke = static_cast<QKeyEvent *>(event);
        // Enter in the member search list takes the member.
        if (w == DBGridEh5 && (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter)) {
            Guarded([this] { pickMember(); });
            return true;
        }
        // Only unmodified keys, apart from the keypad flag, reach handleKey, and only from widgets
        // inside this window. Shift+F2, or any key in another window or dialog, passes on.
        if (w && w->window() == this && (ke->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
            handleKey(ke->key()))
            return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

bool TfrmMain::pressKeyButton(QAbstractButton *b)
{
    // A disabled button does nothing, and its key is reported as not taken.
    if (!b->isEnabled())
        return false;
    // A button hidden for lack of permission is out of reach of its key as well.
    for (const ButtonBinding &bind : m_bindings)
        if (bind.button == b && !bind.action->isVisible())
            return false;
    b->click();
    return true;
}

bool TfrmMain::handleKey(int key)
{
    // Escape presses the close button, so from any widget of the window it asks to quit.
    if (key == Qt::Key_Escape) {
        tbExit->click();
        return true;
    }
    QAbstractButton *target = nullptr;
    // Function keys act only on the two board tabs; F6 exists only on the receiving tab.
    if (RPClist->currentWidget() == ti301) {
        switch (key) {
        case Qt::Key_F2: target = sbBtn1; break;
        case Qt::Key_F3: target = sbBtn2; break;
        case Qt::Key_F4: target = sbBtn3; break;
        case Qt::Key_F5: target = sbBtn4; break;
        case Qt::Key_F6: target = sbBtn5; break;
        default: break;
        }
    } else if (RPClist->currentWidget() == ti302) {
        switch (key) {
        case Qt::Key_F2: target = sbBtn11; break;
        case Qt::Key_F3: target = sbBtn12; break;
        case Qt::Key_F4: target = sbBtn13; break;
        case Qt::Key_F5: target = sbBtn14; break;
        default: break;
        }
    }
    // A key with no target here is left to the widget. A key with a target is consumed even when
    // its button cannot be pressed.
    if (!target)
        return false;
    pressKeyButton(target);
    return true;
}

void TfrmMain::ExecuteAction(const QString &code)
{
    Guarded([&] {
        // 301 and 302/307/308/309 are board operations handled here; every other code opens a
        // screen. Enabled and visible state are not checked here.
        if (code == QLatin1String("301")) {
            runBoardReceive();
        } else if (code == QLatin1String("302") || code == QLatin1String("307") || code == QLatin1String("308") ||
                   code == QLatin1String("309")) {
            runBoardOrderAction(code.toInt());
        } else {
            runScreen(code);
        }
    });
}

void TfrmMain::runScreen(const QString &code)
{
    const ActionDef *def = ActionTable::Find(code);
    ScreenOpener open = FindScreen(code);
    // An unknown code, or one with no registered screen, does nothing.
    if (!def || !open)
        return;
    // Once the opener returns, ActionTable::Finish runs for the code and the shown member is read
    // again, since the screen may have changed it.
    open(screenCall(def->placement));
    ActionTable::Finish(*dmData, code);
    RefreshShownMember();
}

ScreenCall TfrmMain::screenCall(int placement)
{
    ScreenCall call;
    // The window serves both as the screen's parent and as its BoardHost.
    call.parent = this;
    call.board = this;
    call.placement = placement;
    return call;
}

void TfrmMain::startProgram(const QStringList &candidates)
{
    for (const QString &name : candidates) {
        const QString path = QStandardPaths::findExecutable(name);
        // Candidates are tried in order: a name not found on the PATH, or one that fails to start,
        // moves on to the next. When none starts, nothing is reported.
        if (!path.isEmpty() && QProcess::startDetached(path, {}))
            return;
    }
}

void TfrmMain::openHelpFile()
{
    const QString file = AppDir() + QStringLiteral("help.CHM");
    // The system's file association decides, also about a missing file.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo::exists(file) ? file : QStringLiteral("help.CHM")));
}

// Hands the site address to the system, which opens it in the default browser.
void TfrmMain::openWebSite() { QDesktopServices::openUrl(QUrl(WebSite)); }

void TfrmMain::showAbout()
{
    // The dialog lives on the stack, so it is destroyed as soon as ExecModal returns.
    TfrmAboutInfo f(this);
    ExecModal(&f);
}
