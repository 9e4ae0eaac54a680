/*
 * Shows the garment washing price list in a read-only grid over QryPrice, filtered live by a free
 * text and a type box, and runs the price editor, deletion, printing, report design and Excel
 * export from a toolbar and function keys. Every filter change, editor save or delete outcome goes
 * back through OpenList, which reruns PriceStore::ListSql with both filter texts, can move to a
 * code, and refreshes the record count. The list and the saved grid layout are first loaded on the
 * first show, not in the constructor.
 */
#include "ufrmYiWuJGset.h"
#include "DBGridEh.h"
#include "DataDm.h"
#include "Dataset.h"
#include "GridDefaultsGui.h"
#include "GridOps.h"
#include "Modal.h"
#include "PriceStore.h"
#include "SupportLib.h"
#include "WidgetSupport.h"
#include "frxReport.h"
#include "ufrmYiWuJGedit.h"
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Key under which the grid's columns are built, named and later loaded, so all three calls must
// use the same name.
const QString LayoutName = QStringLiteral("yiWuJGset");
// One template serves both printing and the design button, so a layout designed here is the one
// printed.
const QString TemplateFile = QStringLiteral("frYiWuJGset.fr3");

// Creates the button into the caller's member through the reference and also returns it, so one
// call both keeps the pointer and hands it to the toolbar.
QToolButton *makeTool(QToolButton *&member, const char *name, const QString &caption, QStyle::StandardPixmap icon,
                      QWidget *parent)
{
    member = MakeNamed<QToolButton>(name, parent);
    member->setText(caption);
    member->setIcon(parent->style()->standardIcon(icon));
    member->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    member->setAutoRaise(true);
    return member;
}
} // namespace

