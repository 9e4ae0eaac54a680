/*
 * The member management window. A filter row and a side list of values build the member query. The
 * upper grid shows members, and the lower grid shows the recharges of the current member through a
 * master link. Toolbar buttons open TfrmHYcltEdit for new or changed members, delete through
 * MemberStore, move the cursor, and print or export; the lower buttons open the recharge and card
 * dialogs. After a dialog saves, the window re-runs the query and moves the cursor back onto the
 * member concerned. While shown, it filters the application's key presses so its shortcuts work
 * from any box in the window.
 */
#include "ufrmHYcltGL.h"
#include "Clock.h"
#include "DBGridEh.h"
#include "DataDm.h"
#include "DateTimePicker.h"
#include "DispFormPos.h"
#include "EventGuard.h"
#include "GridDefaultsGui.h"
#include "GridOps.h"
#include "MemberBoxes.h"
#include "MemberStore.h"
#include "PubUnit.h"
#include "SupportLib.h"
#include "WidgetSupport.h"
#include "frxReport.h"
#include "ufrmHYbkEdit.h"
#include "ufrmHYcltEdit.h"
#include "ufrmHYczEdit.h"
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Thousands separators and up to six decimals, with trailing zeros dropped: 1234.5 shows as
// 1,234.5 and -3 as -3.
const QString ListNumberFormat = QStringLiteral(",0.######;-,0.######");

// Dates before 1901-08-14 stand for "none" and show blank.
void BlankOldDates(DBGridEh *grid)
{
    // The hook touches only the three date columns, matched case-insensitively; every other cell
    // keeps its text.
    grid->setCellTextHook([grid](int row, const DBGridColumn &c, QString &text) {
        const QString f = c.fieldName().toLower();
        if (f != QLatin1String("f_csdate") && f != QLatin1String("f_begindate") && f != QLatin1String("f_enddate"))
            return;
        const QVariant v = grid->fieldValue(row, c.fieldName());
        QDate d;
        // The stored value may be a date, a date-time or text. Text is read from its first ten
        // characters as yyyy-MM-dd, and text that does not parse gives an invalid date for
        // ShowsDate to judge.
        if (v.typeId() == QMetaType::QDate)
            d = v.toDate();
        else if (v.typeId() == QMetaType::QDateTime)
            d = v.toDateTime().date();
        else
            d = QDate::fromString(v.toString().left(10), QStringLiteral("yyyy-MM-dd"));
        if (!MemberStore::ShowsDate(d))
            text.clear();
    });
}
} // namespace

