/*
 * Shows the operator list: a read-only grid on QryOper lists the names, with the current row's
 * memo and own-customers flag next to it. OpenList reopens the query through OperatorStore,
 * honouring the show-disabled box, can move to a given name, and refreshes the side panel. Add and
 * edit open TFrmLimitGl modally; every save in the editor reopens the list on the saved name, and
 * a conflict reopens it again after the editor closes. Delete refuses the super user, asks for
 * confirmation, and passes the current row as read to OperatorStore::Delete, whose outcome decides
 * the message and the reload.
 */
#include "ufrmOperGl.h"
#include "DBGridEh.h"
#include "DataDm.h"
#include "Dataset.h"
#include "EventGuard.h"
#include "Modal.h"
#include "OperatorStore.h"
#include "SupportLib.h"
#include "uFrmLimitGl.h"
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmOperGl::TfrmOperGl(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmOperGl"));
    setWindowTitle(QStringLiteral("操作员权限管理"));

    QryOper = new Dataset(&dmData->ADOcnn, QStringLiteral("QryOper"), this);
    DBGridEh1 = new DBGridEh(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataset(QryOper);
    DBGridEh1->addColumn(QStringLiteral("F_Name"), QStringLiteral("操作员"), 160);
    DBGridEh1->setReadOnly(true);
    DBGridEh1->setFooterRowCount(0);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);

    memMem = new QPlainTextEdit(this);
    memMem->setObjectName(QStringLiteral("memMem"));
    memMem->setReadOnly(true);
    cbxtFlag = new QCheckBox(QStringLiteral("只看到自己的客户"), this);
    cbxtFlag->setObjectName(QStringLiteral("cbxtFlag"));
    // Shown only: the editor changes it.
    cbxtFlag->setAttribute(Qt::WA_TransparentForMouseEvents);
    // With no focus the keyboard cannot toggle it either, so the box only shows the current row.
    cbxtFlag->setFocusPolicy(Qt::NoFocus);
    cbShowFlag = new QCheckBox(QStringLiteral("显示禁用操作员"), this);
    cbShowFlag->setObjectName(QStringLiteral("cbShowFlag"));

    auto makeButton = [this](const QString &text, const char *name) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    btnAdd = makeButton(QStringLiteral("新增"), "btnAdd");
    btnEdit = makeButton(QStringLiteral("修改"), "btnEdit");
    btnDelete = makeButton(QStringLiteral("删除"), "btnDelete");
    btnClose = makeButton(QStringLiteral("关闭"), "btnClose");

    auto *right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("其他描述"), this));
    right->addWidget(memMem);
    right->addWidget(cbxtFlag);
    right->addWidget(cbShowFlag);
    auto *top = new QHBoxLayout;
    top->addWidget(DBGridEh1, 1);
    top->addLayout(right, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {btnAdd, btnEdit, btnDelete, btnClose})
        buttons->addWidget(b);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addLayout(buttons);
    resize(520, 360);

    ConnectGuarded(QryOper, &Dataset::currentChanged, this, &TfrmOperGl::showCurrent);
    // Ticking or clearing the box reopens the list with or without disabled operators.
    ConnectGuarded(cbShowFlag, &QCheckBox::toggled, this, [this] { OpenList(); });
    ConnectGuarded(btnAdd, &QPushButton::clicked, this, [this] { openEditor(0); });
    ConnectGuarded(btnEdit, &QPushButton::clicked, this, &TfrmOperGl::btnEditClick);
    // A double-click takes the same path as "修改", including the empty-list and super-user checks.
    ConnectGuarded(DBGridEh1, &QAbstractItemView::doubleClicked, this, &TfrmOperGl::btnEditClick);
    ConnectGuarded(btnDelete, &QPushButton::clicked, this, &TfrmOperGl::btnDeleteClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    OpenList();
}

void TfrmOperGl::OpenList(const QString &moveTo)
{
    try {
        // If opening fails the message is shown and the query may be inactive; the later steps
        // check active() before they read a row.
        OperatorStore(*dmData).OpenOperatorList(*QryOper, cbShowFlag->isChecked());
    } catch (const DbError &) {
        ShowMess(DmText::OpenFailed, MessError);
    }
    // If the name is empty or not found, the cursor stays wherever the reopened query put it.
    if (!moveTo.isEmpty() && QryOper->active())
        QryOper->locate(QStringLiteral("F_Name"), moveTo);
    showCurrent();
}

void TfrmOperGl::showCurrent()
{
    // An inactive or empty query clears the memo and the flag.
    const bool row = QryOper->active() && !QryOper->isEmpty();
    memMem->setPlainText(row ? QryOper->asString(QStringLiteral("F_Mem")) : QString());
    cbxtFlag->setChecked(row && QryOper->asBoolean(QStringLiteral("F_xtFlag")));
}

void TfrmOperGl::openEditor(int id)
{
    TFrmLimitGl editor(id, this);
    // The connection ends with the editor, which lives on the stack only for this call.
    connect(&editor, &TFrmLimitGl::saved, this, [this](const QString &name) { OpenList(name); });
    ExecModal(&editor);
    // Another counter changed the operator: the list shows what is stored now.
    if (editor.HadConflict())
        OpenList(QryOper->active() && !QryOper->isEmpty() ? QryOper->asString(QStringLiteral("F_Name")) : QString());
}

void TfrmOperGl::btnEditClick()
{
    if (!QryOper->active() || QryOper->isEmpty()) {
        ShowMess(QStringLiteral("此表为空，没有记录需要修改！"), MessError);
        return;
    }
    if (OperatorStore::IsSuperUser(QryOper->asString(QStringLiteral("F_Name")))) {
        ShowMess(QStringLiteral("此用户为系统默认用户，不能修改和编辑！"), MessError);
        return;
    }
    // F_ID is what Load expects; super users never get this far.
    openEditor(int(QryOper->asInteger(QStringLiteral("F_ID"))));
}

void TfrmOperGl::btnDeleteClick()
{
    if (!QryOper->active() || QryOper->isEmpty())
        return;
    const QString name = QryOper->asString(QStringLiteral("F_Name"));
    if (OperatorStore::IsSuperUser(name)) {
        ShowMess(QStringLiteral("此用户为系统默认用户，不能删除！"), MessError);
        return;
    }
    // Any answer other than 1 cancels the delete.
    if (ShowMess(QStringLiteral("真的要删除当前操作员 \"") + name + QStringLiteral("\" 吗？"), MessQuestion) != 1)
        return;
    // RecordOf takes the row as the list read it, without its permissions, so a change made
    // elsewhere since then comes back as Changed.
    switch (OperatorStore(*dmData).Delete(OperatorStore::RecordOf(*QryOper))) {
    case OperatorStore::DeleteOutcome::Deleted: OpenList(); return;
    case OperatorStore::DeleteOutcome::Changed:
        // Nothing was deleted; the list shows the operator as it is now, or without it.
        ShowMess(ChangedByOtherText, MessWarning);
        // Reopening on the old name moves to the operator if it still exists.
        OpenList(name);
        return;
    case OperatorStore::DeleteOutcome::Failed: {
        // The delete message is shown alone when the cause is only the generic save text;
        // otherwise the cause follows it on a new line.
        const QString cause = SaveFailureText();
        ShowMess(cause == DmText::SaveFailed ? DmText::DeleteFailed : DmText::DeleteFailed + QLatin1Char('\n') + cause,
                 MessError);
        return;
    }
    }
}
