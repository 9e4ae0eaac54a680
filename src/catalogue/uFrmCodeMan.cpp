/*
 * Maintains the option lists page by page: one tab per OptionStore page, a grid over the shared
 * QryCode dataset, and a toolbar that switches between browsing and editing. SelectPage sets the
 * option type, shows DBGridEh2 only for the points-rate type and reopens the query. openPage also
 * snapshots the rows as read into m_read, which batch saves are checked against. New and 修改 turn
 * editing on; 保存 closes the open cell editor, writes the batch with OptionStore::SaveBatch and
 * reopens the page, while 取消 drops pending changes. A delete is written at once.
 */
#include "uFrmCodeMan.h"
#include "DBGridEh.h"
#include "DataDm.h"
#include "Dataset.h"
#include "EventGuard.h"
#include "GridOps.h"
#include "OptionStore.h"
#include "PubUnit.h"
#include "SupportLib.h"
#include "WidgetSupport.h"
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QStackedLayout>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Creates the named button in the bar, stores it through the member reference so the caller's
// pointer is set, and returns it.
QToolButton *addTool(QToolBar *bar, QToolButton *&member, const char *name, const QString &caption,
                     QStyle::StandardPixmap icon)
{
    member = MakeNamed<QToolButton>(name, bar);
    member->setText(caption);
    member->setIcon(bar->style()->standardIcon(icon));
    member->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    member->setAutoRaise(true);
    bar->addWidget(member);
    return member;
}
} // namespace