TfrmHYcltGL::TfrmHYcltGL(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmHYcltGL"));
    setWindowTitle(QStringLiteral("洗衣店会员管理"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);

    NAMED(ToolBar1, this);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    lay->addWidget(ToolBar1);
    tbNew = addTool("tbNew", QStringLiteral("新增"), QStyle::SP_FileDialogNewFolder);
    tbEdit = addTool("tbEdit", QStringLiteral("修改"), QStyle::SP_FileDialogDetailedView);
    tbDel = addTool("tbDel", QStringLiteral("删除"), QStyle::SP_TrashIcon);
    ToolBar1->addSeparator();
    tbFirst = addTool("tbFirst", QStringLiteral("首项"), QStyle::SP_MediaSkipBackward);
    tbPrior = addTool("tbPrior", QStringLiteral("前项"), QStyle::SP_MediaSeekBackward);
    tbNext = addTool("tbNext", QStringLiteral("后项"), QStyle::SP_MediaSeekForward);
    tbLast = addTool("tbLast", QStringLiteral("末项"), QStyle::SP_MediaSkipForward);
    ToolBar1->addSeparator();
    tbPrint = addTool("tbPrint", QStringLiteral("打印"), QStyle::SP_FileIcon);
    tbset = addTool("tbset", QStringLiteral("设置"), QStyle::SP_FileDialogContentsView);
    tbExport = addTool("tbExport", QStringLiteral("导出"), QStyle::SP_DialogSaveButton);
    ToolBar1->addSeparator();
    tbExit = addTool("tbExit", QStringLiteral("退出"), QStyle::SP_DialogCloseButton);

    // Filter row.
    auto *filter = new QHBoxLayout;
    filter->setContentsMargins(6, 4, 6, 4);
    NAMED(ComboBox1, this);
    ComboBox1->addItems(
        {QStringLiteral("编号"), QStringLiteral("姓名"), QStringLiteral("电话"), QStringLiteral("备注")});
    // No search type is chosen at first.
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setMinimumWidth(80);
    NAMED(Edit1, this);
    Edit1->setMinimumWidth(140);
    NAMED(dtpFromDate, this);
    NAMED(dtpToDate, this);
    NAMED(sbFind, QStringLiteral("查询"), this);
    sbFind->setAutoDefault(false);
    NAMED(cbFlag, QStringLiteral("包含已停用"), this);
    NAMED(SpeedButton2, this);
    SpeedButton2->setText(QStringLiteral("<<"));
    SpeedButton2->setToolTip(QStringLiteral("显示/隐藏列表"));
    filter->addWidget(new QLabel(QStringLiteral("查询类型："), this));
    filter->addWidget(ComboBox1);
    filter->addWidget(new QLabel(QStringLiteral("查询内容："), this));
    filter->addWidget(Edit1);
    filter->addWidget(new QLabel(QStringLiteral("注册日期：自"), this));
    filter->addWidget(dtpFromDate);
    filter->addWidget(new QLabel(QStringLiteral("至"), this));
    filter->addWidget(dtpToDate);
    filter->addWidget(sbFind);
    filter->addWidget(cbFlag);
    filter->addStretch(1);
    filter->addWidget(SpeedButton2);
    lay->addLayout(filter);

    // Side panel.
    NAMED(pList, this);
    auto *side = new QVBoxLayout(pList);
    side->setContentsMargins(4, 0, 0, 0);
    NAMED(vleList, 0, 2, pList);
    NAMED(cbbListType, pList);
    SetUpMemberSideList(vleList, cbbListType);
    NAMED(Button1, QStringLiteral("刷新列表"), pList);
    Button1->setAutoDefault(false);
    side->addWidget(vleList, 1);
    side->addWidget(cbbListType);
    side->addWidget(Button1);
    pList->setFixedWidth(170);

    // Members above, recharges below.
    QryMain = new Dataset(&dmData->ADOcnn, QStringLiteral("QryMain"), this);
    // Rows with F_flag set are hidden by default by a filter on the dataset. Ticking cbFlag turns
    // that filter off instead of querying again.
    QryMain->setFilter(QStringLiteral("F_flag = false"));
    QryMain->setFiltered(true);
    QryCZrec = new Dataset(&dmData->ADOcnn, QStringLiteral("QryCZrec"), this);
    QryCZrec->setSql(MemberStore::RechargeQueryText());
    // QryCZrec follows QryMain's current member through the F_ID link, so moving in the upper grid
    // changes the lower one.
    QryCZrec->setMaster(QryMain, QStringLiteral("F_ID"), QStringLiteral("F_ID"));

    NAMED(DBGridEh1, this);
    DBGridEh1->setReadOnly(true);
    DBGridEh1->setMultiSelect(true);
    DBGridEh1->setDataset(QryMain);
    BuildDefaultColumns(DBGridEh1, QStringLiteral("HYcltGL"));
    DBGridEh1->setLayoutName(QStringLiteral("hycltgl"));
    BlankOldDates(DBGridEh1);
    // Rows whose F_flag is true or non-zero show red text on the button colour. If the query has
    // no F_flag column, no row is coloured.
    DBGridEh1->setRowColorHook([this](int row, GridCellColors &c) {
        const int col = QryMain->fieldIndex(QStringLiteral("F_flag"));
        if (col < 0)
            return;
        const QVariant v = QryMain->valueAt(row, col);
        if (v.toBool() || v.toDouble() != 0) {
            c.text = Qt::red;
            c.background = palette().color(QPalette::Button);
        }
    });

    NAMED(DBGridEh2, this);
    DBGridEh2->setReadOnly(true);
    DBGridEh2->setDataset(QryCZrec);
    BuildDefaultColumns(DBGridEh2, QStringLiteral("HYcltGL1"));
    DBGridEh2->setLayoutName(QStringLiteral("hycltgl1"));
    NAMED(Button2, QStringLiteral("会员充值"), this);
    NAMED(Button3, QStringLiteral("会员补卡"), this);
    Button2->setAutoDefault(false);
    Button3->setAutoDefault(false);
    auto *lower = new QWidget(this);
    auto *lowerLay = new QHBoxLayout(lower);
    lowerLay->setContentsMargins(0, 0, 0, 0);
    lowerLay->addWidget(DBGridEh2, 1);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(Button2);
    buttons->addWidget(Button3);
    buttons->addStretch(1);
    lowerLay->addLayout(buttons);

    auto *split = new QSplitter(Qt::Vertical, this);
    split->addWidget(DBGridEh1);
    split->addWidget(lower);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->addWidget(split, 1);
    body->addWidget(pList);
    lay->addLayout(body, 1);

    NAMED(StatusBar1, this);
    StatusBar1->setSizeGripEnabled(false);
    // Four panels: panel 2 holds the record count set by RunQuery, and panel 3, right-aligned and
    // stretching, holds the vendor caption set on first show. Panels 0 and 1 are not written here.
    const int widths[4] = {120, 120, 140, 50};
    for (int i = 0; i < 4; ++i) {
        m_panels[i] = new QLabel(StatusBar1);
        m_panels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        m_panels[i]->setMinimumWidth(widths[i]);
        if (i == 3) {
            m_panels[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            StatusBar1->addPermanentWidget(m_panels[i], 1);
        } else {
            StatusBar1->addWidget(m_panels[i]);
        }
    }
    lay->addWidget(StatusBar1);

    ConnectGuarded(tbNew, &QToolButton::clicked, this, &TfrmHYcltGL::tbNewClick);
    ConnectGuarded(tbEdit, &QToolButton::clicked, this, &TfrmHYcltGL::tbEditClick);
    ConnectGuarded(tbDel, &QToolButton::clicked, this, &TfrmHYcltGL::tbDelClick);
    ConnectGuarded(tbFirst, &QToolButton::clicked, this, &TfrmHYcltGL::NavFirst);
    ConnectGuarded(tbPrior, &QToolButton::clicked, this, &TfrmHYcltGL::NavPrior);
    ConnectGuarded(tbNext, &QToolButton::clicked, this, &TfrmHYcltGL::NavNext);
    ConnectGuarded(tbLast, &QToolButton::clicked, this, &TfrmHYcltGL::NavLast);
    // Printing is skipped when there are no members, while designing the report is allowed on an
    // empty list.
    ConnectGuarded(tbPrint, &QToolButton::clicked, this, [this] {
        if (QryMain->active() && !QryMain->isEmpty())
            PrintReportFile(QStringLiteral("frHYcltGL.fr3"), QryMain, nullptr, {}, ReportRange::AllRows, this);
    });
    ConnectGuarded(tbset, &QToolButton::clicked, this, [this] {
        DesignReportFile(QStringLiteral("frHYcltGL.fr3"), QryMain, nullptr, ReportRange::AllRows, this);
    });
    ConnectGuarded(tbExport, &QToolButton::clicked, this,
                   [this] { ExportGridToExcel(DBGridEh1, QStringLiteral("洗衣店会员统计列表"), true); });
    connect(tbExit, &QToolButton::clicked, this, &QDialog::reject);
    // Double-clicking a row edits only while the edit button is enabled.
    ConnectGuarded(DBGridEh1, &QAbstractItemView::doubleClicked, this, [this] {
        if (tbEdit->isEnabled())
            tbEditClick();
    });

    // Filter changes re-query at once, but only after the first show has finished its setup. Until
    // then, setting the default dates in showEvent does not query.
    ConnectGuarded(Edit1, &QLineEdit::textChanged, this, [this] {
        if (m_shown)
            RunQuery();
    });
    ConnectGuarded(sbFind, &QPushButton::clicked, this, &TfrmHYcltGL::RunQuery);
    ConnectGuarded(dtpFromDate, &TDateTimePicker::changed, this, [this] {
        if (m_shown)
            RunQuery();
    });
    ConnectGuarded(dtpToDate, &TDateTimePicker::changed, this, [this] {
        if (m_shown)
            RunQuery();
    });
    // A new search type starts from an empty text (which queries when the text was not empty).
    ConnectGuarded(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { Edit1->clear(); });
    ConnectGuarded(cbFlag, &QCheckBox::toggled, this, [this](bool all) { QryMain->setFiltered(!all); });
    // Hides or shows the side panel; the arrows point the way the next click will move it.
    connect(SpeedButton2, &QToolButton::clicked, this, [this] {
        pList->setVisible(!pList->isVisible());
        SpeedButton2->setText(pList->isVisible() ? QStringLiteral("<<") : QStringLiteral(">>"));
    });
    ConnectGuarded(vleList, &QTableWidget::cellClicked, this, [this](int row, int) { sideListClicked(row); });
    ConnectGuarded(cbbListType, &QComboBox::activated, this, [this](int i) { BuildSideList(i); });
    ConnectGuarded(Button1, &QPushButton::clicked, this, [this] { BuildSideList(cbbListType->currentIndex()); });
    ConnectGuarded(Button2, &QPushButton::clicked, this, &TfrmHYcltGL::rechargeClick);
    ConnectGuarded(Button3, &QPushButton::clicked, this, &TfrmHYcltGL::cardClick);
    resize(1000, 640);
}

TfrmHYcltGL::~TfrmHYcltGL()
{
    // The filter is installed on the whole application, so it is removed here if hideEvent has not
    // already done so.
    if (m_filtering)
        qApp->removeEventFilter(this);
}

QToolButton *TfrmHYcltGL::addTool(const char *name, const QString &caption, int icon)
{
    auto *b = new QToolButton(ToolBar1);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    // The icon arrives as an int and is cast back to a QStyle::StandardPixmap.
    b->setIcon(style()->standardIcon(QStyle::StandardPixmap(icon)));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(true);
    ToolBar1->addWidget(b);
    return b;
}

void TfrmHYcltGL::showEvent(QShowEvent *e)
{
    // The key filter is installed on each show and removed on each hide, and m_filtering prevents
    // a second install.
    if (!m_filtering) {
        qApp->installEventFilter(this);
        m_filtering = true;
    }
    QDialog::showEvent(e);
    // Everything below runs only on the first show; later shows keep the clerk's filters and
    // layouts.
    if (m_shown)
        return;
    Guarded([this] {
        const QDateTime now = Clock::now();
        // Registration dates default to the first day of the current month at midnight, through
        // now.
        dtpFromDate->setDateTime(QDateTime(QDate(now.date().year(), now.date().month(), 1), QTime(0, 0)));
        dtpToDate->setDateTime(now);
        dtpFromDate->setChecked(true);
        dtpToDate->setChecked(true);
        LoadGridLayout(*dmData, DBGridEh1, QStringLiteral("HYcltGL"));
        LoadGridLayout(*dmData, DBGridEh2, QStringLiteral("HYcltGL1"));
        // The date-blanking hook is installed again once the saved layouts are loaded.
        BlankOldDates(DBGridEh1);
        for (const char *f : {"F_HYzhekou", "F_HYjifen", "F_XFprice", "F_YEprice"})
            if (DBGridColumn *c = DBGridEh1->column(QString::fromLatin1(f))) {
                c->setDisplayFormat(ListNumberFormat);
                c->setFooterDisplayFormat(ListNumberFormat);
            }
        // From here on, changes to the text or date filters re-run the query.
        m_shown = true;
        BuildSideList(0);
        ApplyMoneyFormats(DBGridEh1, 2);
        ApplyMoneyFormats(DBGridEh2, 2);
        m_panels[3]->setText(VendorCaption + QStringLiteral("  "));
    });
}

void TfrmHYcltGL::hideEvent(QHideEvent *e)
{
    if (m_filtering) {
        qApp->removeEventFilter(this);
        m_filtering = false;
    }
    QDialog::hideEvent(e);
}

QString TfrmHYcltGL::QueryText() const
{
    MemberListFilter f;
    f.fromDate = dtpFromDate->bound(QString());
    f.toDate = dtpToDate->bound(QString());
    f.searchType = ComboBox1->currentIndex();
    f.searchText = Edit1->text();
    f.listType = m_listType;
    // Side-list row 0 and no selection (-1) add no side value. From row 1 on, the text in column 1
    // narrows the query by the list type in m_listType.
    const int row = vleList->currentRow();
    if (row > 0 && vleList->item(row, 1))
        f.sideValue = vleList->item(row, 1)->text();
    return MemberStore::ListQueryText(f);
}

void TfrmHYcltGL::RunQuery()
{
    // QryCZrec is opened only on the first query that leaves QryMain active; after that its master
    // link keeps it following QryMain. The count shows 0 when the member query is not active.
    dmData->OpenQuery(QueryText(), QryMain);
    if (QryMain->active() && !QryCZrec->active())
        dmData->OpenQuery(QryCZrec->sql(), QryCZrec);
    m_panels[2]->setText(QStringLiteral("记录数：") + QString::number(QryMain->active() ? QryMain->recordCount() : 0));
}

void TfrmHYcltGL::BuildSideList(int listType)
{
    // Any list type other than 1 is taken as 0, and the combo is brought into line with it;
    // activated only fires on user choices, so this does not loop.
    m_listType = listType == 1 ? 1 : 0;
    if (cbbListType->currentIndex() != m_listType)
        cbbListType->setCurrentIndex(m_listType);
    // Old rows are dropped before refilling, and RunQuery is handed to FillMemberSideList as its
    // callback.
    vleList->setRowCount(0);
    FillMemberSideList(vleList, m_listType, MemberStore(*dmData).SideListValues(m_listType), [this] { RunQuery(); });
}

void TfrmHYcltGL::sideListClicked(int row)
{
    // Selects column 1 of the clicked row, the column QueryText reads, before re-querying.
    vleList->setCurrentCell(row, 1);
    RunQuery();
}

void TfrmHYcltGL::NavFirst()
{
    // NavFirst and NavLast always jump and set all four buttons. NavPrior and NavNext move one
    // row, and disable their own pair only when pressed with the cursor already at the start or
    // end.
    QryMain->first();
    tbFirst->setEnabled(false);
    tbPrior->setEnabled(false);
    tbNext->setEnabled(true);
    tbLast->setEnabled(true);
}

void TfrmHYcltGL::NavPrior()
{
    if (QryMain->bof()) {
        tbFirst->setEnabled(false);
        tbPrior->setEnabled(false);
    } else {
        QryMain->prior();
    }
    tbNext->setEnabled(true);
    tbLast->setEnabled(true);
}

void TfrmHYcltGL::NavNext()
{
    if (QryMain->eof()) {
        tbLast->setEnabled(false);
        tbNext->setEnabled(false);
    } else {
        QryMain->next();
    }
    tbFirst->setEnabled(true);
    tbPrior->setEnabled(true);
}

void TfrmHYcltGL::NavLast()
{
    QryMain->last();
    tbFirst->setEnabled(true);
    tbPrior->setEnabled(true);
    tbLast->setEnabled(false);
    tbNext->setEnabled(false);
}

void TfrmHYcltGL::reopenAt(int id)
{
    RunQuery();
    if (!QryMain->active() || QryMain->isEmpty())
        return;
    if (id == 0)
        QryMain->last();
    else if (id > 0)
        QryMain->locate(QStringLiteral("F_ID"), id);
}

void TfrmHYcltGL::reopenAtCode(const QString &code)
{
    RunQuery();
    if (QryMain->active())
        QryMain->locate(QStringLiteral("F_code"), code);
}

void TfrmHYcltGL::tbNewClick()
{
    // In new mode afterSave always gets newMode true, so each saved member, including each one of
    // a continuous add, reopens the list on its last row.
    TfrmHYcltEdit editor(this, 0, QryMain);
    editor.afterSave = [this](const MemberRecord &, bool newMode) { reopenAt(newMode ? 0 : -1); };
    DispFormPos(&editor, 1);
    editor.Execute(true);
}

void TfrmHYcltGL::tbEditClick()
{
    if (!QryMain->active() || QryMain->isEmpty()) {
        ShowMess(QStringLiteral("此表为空，没有记录需要修改！"), MessError);
        return;
    }
    TfrmHYcltEdit editor(this, 0, QryMain);
    // After an edit the list reopens on the saved member's id.
    editor.afterSave = [this](const MemberRecord &rec, bool) { reopenAt(rec.id); };
    DispFormPos(&editor, 1);
    editor.Execute(false);
    // Another counter changed the member: the list shows what is stored now, on the member the
    // editor showed last (its navigator moves the list).
    if (editor.HadConflict())
        reopenAt(int(QryMain->asInteger(QStringLiteral("F_ID"))));
}

void TfrmHYcltGL::tbDelClick()
{
    if (!QryMain->active() || QryMain->isEmpty())
        return;
    const QString code = QryMain->asString(QStringLiteral("F_code"));
    // The member IsWalkIn accepts cannot be deleted.
    if (MemberStore::IsWalkIn(code)) {
        ShowMess(QStringLiteral("散客为系统默认会员，不能删除！"), MessInfo);
        return;
    }
    // A reply of 2 to the question leaves the member in place.
    if (ShowMess(QStringLiteral("删除当前会员 \"") + code + QStringLiteral("\"，会删除当前会员\n") +
                     QStringLiteral("的所有相关资料，真的要删除当前会员吗？"),
                 MessSystemQuestion) == 2)
        return;
    // The delete gets the current row's id and code. Any outcome other than Deleted shows the
    // store's failure text: as a warning when it is ChangedByOtherText, and as an error otherwise.
    if (MemberStore(*dmData).Delete({QryMain->asInteger(QStringLiteral("F_ID")), code}) !=
        MemberStore::DeleteOutcome::Deleted) {
        const QString text = SaveFailureText();
        ShowMess(text, text == ChangedByOtherText ? MessWarning : MessError);
        // The list shows what another counter left.
        RunQuery();
        return;
    }
    ShowMess(QStringLiteral("删除会员资料成功！"), MessInfo);
    RunQuery();
}

void TfrmHYcltGL::rechargeClick()
{
    {
        // The dialog lives in its own block, so it is destroyed before the log line. The log is
        // written whether or not a recharge was saved.
        TfrmHYczEdit dialog(this, true, QryMain);
        // The member id is taken before the dialog runs. With no member it is -1, and the reopen
        // leaves the cursor where the query puts it.
        const int member =
            QryMain->active() && !QryMain->isEmpty() ? int(QryMain->asInteger(QStringLiteral("F_ID"))) : -1;
        dialog.afterSave = [this, member] {
            // The member's row shows the new balance at once.
            reopenAt(member);
            // The recharge list is reopened with its own query and moved to its last row.
            dmData->OpenQuery(QryCZrec->sql(), QryCZrec);
            QryCZrec->last();
        };
        DispFormPos(&dialog, 1);
        dialog.Execute();
    }
    dmData->WriteLog(QStringLiteral("会员充值！"));
}

void TfrmHYcltGL::cardClick()
{
    {
        TfrmHYbkEdit dialog(this, QryMain);
        // The card dialog changes the member's code, so the list finds the member by the new code,
        // not the old one.
        dialog.afterSave = [this](const QString &newCode) { reopenAtCode(newCode); };
        DispFormPos(&dialog, 1);
        dialog.Execute();
    }
    dmData->WriteLog(QStringLiteral("会员补卡！"));
}

bool TfrmHYcltGL::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses aimed at widgets of this window are handled. A modal editor opened from
    // here is a child but is its own window, so its keys pass through untouched.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto *w = static_cast<QWidget *>(watched);
        if ((w == this || isAncestorOf(w)) && w->window() == this && handleKey(static_cast<QKeyEvent *>(event)))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool TfrmHYcltGL::handleKey(QKeyEvent *e)
{
    // A shortcut counts as handled even when its button is disabled, so the key does nothing else.
    auto press = [](QToolButton *b) {
        if (b->isEnabled())
            b->click();
        return true;
    };
    // Ctrl+A adds and Ctrl+E edits. Other Ctrl combinations, and every Alt combination, are left
    // to the focused widget.
    if (e->modifiers() & Qt::ControlModifier) {
        if (e->key() == Qt::Key_A)
            return press(tbNew);
        if (e->key() == Qt::Key_E)
            return press(tbEdit);
        return false;
    }
    if (e->modifiers() & Qt::AltModifier)
        return false;
    // Delete, Home and End keep their meaning inside a box the clerk types in.
    QWidget *f = QApplication::focusWidget();
    const bool typing = qobject_cast<QLineEdit *>(f) || qobject_cast<QAbstractSpinBox *>(f) ||
                        (qobject_cast<QComboBox *>(f) && static_cast<QComboBox *>(f)->isEditable());
    switch (e->key()) {
    // Escape closes the window through the exit button.
    case Qt::Key_Escape: tbExit->click(); return true;
    case Qt::Key_Delete: return typing ? false : press(tbDel);
    case Qt::Key_Home: return typing ? false : press(tbFirst);
    case Qt::Key_End: return typing ? false : press(tbLast);
    // Page Up and Page Down step the list even while the clerk is typing in a box.
    case Qt::Key_PageUp: return press(tbPrior);
    case Qt::Key_PageDown: return press(tbNext);
    // Return moves focus to the next widget, except in a plain-text editor or on a button, which
    // keep the key for themselves.
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (qobject_cast<QPlainTextEdit *>(f) || qobject_cast<QAbstractButton *>(f))
            return false;
        focusNextChild();
        return true;
    default: return false;
    }
}
