/*
 * Lists member card levels with their discount rates and point ranges, and lets the clerk add,
 * edit or delete them. The TfrmHYzhekouSet screen owns the QryZheKou dataset. TDLGaddSet2 reads
 * its current row in edit mode, saves through LevelStore, and on success calls back into OpenList
 * to reopen at the saved code. Changed outcomes from save or delete mean the stored level differs
 * from what was read. The screen reopens the list after a delete, or after an edit dialog that met
 * a conflict. The saved grid layout is loaded on the first show, before the first query.
 */
#include "ufrmHYzhekouSet.h"
#include "DBGridEh.h"
#include "DataDm.h"
#include "EventGuard.h"
#include "GridDefaultsGui.h"
#include "GridOps.h"
#include "MemberStore.h"
#include "Modal.h"
#include "SupportLib.h"
#include "WidgetSupport.h"
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

TfrmHYzhekouSet::TfrmHYzhekouSet(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmHYzhekouSet"));
    setWindowTitle(QStringLiteral("会员折扣设置"));
    // Removes the title bar's context-help button.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto *band = new QFrame(this);
    band->setObjectName(QStringLiteral("pTitle"));
    band->setAutoFillBackground(true);
    QPalette bp = band->palette();
    bp.setColor(QPalette::Window, QColor(0xE8, 0xF0, 0xFA));
    band->setPalette(bp);
    auto *bandLay = new QHBoxLayout(band);
    NAMED(lblTitle, QStringLiteral("会员等级折扣设置"), band);
    QFont f = lblTitle->font();
    f.setPointSizeF(f.pointSizeF() * 1.4);
    f.setBold(true);
    lblTitle->setFont(f);
    bandLay->addWidget(lblTitle);
    bandLay->addStretch(1);
    // b is taken by reference so that the member pointer passed in is the one assigned.
    auto tool = [this, band, bandLay](QToolButton *&b, const char *name, const QString &text,
                                      QStyle::StandardPixmap icon) {
        // The buttons are parented to the band and added to its layout after the stretch, so they
        // sit at its right end.
        b = MakeNamed<QToolButton>(name, band);
        b->setText(text);
        b->setIcon(style()->standardIcon(icon));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setAutoRaise(true);
        bandLay->addWidget(b);
    };
    tool(sbAdd, "sbAdd", QStringLiteral("新增"), QStyle::SP_FileDialogNewFolder);
    tool(sbEdit, "sbEdit", QStringLiteral("修改"), QStyle::SP_FileDialogDetailedView);
    tool(sbDel, "sbDel", QStringLiteral("删除"), QStyle::SP_TrashIcon);

    QryZheKou = new Dataset(&dmData->ADOcnn, QStringLiteral("QryZheKou"), this);
    NAMED(DBGridEh1, this);
    DBGridEh1->setReadOnly(true);
    DBGridEh1->setFooterRowCount(0);
    DBGridEh1->setDataset(QryZheKou);
    // Columns are built from the defaults under the same name that setLayoutName gives the grid
    // and that showEvent loads.
    BuildDefaultColumns(DBGridEh1, QStringLiteral("HYzhekouSET"));
    DBGridEh1->setLayoutName(QStringLiteral("HYzhekouSET"));

    NAMED(StatusBar1, this);
    StatusBar1->setSizeGripEnabled(false);
    // Three panels, and only the third stretches across the rest of the bar.
    for (int i = 0; i < 3; ++i) {
        auto *l = new QLabel(StatusBar1);
        l->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        l->setMinimumWidth(100);
        StatusBar1->addWidget(l, i == 2 ? 1 : 0);
    }

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(band);
    lay->addWidget(DBGridEh1, 1);
    lay->addWidget(StatusBar1);

    ConnectGuarded(sbAdd, &QToolButton::clicked, this, &TfrmHYzhekouSet::sbAddClick);
    ConnectGuarded(sbEdit, &QToolButton::clicked, this, &TfrmHYzhekouSet::sbEditClick);
    ConnectGuarded(sbDel, &QToolButton::clicked, this, &TfrmHYzhekouSet::sbDelClick);
    // A double-click runs the edit button's click, so it gets the same checks as sbEditClick.
    ConnectGuarded(DBGridEh1, &QAbstractItemView::doubleClicked, this, [this] { sbEdit->click(); });
    setMinimumSize(600, 400);
}