TFrmCodeMan::TFrmCodeMan(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmCodeMan"));
    setWindowTitle(QStringLiteral("选项设置"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    NAMED(ToolBar1, this);
    addTool(ToolBar1, tbNew, "tbNew", QStringLiteral("新增"), QStyle::SP_FileDialogNewFolder);
    addTool(ToolBar1, tbEdit, "tbEdit", QStringLiteral("修改"), QStyle::SP_FileDialogDetailedView);
    addTool(ToolBar1, tbDel, "tbDel", QStringLiteral("删除"), QStyle::SP_TrashIcon);
    addTool(ToolBar1, tbSave, "tbSave", QStringLiteral("保存"), QStyle::SP_DialogSaveButton);
    addTool(ToolBar1, tbCancel, "tbCancel", QStringLiteral("取消"), QStyle::SP_DialogCancelButton);
    addTool(ToolBar1, tbPrint, "tbPrint", QStringLiteral("打印"), QStyle::SP_FileIcon);
    addTool(ToolBar1, tbRefresh, "tbRefresh", QStringLiteral("刷新"), QStyle::SP_BrowserReload);
    addTool(ToolBar1, tbExit, "tbExit", QStringLiteral("退出"), QStyle::SP_DialogCloseButton);

    NAMED(TabSet1, this);
    for (const OptionPage &p : OptionStore::Pages())
        TabSet1->addTab(p.caption);
    TabSet1->setExpanding(false);

    QryCode = new Dataset(&dmData->ADOcnn, QStringLiteral("QryCode"), this);
    NAMED(DBGridEh1, this);
    DBGridEh1->setDataset(QryCode);
    // The first page's caption is only the starting title; SelectPage retitles the column for each
    // page. Pages() must hold at least one page here.
    DBGridEh1->addColumn(QStringLiteral("F_Name"), OptionStore::Pages().first().caption, 240);
    NAMED(DBGridEh2, this);
    DBGridEh2->setDataset(QryCode);
    DBGridEh2->addColumn(QStringLiteral("F_rate"), QStringLiteral("消费积分"), 240);
    // Both grids share QryCode, so the current row is the same whichever grid is shown.
    for (DBGridEh *g : {DBGridEh1, DBGridEh2}) {
        g->setFooterRowCount(0);
        g->setTitleSort(false);
        g->horizontalHeader()->setStretchLastSection(true);
        g->showFieldsAction()->setVisible(false);
        g->saveLayoutAction()->setVisible(false);
        g->setContextMenuPolicy(Qt::NoContextMenu);
    }
    auto *gridHost = new QWidget(this);
    // The stacked layout shows one grid at a time; activeGrid returns whichever is current.
    m_grids = new QStackedLayout(gridHost);
    m_grids->addWidget(DBGridEh1);
    m_grids->addWidget(DBGridEh2);

    NAMED(StatusBar1, this);
    StatusBar1->setSizeGripEnabled(false);
    const int widths[4] = {120, 120, 100, 50};
    for (int i = 0; i < 4; ++i) {
        StatusPanel[i] = new QLabel(StatusBar1);
        StatusPanel[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        StatusPanel[i]->setMinimumWidth(widths[i]);
        // Only the last panel is right-aligned, permanent and stretched, so it stays at the right
        // edge.
        if (i == 3) {
            StatusPanel[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            StatusBar1->addPermanentWidget(StatusPanel[i], 1);
        } else {
            StatusBar1->addWidget(StatusPanel[i]);
        }
    }
    StatusPanel[3]->setText(VendorCaption + QStringLiteral("  "));

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(ToolBar1);
    lay->addWidget(TabSet1);
    lay->addWidget(gridHost, 1);
    lay->addWidget(StatusBar1);
    resize(560, 460);

    ConnectGuarded(tbNew, &QToolButton::clicked, this, &TFrmCodeMan::tbNewClick);
    ConnectGuarded(tbEdit, &QToolButton::clicked, this, &TFrmCodeMan::tbEditClick);
    ConnectGuarded(tbDel, &QToolButton::clicked, this, &TFrmCodeMan::tbDelClick);
    ConnectGuarded(tbSave, &QToolButton::clicked, this, &TFrmCodeMan::tbSaveClick);
    ConnectGuarded(tbCancel, &QToolButton::clicked, this, &TFrmCodeMan::tbCancelClick);
    ConnectGuarded(tbPrint, &QToolButton::clicked, this, &TFrmCodeMan::tbPrintClick);
    ConnectGuarded(tbRefresh, &QToolButton::clicked, this, &TFrmCodeMan::openPage);
    connect(tbExit, &QToolButton::clicked, this, &QDialog::reject);
    ConnectGuarded(TabSet1, &QTabBar::currentChanged, this, [this](int page) { SelectPage(page); });

    // Editing starts off before the first page opens, so the tools begin in the browse state.
    setEditing(false);
    SelectPage(0);
}

void TFrmCodeMan::SelectPage(int page)
{
    const auto &pages = OptionStore::Pages();
    // Out-of-range pages are ignored, such as the -1 QTabBar reports when it has no current tab.
    if (page < 0 || page >= pages.size())
        return;
    m_page = page;
    m_type = pages[page].type;
    if (TabSet1->currentIndex() != page) {
        // Blocking signals keeps currentChanged from calling SelectPage a second time for the same
        // page.
        const QSignalBlocker block(TabSet1);
        TabSet1->setCurrentIndex(page);
    }
    DBGridEh1->columnAt(0)->setTitle(pages[page].caption);
    m_grids->setCurrentWidget(m_type == OptionStore::PointsRateType ? DBGridEh2 : DBGridEh1);
    openPage();
}

DBGridEh *TFrmCodeMan::activeGrid() const { return static_cast<DBGridEh *>(m_grids->currentWidget()); }

void TFrmCodeMan::openPage()
{
    dmData->OpenQuery(OptionStore::PageSql(m_type), QryCode);
    // Refresh also lands here, so the snapshot always matches the rows just read.
    m_read = OptionStore::RowsAsRead(*QryCode);
}

void TFrmCodeMan::setEditing(bool on)
{
    m_editing = on;
    // While editing, only save and cancel are enabled, and the tabs are disabled, so the type
    // cannot change in the middle of a batch.
    for (QToolButton *b : {tbNew, tbEdit, tbDel, tbPrint, tbRefresh, tbExit})
        b->setEnabled(!on);
    tbSave->setEnabled(on);
    tbCancel->setEnabled(on);
    TabSet1->setEnabled(!on);
    for (DBGridEh *g : {DBGridEh1, DBGridEh2}) {
        g->setReadOnly(!on);
        g->setEditTriggers(on ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
    }
}

void TFrmCodeMan::closeCellEditor(bool keep)
{
    DBGridEh *g = activeGrid();
    // indexWidget also returns an open delegate editor; with none, no cell is being typed in.
    QWidget *editor = g->indexWidget(g->currentIndex());
    if (!editor)
        return;
    // commitData and closeEditor are protected slots of QAbstractItemView, so they are reached
    // through invokeMethod by name.
    if (keep)
        QMetaObject::invokeMethod(g, "commitData", Q_ARG(QWidget *, editor));
    QMetaObject::invokeMethod(g, "closeEditor", Q_ARG(QWidget *, editor),
                              Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
}

void TFrmCodeMan::tbNewClick()
{
    if (!QryCode->active())
        return;
    setEditing(true);
    QryCode->append();
    DBGridEh *g = activeGrid();
    g->setFocus();
    // The appended record's recNo serves as the model row of the cell that is opened.
    const QModelIndex cell = g->model()->index(QryCode->recNo(), 0);
    g->setCurrentIndex(cell);
    if (!g->indexWidget(cell)) // moving to the cell may have opened it already
        g->edit(cell);
}

void TFrmCodeMan::tbEditClick()
{
    if (!QryCode->active() || QryCode->isEmpty()) {
        ShowMess(QStringLiteral("此表为空，没有记录需要修改！"), MessError);
        return;
    }
    setEditing(true);
    activeGrid()->setFocus();
}

void TFrmCodeMan::tbSaveClick()
{
    // Committing the open cell first puts its last typed value into the batch.
    closeCellEditor(true);
    try {
        OptionStore(*dmData).SaveBatch(*QryCode, m_type, m_read);
    } catch (const DbError &e) {
        // The rows stay as typed: after a conflict the clerk cancels, refreshes and types
        // them again; after another failure tries again.
        const QString text = SaveFailureText(e);
        ShowMess(text, text == ChangedByOtherText ? MessWarning : MessError);
        return;
    }
    setEditing(false);
    // The row is restored only if it still exists after reopening: row 4 of a page that now reads
    // 3 records keeps the reopened position.
    const int row = QryCode->recNo();
    openPage();
    if (QryCode->active() && row >= 0 && row < QryCode->recordCount())
        QryCode->setRecNo(row);
}

void TFrmCodeMan::tbCancelClick()
{
    closeCellEditor(false);
    setEditing(false);
    if (QryCode->active()) {
        // cancel drops the record being typed, then cancelUpdates drops the batch's other pending
        // changes.
        QryCode->cancel();
        QryCode->cancelUpdates();
    }
}

void TFrmCodeMan::tbDelClick()
{
    if (!QryCode->active() || QryCode->isEmpty()) {
        ShowMess(QStringLiteral("此表是空表，不需要删除！"), MessInfo);
        return;
    }
    const QString caption = OptionStore::Pages()[m_page].caption;
    // An answer of 2 leaves the row alone.
    if (ShowMess(QStringLiteral("真的要删除 \"") + caption + QStringLiteral("\"") +
                     QryCode->asString(QStringLiteral("F_Name")) + QStringLiteral("吗？"),
                 MessQuestion) == 2)
        return;
    // The deletion is written at once; on success m_read is taken from the dataset, since no
    // reopen follows.
    QryCode->deleteRecord();
    try {
        OptionStore(*dmData).SaveBatch(*QryCode, m_type, m_read);
        m_read = OptionStore::RowsAsRead(*QryCode);
    } catch (const DbError &e) {
        const QString cause = SaveFailureText(e);
        if (cause == ChangedByOtherText) {
            // Nothing was deleted; the page shows the options as they are now.
            ShowMess(ChangedByOtherText, MessWarning);
            openPage();
            return;
        }
        // A generic failure shows only DeleteFailed; any other cause is shown on a second line
        // beneath it.
        ShowMess(cause == DmText::SaveFailed ? DmText::DeleteFailed : DmText::DeleteFailed + QLatin1Char('\n') + cause,
                 MessError);
        // Dropping the pending updates brings the deleted row back into the dataset.
        QryCode->cancelUpdates();
    }
}

void TFrmCodeMan::tbPrintClick()
{
    DBGridEh *g = activeGrid();
    // The print title is the column title followed by "设置", such as the caption of the current
    // page.
    PrintGrid(g, g->columnAt(0)->title() + QStringLiteral("设置"), 1, QStringLiteral("date"), QString());
}

void TFrmCodeMan::keyPressEvent(QKeyEvent *e)
{
    // Modifiers are compared exactly, so Ctrl+Shift+S is not taken as save.
    const bool ctrl = e->modifiers() == Qt::ControlModifier;
    // A shortcut presses only an enabled button, so every shortcut follows the editing state.
    auto press = [](QToolButton *b) {
        if (b->isEnabled())
            b->click();
    };
    if (ctrl && e->key() == Qt::Key_S)
        press(tbSave);
    else if (ctrl && e->key() == Qt::Key_A)
        press(tbNew);
    else if (ctrl && e->key() == Qt::Key_E)
        press(tbEdit);
    else if (e->modifiers() == Qt::NoModifier && e->key() == Qt::Key_Delete)
        press(tbDel);
    else if (e->modifiers() == Qt::NoModifier && e->key() == Qt::Key_Escape)
        press(m_editing ? tbCancel : tbExit);
    else
        QDialog::keyPressEvent(e);
}
