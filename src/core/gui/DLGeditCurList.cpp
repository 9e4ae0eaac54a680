/*
 * Builds the batch-edit value dialog, with a prompt, one line edit and 确定/取消 buttons, and offers
 * AskValue, which runs it modally and returns what was typed.
 */
#include "DLGeditCurList.h"
#include "Modal.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TDLGeditCurList::TDLGeditCurList(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DLGeditCurList"));
    setWindowTitle(QStringLiteral("批量修改当前列"));

    edtCurValue = new QLineEdit(this);
    edtCurValue->setObjectName(QStringLiteral("edtCurValue"));
    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    // As the default button it is pressed by Enter in the line edit, so typing a value and
    // pressing Enter accepts.
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(new QLabel(QStringLiteral("请输入要填写的字段值："), this));
    lay->addWidget(edtCurValue);
    lay->addLayout(buttons);

    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString TDLGeditCurList::AskValue(QWidget *parent)
{
    TDLGeditCurList dlg(parent);
    // Any result other than Accepted, closing the window included, gives an empty string, the same
    // as accepting an empty box.
    if (ExecModal(&dlg) != QDialog::Accepted)
        return QString();
    return dlg.edtCurValue->text();
}
