/*
 * Asks for a single name in a modal dialog and hands back the typed text. Ask builds the dialog on
 * the stack, runs it through ExecModal and copies the box only when it was accepted. btnOKClick
 * refuses a blank name and otherwise accepts.
 */
#include "uDLGaddText.h"
#include "Modal.h"
#include "SupportLib.h"
#include "WidgetSupport.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TDLGaddText::TDLGaddText(QWidget *parent)
    : TCounterDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("DLGaddText"));
    setWindowTitle(QStringLiteral("请输入要增加的标题名称"));
    NAMED(edtName, this);
    NAMED(btnOK, QStringLiteral("确定"), this);
    NAMED(btnClose, QStringLiteral("关闭"), this);
    btnOK->setAutoDefault(false);
    btnClose->setAutoDefault(false);
    edtName->setMinimumWidth(220);

    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("名    称："), this));
    row->addWidget(edtName, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnClose);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(row);
    lay->addLayout(buttons);

    OnClick(btnOK, &TDLGaddText::btnOKClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TDLGaddText::btnOKClick()
{
    // Whitespace alone counts as empty here, yet Ask returns the text untrimmed: " A " comes back
    // with both spaces.
    if (edtName->text().trimmed().isEmpty()) {
        ShowMess(QStringLiteral("名称不能为空！"), MessInfo);
        edtName->setFocus();
        return;
    }
    accept();
}

bool TDLGaddText::Ask(QString &text, QWidget *parent)
{
    TDLGaddText dlg(parent);
    if (ExecModal(&dlg) != QDialog::Accepted)
        return false;
    // The box is read while dlg is still alive; the dialog is destroyed when Ask returns.
    text = dlg.edtName->text();
    return true;
}