void TfrmHYzhekouSet::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Later shows skip this, so reshowing the dialog neither reloads the layout nor requeries.
    if (m_shown)
        return;
    m_shown = true;
    // The saved layout is the one the shop chose with "保存当前设置".
    LoadGridLayout(*dmData, DBGridEh1, QStringLiteral("HYzhekouSET"));
    OpenList();
}

void TfrmHYzhekouSet::OpenList(const QString &moveTo)
{
    dmData->OpenQuery(LevelStore::ListQueryText(), QryZheKou);
    // An empty moveTo, or a query that did not open, leaves the row wherever OpenQuery put it.
    if (!moveTo.isEmpty() && QryZheKou->active())
        QryZheKou->locate(QStringLiteral("F_code"), moveTo);
}

void TfrmHYzhekouSet::sbAddClick()
{
    // Mode 1 is add. Nothing is reopened here, because a successful save reopens the list from
    // inside the dialog.
    TDLGaddSet2 dlg(this, 1);
    ExecModal(&dlg);
}

void TfrmHYzhekouSet::sbEditClick()
{
    if (!QryZheKou->active() || QryZheKou->isEmpty())
        return;
    // The no-card level is judged by its F_code alone and cannot be edited or deleted.
    if (LevelStore::IsNoCardLevel(QryZheKou->asString(QStringLiteral("F_code")))) {
        ShowMess(QStringLiteral("无卡用户等级为系统默认，不能修改！"), MessInfo);
        return;
    }
    TDLGaddSet2 dlg(this, 2);
    // The code is read before the dialog runs, so a reopen after a conflict returns to the level
    // that was being edited.
    const QString code = QryZheKou->asString(QStringLiteral("F_code"));
    ExecModal(&dlg);
    // Another counter changed the level: the list shows what is stored now.
    if (dlg.HadConflict())
        OpenList(code);
}

void TfrmHYzhekouSet::sbDelClick()
{
    if (!QryZheKou->active() || QryZheKou->isEmpty())
        return;
    if (LevelStore::IsNoCardLevel(QryZheKou->asString(QStringLiteral("F_code")))) {
        ShowMess(QStringLiteral("无卡用户等级为系统默认，不能删除！"), MessInfo);
        return;
    }
    // A reply of 2 keeps the level and changes nothing.
    if (ShowMess(QStringLiteral("真的要删除当前会员卡等级 ") + QryZheKou->asString(QStringLiteral("F_name")) +
                     QStringLiteral("吗？"),
                 MessQuestion) == 2)
        return;
    // The row number is taken before the delete so the cursor can return near it after the reopen.
    const int row = QryZheKou->recNo();
    switch (LevelStore(*dmData).Delete(LevelStore::RecordOf(*QryZheKou))) {
    case LevelStore::DeleteOutcome::Deleted: break;
    case LevelStore::DeleteOutcome::Changed:
        // Nothing was deleted; the list shows the level as it is now, or without it.
        ShowMess(ChangedByOtherText, MessWarning);
        break;
    // A failed delete returns without reopening, so the list stays as it was.
    case LevelStore::DeleteOutcome::Failed: ShowMess(DmText::DeleteFailed, MessError); return;
    }
    OpenList();
    if (QryZheKou->active() && !QryZheKou->isEmpty())
        QryZheKou->setRecNo(std::min(row, QryZheKou->recordCount() - 1));
}

