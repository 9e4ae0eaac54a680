/*
 * Replaces one member's card. The read-only group shows the member list's current row. The clerk
 * types a new card code and a password twice, and OK hands these, with the shown code, to
 * MemberStore::ReplaceCard. Each refusal the store reports becomes a message, and most of them put
 * focus back in the box to correct. Only the saved outcome runs afterSave with the new code and
 * closes the dialog. Ctrl+S works as OK and Escape as Cancel, so keyboard and mouse take the same
 * path.
 */
#include "ufrmHYbkEdit.h"
#include "DataDm.h"
#include "MemberBoxes.h"
#include "MemberStore.h"
#include "Modal.h"
#include "SupportLib.h"
#include "WidgetSupport.h"
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmHYbkEdit::TfrmHYbkEdit(QWidget *parent, Dataset *list) : TCounterDialog(parent), m_list(list)
{
    setObjectName(QStringLiteral("frmHYbkEdit"));
    setWindowTitle(QStringLiteral("会员补卡"));

    NAMED(GroupBox1, QStringLiteral("会员信息"), this);
    NAMED(edtCode, GroupBox1);
    NAMED(edtName, GroupBox1);
    NAMED(edtPhone, GroupBox1);
    NAMED(ceXFprice, GroupBox1);
    NAMED(ceYEprice, GroupBox1);
    NAMED(rceXFnum, GroupBox1);
    // The six member boxes only show figures. The save reads just the code from edtCode, as
    // Execute filled it.
    for (QLineEdit *b : {edtCode, edtName, edtPhone, ceXFprice, ceYEprice, rceXFnum})
        MakeDisplayBox(b);
    for (QLineEdit *b : {ceXFprice, ceYEprice, rceXFnum})
        b->setAlignment(Qt::AlignRight);
    auto *g = new QGridLayout(GroupBox1);
    g->addWidget(new QLabel(QStringLiteral("会员卡号："), GroupBox1), 0, 0);
    g->addWidget(edtCode, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("姓    名："), GroupBox1), 0, 2);
    g->addWidget(edtName, 0, 3);
    g->addWidget(new QLabel(QStringLiteral("电    话："), GroupBox1), 1, 0);
    g->addWidget(edtPhone, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("消费金额："), GroupBox1), 1, 2);
    g->addWidget(ceXFprice, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("消费次数："), GroupBox1), 2, 0);
    g->addWidget(rceXFnum, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("卡上余额："), GroupBox1), 2, 2);
    g->addWidget(ceYEprice, 2, 3);

    NAMED(edtNewCode, this);
    NAMED(edtOLDpass, this);
    NAMED(edtHYpass, this);
    NAMED(edtHYpass1, this);
    // The old password and both new ones echo as masks.
    for (QLineEdit *p : {edtOLDpass, edtHYpass, edtHYpass1})
        SetPasswordEcho(p);
    auto *form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("新卡卡号："), this), 0, 0);
    form->addWidget(edtNewCode, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("旧卡密码："), this), 0, 2);
    form->addWidget(edtOLDpass, 0, 3);
    form->addWidget(new QLabel(QStringLiteral("新卡密码："), this), 1, 0);
    form->addWidget(edtHYpass, 1, 1);
    form->addWidget(new QLabel(QStringLiteral("确认密码："), this), 1, 2);
    form->addWidget(edtHYpass1, 1, 3);

    NAMED(Button1, QStringLiteral("确定"), this);
    NAMED(Button2, QStringLiteral("取消"), this);
    // Without auto-default, neither button is pressed by Return just because it holds focus;
    // saving goes through a click or Ctrl+S.
    Button1->setAutoDefault(false);
    Button2->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(GroupBox1);
    lay->addLayout(form);
    lay->addLayout(buttons);

    setTabOrder(edtNewCode, edtOLDpass);
    setTabOrder(edtOLDpass, edtHYpass);
    setTabOrder(edtHYpass, edtHYpass1);
    setTabOrder(edtHYpass1, Button1);
    OnClick(Button1, &TfrmHYbkEdit::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    resize(480, 260);
}

int TfrmHYbkEdit::Execute()
{
    // With no list an empty MemberFigures is shown, so the code box stays empty and the save
    // receives an empty member code.
    const MemberFigures m = m_list ? MemberStore::FiguresOf(*m_list) : MemberFigures{};
    edtCode->setText(m.code);
    edtName->setText(m.name);
    edtPhone->setText(m.phone);
    ceXFprice->setText(MemberMoneyText(m.consumption));
    rceXFnum->setText(QString::number(m.consumptions));
    ceYEprice->setText(MemberMoneyText(m.balance));
    // The entry boxes are cleared on every run, so a reused dialog never carries a previous card
    // number or password.
    for (QLineEdit *e : {edtNewCode, edtOLDpass, edtHYpass, edtHYpass1})
        e->clear();
    edtNewCode->setFocus();
    return ExecModal(this);
}

void TfrmHYbkEdit::Button1Click()
{
    // Only the new code is trimmed: " A001 " is saved and passed to afterSave as "A001", while the
    // passwords go to the store exactly as typed.
    const QString newCode = edtNewCode->text().trimmed();
    switch (MemberStore(*dmData).ReplaceCard(edtCode->text(), newCode, edtHYpass->text(), edtHYpass1->text())) {
    case MemberStore::CardOutcome::NoMember: ShowMess(QStringLiteral("请先选择会员！"), MessInfo); return;
    case MemberStore::CardOutcome::WalkIn: ShowMess(QStringLiteral("散客为系统默认会员，不能补卡！"), MessInfo); return;
    case MemberStore::CardOutcome::EmptyCode:
        ShowMess(QStringLiteral("当前会员新卡号不能为空！"), MessInfo);
        edtNewCode->setFocus();
        return;
    case MemberStore::CardOutcome::PasswordMismatch:
        ShowMess(QStringLiteral("会员密码跟确认密码不一致，请重新输入！"), MessQuestion);
        edtHYpass->setFocus();
        return;
    case MemberStore::CardOutcome::CodeTaken:
        ShowMess(QStringLiteral("该卡号已被其他会员使用，请重新输入！"), MessInfo);
        edtNewCode->setFocus();
        return;
    case MemberStore::CardOutcome::Failed: ShowMess(SaveFailureText(), MessError); return;
    case MemberStore::CardOutcome::Saved: break;
    }
    // afterSave gets the same trimmed code the store was given, so the list can find the member by
    // it.
    if (afterSave)
        afterSave(newCode);
    accept();
}

void TfrmHYbkEdit::keyPressEvent(QKeyEvent *e)
{
    // Ctrl+S is consumed here and goes through Button1, so its checks run just as for a click.
    if (e->key() == Qt::Key_S && (e->modifiers() & Qt::ControlModifier)) {
        Button1->click();
        return;
    }
    TCounterDialog::keyPressEvent(e);
}

// Escape cancels the same way the Cancel button does.
void TfrmHYbkEdit::EscapePressed() { Button2->click(); }