TfrmYiWuJGset::TfrmYiWuJGset(QWidget *parent) : TCounterDialog(parent)
{
    setObjectName(QStringLiteral("frmYiWuJGset"));
    setWindowTitle(QStringLiteral("衣物洗涤价格设置"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto *tools = new QToolBar(this);
    tools->setObjectName(QStringLiteral("ToolBar1"));
    tools->addWidget(makeTool(sbAdd, "sbAdd", QStringLiteral("添加(F2)"), QStyle::SP_FileDialogNewFolder, this));
    tools->addWidget(makeTool(sbEdit, "sbEdit", QStringLiteral("修改(F3)"), QStyle::SP_FileDialogDetailedView, this));
    tools->addWidget(makeTool(sbDel, "sbDel", QStringLiteral("删除(F4)"), QStyle::SP_TrashIcon, this));
    tools->addWidget(makeTool(sbCopy, "sbCopy", QStringLiteral("复制(F5)"), QStyle::SP_FileLinkIcon, this));
    tools->addSeparator();
    tools->addWidget(makeTool(sbPrint, "sbPrint", QStringLiteral("打印"), QStyle::SP_FileIcon, this));
    tools->addWidget(makeTool(sbSet, "sbSet", QStringLiteral("设置"), QStyle::SP_FileDialogContentsView, this));
    tools->addWidget(makeTool(sbExport, "sbExport", QStringLiteral("导出"), QStyle::SP_DialogSaveButton, this));
    tools->addSeparator();
    tools->addWidget(makeTool(sbClose, "sbClose", QStringLiteral("关闭"), QStyle::SP_DialogCloseButton, this));
    NAMED(lblTitle, QStringLiteral("衣物洗涤价格设置"), this);
    QFont big = lblTitle->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    lblTitle->setFont(big);
    auto *top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 12, 0);
    top->addWidget(tools);
    top->addStretch();
    top->addWidget(lblTitle);

    NAMED(edtQryCode, this);
    edtQryCode->setMinimumWidth(180);
    makeTool(sbFind, "sbFind", QStringLiteral("查询(F8)"), QStyle::SP_FileDialogContentsView, this);
    sbFind->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    NAMED(cbbFWtype, this);
    cbbFWtype->setEditable(true);
    // Typed text is never added to the options, since the box only filters.
    cbbFWtype->setInsertPolicy(QComboBox::NoInsert);
    cbbFWtype->setCompleter(nullptr); // a prefix filter: completing inline would filter more than typed
    cbbFWtype->setMinimumWidth(120);
    RefillOnFocus(cbbFWtype, *dmData, PriceStore::TypeOptionsSql());
    auto *filter = new QHBoxLayout;
    filter->setContentsMargins(8, 4, 8, 4);
    filter->addWidget(new QLabel(QStringLiteral("请输入商品的编号、名称或备注："), this));
    filter->addWidget(edtQryCode, 1);
    filter->addWidget(sbFind);
    filter->addSpacing(16);
    filter->addWidget(new QLabel(QStringLiteral("按类别过滤："), this));
    filter->addWidget(cbbFWtype);

    // Owned by the dialog; the grid, the editor and the delete path all work on the current row of
    // this one dataset.
    QryPrice = new Dataset(&dmData->ADOcnn, QStringLiteral("QryPrice"), this);
    NAMED(DBGridEh1, this);
    DBGridEh1->setDataset(QryPrice);
    // The grid only shows: each change goes through the editor or the delete button.
    DBGridEh1->setReadOnly(true);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setFooterRowCount(0);
    DBGridEh1->horizontalHeader()->setStretchLastSection(true);
    BuildDefaultColumns(DBGridEh1, LayoutName);
    DBGridEh1->setLayoutName(LayoutName);

    NAMED(StatusBar1, this);
    StatusBar1->setSizeGripEnabled(false);
    // Three panels, of which only the last stretches; showRowCount writes the record count into
    // it.
    for (int i = 0; i < 3; ++i) {
        StatusPanel[i] = new QLabel(StatusBar1);
        StatusPanel[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        StatusPanel[i]->setMinimumWidth(150);
        StatusBar1->addWidget(StatusPanel[i], i == 2 ? 1 : 0);
    }

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addLayout(top);
    lay->addLayout(filter);
    lay->addWidget(DBGridEh1, 1);
    lay->addWidget(StatusBar1);
    resize(820, 560);

    // Mode 1 adds and 3 copies the current row; editing is mode 2 through sbEditClick, and
    // openEditor refuses 2 and 3 on an empty list.
    OnClick(sbAdd, [this] { openEditor(1); });
    OnClick(sbEdit, &TfrmYiWuJGset::sbEditClick);
    OnClick(sbDel, &TfrmYiWuJGset::sbDelClick);
    OnClick(sbCopy, [this] { openEditor(3); });
    OnClick(sbPrint, &TfrmYiWuJGset::sbPrintClick);
    OnClick(sbSet, [this] { DesignReportFile(TemplateFile, QryPrice, nullptr, ReportRange::AllRows, this); });
    OnClick(sbExport, [this] { ExportGridToExcel(DBGridEh1, QStringLiteral("衣物洗涤价格列表"), true); });
    OnClick(sbFind, [this] { OpenList(); });
    connect(sbClose, &QToolButton::clicked, this, &QDialog::reject);
    // Each keystroke in either filter box reruns the query, so the grid follows the typing.
    ConnectGuarded(edtQryCode, &QLineEdit::textChanged, this, [this] { OpenList(); });
    ConnectGuarded(cbbFWtype, &QComboBox::editTextChanged, this, [this] { OpenList(); });
    // A double click takes exactly the edit button's path.
    ConnectGuarded(DBGridEh1, &QAbstractItemView::doubleClicked, this, [this] { sbEdit->click(); });
    // The function keys press their buttons, also inside the type box (whose own F4 would
    // open its list).
    const std::pair<int, QToolButton *> keys[] = {
        {Qt::Key_F2, sbAdd}, {Qt::Key_F3, sbEdit}, {Qt::Key_F4, sbDel}, {Qt::Key_F5, sbCopy}, {Qt::Key_F8, sbFind}};
    // Each lambda holds its own button; a shortcut clicks it only while it is enabled.
    for (const auto &[key, button] : keys) {
        auto *s = new QShortcut(QKeySequence(key), this);
        QToolButton *b = button;
        connect(s, &QShortcut::activated, b, [b] {
            if (b->isEnabled())
                b->click();
        });
    }
}

// m_shown makes the first show the only one that opens the list and loads the saved layout.
void TfrmYiWuJGset::showEvent(QShowEvent *e)
{
    TCounterDialog::showEvent(e);
    if (m_shown)
        return;
    m_shown = true;
    Guarded([this] {
        OpenList();
        LoadGridLayout(*dmData, DBGridEh1, LayoutName);
        ApplyMoneyFormats(DBGridEh1, 1);
    });
}

// Both filter texts go into PriceStore::ListSql; when moveTo is given and the query opened, the
// cursor goes to the row whose F_code equals it, so after saving code 105 the grid stands on 105.
void TfrmYiWuJGset::OpenList(const QString &moveTo)
{
    dmData->OpenQuery(PriceStore::ListSql(cbbFWtype->currentText(), edtQryCode->text()), QryPrice);
    if (QryPrice->active() && !moveTo.isEmpty())
        QryPrice->locate(QStringLiteral("F_code"), moveTo);
    showRowCount();
}

void TfrmYiWuJGset::showRowCount()
{
    StatusPanel[2]->setText(QStringLiteral("记录数：") + QString::number(QryPrice->recordCount()));
}

void TfrmYiWuJGset::openEditor(int mode)
{
    // Adding works on an empty list; editing and copying need a current row to fill the editor
    // from.
    if (mode != 1 && (!QryPrice->active() || QryPrice->isEmpty())) {
        ShowMess(QStringLiteral("此表为空，没有记录需要修改！"), MessError);
        return;
    }
    TfrmYiWuJGedit editor(mode, QryPrice, TfrmYiWuJGedit::Caller::PriceList, this);
    // The editor can save several times before closing, so each save reopens the list on the saved
    // code at once, not after ExecModal returns.
    connect(&editor, &TfrmYiWuJGedit::saved, this, [this](const QString &code) { OpenList(code); });
    ExecModal(&editor);
    // Another counter changed the item: the list shows what is stored now.
    if (editor.HadConflict())
        OpenList(QryPrice->asString(QStringLiteral("F_code")));
}

void TfrmYiWuJGset::sbEditClick() { openEditor(2); }

void TfrmYiWuJGset::sbDelClick()
{
    // An empty or closed list makes delete do nothing, while edit reports it.
    if (!QryPrice->active() || QryPrice->isEmpty())
        return;
    // An answer of 2 leaves the row as it is.
    if (ShowMess(QStringLiteral("真的要删除当前衣物 \"") + QryPrice->asString(QStringLiteral("F_name")) +
                     QStringLiteral("\" 洗涤报价记录？"),
                 MessQuestion) == 2)
        return;
    // The current row goes to the store as a PriceItem; each of the three outcomes ends with its
    // own message and reload.
    switch (PriceStore(*dmData).Delete(PriceStore::FromRow(*QryPrice))) {
    case PriceStore::DeleteOutcome::Deleted: OpenList(); return;
    case PriceStore::DeleteOutcome::Changed:
        // Nothing was deleted; the list shows the item as it is now, or without it.
        ShowMess(ChangedByOtherText, MessWarning);
        // The code is read from the current row before the reload replaces it.
        OpenList(QryPrice->asString(QStringLiteral("F_code")));
        return;
    case PriceStore::DeleteOutcome::Failed: {
        // When SaveFailureText gives only the general save text, the delete message stands alone;
        // a specific cause, such as the busy text, follows on a second line.
        const QString cause = SaveFailureText();
        ShowMess(cause == DmText::SaveFailed ? DmText::DeleteFailed : DmText::DeleteFailed + QLatin1Char('\n') + cause,
                 MessError);
        return;
    }
    }
}

void TfrmYiWuJGset::sbPrintClick()
{
    if (!QryPrice->active() || QryPrice->isEmpty())
        return;
    PrintReportFile(TemplateFile, QryPrice, nullptr, {}, ReportRange::AllRows, this);
}

void TfrmYiWuJGset::EscapePressed()
{
    // Answer 1 closes the dialog through reject; any other answer keeps it open.
    if (ShowMess(QStringLiteral("真的要退 \"") + windowTitle() + QStringLiteral("\" 操作界面吗？"), MessQuestion) == 1)
        reject();
}
