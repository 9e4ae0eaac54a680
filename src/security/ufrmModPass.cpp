/*
 * Lets the current operator change his own password. The operator name is read from CurOperName
 * once, when the dialog is built. "确定(&O)" hands the old, new and confirmation entries to
 * OperatorStore::ChangePassword and shows a message for every outcome except NoOperator. It then
 * closes the dialog, whatever the outcome was.
 */
#include "ufrmModPass.h"
#include "DataDm.h"
#include "OperatorStore.h"
#include "PubUnit.h"
#include "SupportLib.h"
#include "WidgetSupport.h"
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmModPass::TfrmModPass(QWidget *parent) : TCounterDialog(parent)
{
    setObjectName(QStringLiteral("frmModPass"));
    setWindowTitle(QStringLiteral("更改密码"));

    // The label keeps the name as it was at construction and does not follow later operator
    // changes.
    lblOperName = new QLabel(QStringLiteral("当前操作员：") + CurOperName + QStringLiteral(" "), this);
    lblOperName->setObjectName(QStringLiteral("lblOperName"));
    auto makeEdit = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        SetPasswordEcho(e);
        return e;
    };
    edtOldPass = makeEdit("edtOldPass");
    edtNewPass = makeEdit("edtNewPass");
    edtCheckPass = makeEdit("edtCheckPass");
    btnOK = new QPushButton(QStringLiteral("确定(&O)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Enter in a password field does not press either button.
    btnOK->setAutoDefault(false);
    btnCancel->setAutoDefault(false);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("旧密码："), edtOldPass);
    form->addRow(QStringLiteral("新密码："), edtNewPass);
    form->addRow(QStringLiteral("校验码："), edtCheckPass);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(lblOperName);
    lay->addLayout(form);
    lay->addLayout(buttons);

    OnClick(btnOK, &TfrmModPass::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmModPass::btnOKClick()
{
    switch (OperatorStore(*dmData).ChangePassword(edtOldPass->text(), edtNewPass->text(), edtCheckPass->text())) {
    // No current operator: no message is shown, and the dialog still closes below.
    case OperatorStore::PasswordOutcome::NoOperator: break;
    case OperatorStore::PasswordOutcome::OldWrong:
        ShowMess(QStringLiteral("旧口令输入错误，不能更改！"), MessWarning);
        break;
    case OperatorStore::PasswordOutcome::NewMismatch:
        ShowMess(QStringLiteral("新口令错误，不能更改！"), MessInfo);
        edtNewPass->clear();
        edtCheckPass->clear();
        break;
    case OperatorStore::PasswordOutcome::Changed: ShowMess(QStringLiteral("更改口令成功！"), MessInfo); break;
    // Failed is the outcome for which the store itself reports the failure instead of throwing.
    case OperatorStore::PasswordOutcome::Failed: ShowMess(DmText::OperFailed, MessError); break;
    }
    // The dialog closes after "确定(&O)" whatever happened.
    accept();
}