TDLGaddSet2::TDLGaddSet2(TfrmHYzhekouSet *screen, int mode) : TCounterDialog(screen), m_screen(screen), m_mode(mode)
{
    setObjectName(QStringLiteral("DLGaddSet2"));
    setWindowTitle(mode == 1 ? QStringLiteral("会员等级设置 - 新增") : QStringLiteral("会员等级设置 - 修改"));
    NAMED(edtCode, this);
    NAMED(edtName, this);
    auto number = [this](QDoubleSpinBox *b) {
        b->setRange(-1e9, 1e9);
        b->setDecimals(2);
        b->setButtonSymbols(QAbstractSpinBox::NoButtons);
        b->setAlignment(Qt::AlignRight);
    };
    NAMED(rceRate, this);
    NAMED(rceBegin, this);
    NAMED(rceEnd, this);
    for (QDoubleSpinBox *b : {rceRate, rceBegin, rceEnd})
        number(b);
    NAMED(Button1, QStringLiteral("确定"), this);
    NAMED(Button2, QStringLiteral("取消"), this);
    Button1->setAutoDefault(false);
    Button2->setAutoDefault(false);

    auto *g = new QGridLayout;
    g->addWidget(new QLabel(QStringLiteral("编    号："), this), 0, 0);
    g->addWidget(edtCode, 0, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("级    别："), this), 1, 0);
    g->addWidget(edtName, 1, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("折 扣 率："), this), 2, 0);
    g->addWidget(rceRate, 2, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("积分区间："), this), 3, 0);
    g->addWidget(rceBegin, 3, 1);
    g->addWidget(new QLabel(QStringLiteral("至"), this), 3, 2);
    g->addWidget(rceEnd, 3, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(g);
    lay->addLayout(buttons);

    // Only edit mode on a current row fills the boxes. Otherwise m_shown stays default, and an
    // edit dialog then refuses to save.
    if (mode == 2 && screen->QryZheKou->active() && !screen->QryZheKou->isEmpty()) {
        m_shown = LevelStore::RecordOf(*screen->QryZheKou);
        edtCode->setText(m_shown.code);
        edtName->setText(m_shown.name);
        rceRate->setValue(m_shown.rate);
        rceBegin->setValue(m_shown.begin);
        rceEnd->setValue(m_shown.end);
    }
    OnClick(Button1, &TDLGaddSet2::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    resize(320, 180);
}

void TDLGaddSet2::Button1Click()
{
    LevelRecord rec;
    if (m_mode == 2) {
        // An edit without a record read from the list does nothing on OK.
        if (m_shown.id <= 0)
            return;
        rec.id = m_shown.id;
        // The id and the asRead values come from the row read when the dialog opened; an added
        // level carries neither.
        rec.asRead = m_shown.asRead;
    }
    rec.code = edtCode->text();
    rec.name = edtName->text();
    rec.rate = rceRate->value();
    rec.begin = rceBegin->value();
    rec.end = rceEnd->value();
    // Each refusal shows its message and puts the focus on the offending box, leaving the dialog
    // open.
    auto refuse = [](const QString &text, QWidget *focus) {
        ShowMess(text, MessInfo);
        focus->setFocus();
    };
    switch (LevelStore(*dmData).Save(rec)) {
    case LevelStore::SaveOutcome::EmptyCode: refuse(QStringLiteral("编号不能为空！"), edtCode); return;
    case LevelStore::SaveOutcome::EmptyName: refuse(QStringLiteral("名称不能为空！"), edtName); return;
    case LevelStore::SaveOutcome::BadRate: refuse(QStringLiteral("折扣率不能为0！"), rceRate); return;
    case LevelStore::SaveOutcome::BadInterval: refuse(QStringLiteral("区间下限必须大于区间上限！"), rceBegin); return;
    case LevelStore::SaveOutcome::DuplicateCode: refuse(QStringLiteral("等级编号重复，请重新输入！"), edtCode); return;
    case LevelStore::SaveOutcome::Changed:
        // The boxes keep what was typed.
        m_conflict = true;
        ShowMess(ChangedByOtherText, MessWarning);
        return;
    case LevelStore::SaveOutcome::Failed: ShowMess(SaveFailureText(), MessError); return;
    case LevelStore::SaveOutcome::Saved: break;
    }
    // The list reopens on the trimmed code, so the added or edited level becomes the current row
    // before the dialog closes.
    m_screen->OpenList(rec.code.trimmed());
    accept();
}
