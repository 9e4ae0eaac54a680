#pragma once
#include "LoginHost.h"
#include "Screens.h"
#include <QMainWindow>
#include <QMap>
#include <vector>

class BoardStore;
class DBGridEh;
class Dataset;
class QAbstractButton;
class QAction;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QToolBar;
class QToolButton;
struct MemberPanel;

// The application frame: menus, toolbar, the tab strip with the counter board on its first
// two tabs, the status bar and every action of the system.
class TfrmMain : public QMainWindow, public LoginHost, public BoardHost {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget *parent = nullptr);
    ~TfrmMain() override;

    // LoginHost
    void ApplyPermissions() override;
    void ShowOperator(const QString &panelText) override;

    // The action of a three-digit code, null for an unknown code.
    QAction *ActionByCode(const QString &code) const;
    QStringList ActionCodes() const;
    // Runs an action as its menu item would (also when it is disabled: tests and keys check).
    void ExecuteAction(const QString &code);
    // Enables the actions whose screens are there now (after screens were registered).
    void RefreshActionStates();

    // BoardHost: what the screens may ask of the board.
    QString MemberCode() const override;
    Dataset *ReceivingLines() override;
    Dataset *ReceivingOrders() override;
    Dataset *OpenOrders() override;
    QString CurrentOrderCode() const override;
    Dataset *OpenOrderLines() override;
    void RefreshAfterSave() override;

    // Board operations (the receiving and pick-up tabs). A failed read reports itself.
    void ShowMember(const QString &code);
    // Shows the member again as stored now (after a screen that may have changed it).
    void RefreshShownMember();
    void OpenMemberOrders();
    void OpenOpenOrders();
    void FilterMemberList();
    BoardStore *Board() const { return m_board; }

    QLabel *StatusPanel(int i) const { return m_panels[i]; }

    // Actions, named by the permission code that governs each.
    QAction *Action101 = nullptr, *Action102 = nullptr, *Action103 = nullptr, *Action104 = nullptr,
            *Action105 = nullptr, *Action106 = nullptr, *Action107 = nullptr, *Action108 = nullptr,
            *Action109 = nullptr, *Action111 = nullptr, *Action112 = nullptr;
    QAction *Action201 = nullptr, *Action202 = nullptr, *Action203 = nullptr, *Action204 = nullptr,
            *Action205 = nullptr;
    QAction *Action301 = nullptr, *Action302 = nullptr, *Action303 = nullptr, *Action304 = nullptr,
            *Action305 = nullptr, *Action306 = nullptr, *Action307 = nullptr, *Action308 = nullptr,
            *Action309 = nullptr;
    QAction *Action401 = nullptr, *Action402 = nullptr, *Action403 = nullptr, *Action404 = nullptr,
            *Action405 = nullptr, *Action406 = nullptr, *Action407 = nullptr, *Action408 = nullptr,
            *Action409 = nullptr;

    QMenu *mnuSystem = nullptr, *mnuBasic = nullptr, *mnuBusiness = nullptr, *mnuReport = nullptr, *mnuHelp = nullptr,
          *mnuExcelImport = nullptr;
    QAction *actExit = nullptr, *actCalc = nullptr, *actNotepad = nullptr, *actHelpFile = nullptr, *actAbout = nullptr,
            *actWeb = nullptr;
    QToolBar *ToolBar1 = nullptr;
    QToolButton *tbExit = nullptr;
    QTabWidget *RPClist = nullptr;
    QWidget *ti301 = nullptr, *ti302 = nullptr, *ti400 = nullptr, *ti200 = nullptr, *ti100 = nullptr;
    QStatusBar *StatusBar1 = nullptr;

    // Receiving tab.
    QLineEdit *Edit1 = nullptr;
    QToolButton *sbFind = nullptr, *sbBtn1 = nullptr, *sbBtn2 = nullptr, *sbBtn3 = nullptr, *sbBtn4 = nullptr,
                *sbBtn5 = nullptr, *sbSYlist = nullptr;
    QFrame *pMember = nullptr;
    QLabel *lblHYcode = nullptr, *lblHYname = nullptr, *lblHYtype = nullptr, *lblHYjibie = nullptr,
           *lblXFprice = nullptr, *lblHYjifen = nullptr, *lblXFnum = nullptr, *lblYEprice = nullptr,
           *lblPhone = nullptr, *lblHYzhekou = nullptr, *lblBeginDate = nullptr, *lblHYstatus = nullptr,
           *lblMemo1 = nullptr, *lblEndDate = nullptr;
    QFrame *pCLT = nullptr;
    DBGridEh *DBGridEh5 = nullptr;
    QLineEdit *edtHYcode = nullptr;
    QPushButton *btnOK = nullptr, *btnCancel = nullptr;
    DBGridEh *DBGridEh1 = nullptr, *DBGridEh2 = nullptr;
    QLabel *lblJYcode1 = nullptr, *lblYSprice1 = nullptr, *lblSSprice1 = nullptr;

    // Pick-up tab.
    QLineEdit *Edit2 = nullptr;
    QToolButton *sbFind2 = nullptr, *sbBtn11 = nullptr, *sbBtn12 = nullptr, *sbBtn13 = nullptr, *sbBtn14 = nullptr;
    DBGridEh *DBGridEh3 = nullptr, *DBGridEh4 = nullptr;
    QLabel *lblJYcode2 = nullptr, *lblYSprice2 = nullptr, *lblSSprice2 = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct ButtonBinding {
        QAbstractButton *button;
        QAction *action;
        QAction *toolbarSlot; // the toolbar's holder of the button, null elsewhere
    };
    // A titled group of a button panel; its shown buttons flow in order, three to a row.
    struct PanelGroup {
        QLabel *title;
        QGridLayout *grid;
        QList<QToolButton *> buttons;
    };

    void createActions();
    void createMenus();
    void createToolBar();
    void createPages();
    void createBoard();
    QWidget *createReceivingTab();
    QWidget *createPickUpTab();
    QWidget *createButtonPanel(const QString &name, const QList<QPair<QString, QStringList>> &groups);
    void createStatusBar();
    QToolButton *boundButton(QWidget *parent, const QString &name, const QString &caption, QAction *action);
    void syncButtons();
    void FormShow();
    // Presses a board button for its function key: only when it is enabled and its action
    // is permitted to the operator.
    bool pressKeyButton(QAbstractButton *b);
    bool handleKey(int key);

    void runBoardReceive();
    void runBoardOrderAction(int code);
    void runScreen(const QString &code);
    void onTabChanged(int index);
    void showMemberPanel(const MemberPanel &p);
    void sbFindClick();
    void sbBtn1Click();
    void pickMember();
    void showMemberSearch();
    void sizeMemberColumns();
    void hideMemberSearch();
    void updateTotals1();
    void updateTotals2();
    // Enter in the pick-up search: a scanned receipt opens its order, any other text searches.
    void Edit2Enter();
    void setupBoardGrid(DBGridEh *grid, Dataset *ds, const QList<QPair<QString, QString>> &columns);
    // Runs a read of the board's store; a database failure shows the open failure message.
    template <class F> bool boardRead(F &&read);
    ScreenCall screenCall(int placement);

    void startProgram(const QStringList &candidates);
    void openHelpFile();
    void openWebSite();
    void showAbout();

    BoardStore *m_board = nullptr;
    QMap<QString, QAction *> m_actions;
    std::vector<ButtonBinding> m_bindings;
    std::vector<PanelGroup> m_panelGroups;
    QLabel *m_panels[5] = {};
    bool m_shown = false;
    bool m_memberStale = false; // the receiving tab awaits a refresh after a save elsewhere
};
