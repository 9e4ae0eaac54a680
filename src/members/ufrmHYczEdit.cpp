/*
 * Lets the clerk record a member card recharge and hands it to MemberStore::Recharge, which
 * reports an outcome that picks the message and the box to refocus. In fixed mode the member comes
 * from the list dataset's current row and the code box is display-only; in free mode the clerk
 * types a code, and Enter looks it up or opens the picker. m_memberId and m_shownCode record which
 * member the figures belong to; the edit handler and the app-wide event filter compare the typed
 * code against them.
 */
#include "ufrmHYczEdit.h"
#include "Clock.h"
#include "DataDm.h"
#include "DateTimePicker.h"
#include "MemberBoxes.h"
#include "MemberStore.h"
#include "Modal.h"
#include "SupportLib.h"
#include "WidgetSupport.h"
#include "uDLGclientXZ.h"
#include <QApplication>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Shared setup for the two money boxes: a ±1e9 range, two decimals and no step arrows. It returns
// the box so a call can be chained.
QDoubleSpinBox *moneyBox(QDoubleSpinBox *b)
{
    b->setRange(-1e9, 1e9);
    b->setDecimals(2);
    b->setButtonSymbols(QAbstractSpinBox::NoButtons);
    b->setPrefix(QStringLiteral("￥"));
    b->setGroupSeparatorShown(true);
    b->setAlignment(Qt::AlignRight);
    return b;
}
} // namespace

// fixedMode picks the window title, whether the search button shows, the code box's width and the
// tab order; list is read only in Execute.
TfrmHYczEdit::TfrmHYczEdit(QWidget *parent, bool fixedMode, Dataset *list)
    : TCounterDialog(parent), m_fixed(fixedMode), m_list(list)
{
    setObjectName(QStringLiteral("frmHYczEdit"));
    setWindowTitle(fixedMode ? QStringLiteral("会员充值 - 新增") : QStringLiteral("会员充值"));

    NAMED(GroupBox1, QStringLiteral("会员信息"), this);
    NAMED(edtCode, GroupBox1);
    NAMED(sbFind, GroupBox1);
    sbFind->setText(QStringLiteral("..."));
    sbFind->setToolTip(QStringLiteral("选择会员"));
    sbFind->setFocusPolicy(Qt::NoFocus);
    NAMED(edtName, GroupBox1);
    NAMED(edtPhone, GroupBox1);
    NAMED(ceXFprice, GroupBox1);
    NAMED(rceXFnum, GroupBox1);
    NAMED(ceYEprice, GroupBox1);
    for (QLineEdit *b : {edtName, edtPhone, ceXFprice, rceXFnum, ceYEprice})
        MakeDisplayBox(b);
    for (QLineEdit *b : {ceXFprice, rceXFnum, ceYEprice})
        b->setAlignment(Qt::AlignRight);
    auto *g1 = new QGridLayout(GroupBox1);
    auto *codeRow = new QHBoxLayout;
    codeRow->setSpacing(2);
    codeRow->addWidget(edtCode);
    codeRow->addWidget(sbFind);
    g1->addWidget(new QLabel(QStringLiteral("编    号："), GroupBox1), 0, 0);
    g1->addLayout(codeRow, 0, 1);
    g1->addWidget(new QLabel(QStringLiteral("姓    名："), GroupBox1), 0, 2);
    g1->addWidget(edtName, 0, 3);
    g1->addWidget(new QLabel(QStringLiteral("电    话："), GroupBox1), 1, 0);
    g1->addWidget(edtPhone, 1, 1);
    g1->addWidget(new QLabel(QStringLiteral("消费金额："), GroupBox1), 1, 2);
    g1->addWidget(ceXFprice, 1, 3);
    g1->addWidget(new QLabel(QStringLiteral("消费次数："), GroupBox1), 2, 0);
    g1->addWidget(rceXFnum, 2, 1);
    g1->addWidget(new QLabel(QStringLiteral("卡上余额："), GroupBox1), 2, 2);
    g1->addWidget(ceYEprice, 2, 3);

    NAMED(GroupBox2, QStringLiteral("充值信息"), this);
    NAMED(dtpDate, GroupBox2, false);
    NAMED(ceSKprice, GroupBox2);
    NAMED(ceSJprice, GroupBox2);
    moneyBox(ceSKprice);
    moneyBox(ceSJprice);
    auto *g2 = new QGridLayout(GroupBox2);
    g2->addWidget(new QLabel(QStringLiteral("充值日期："), GroupBox2), 0, 0);
    g2->addWidget(dtpDate, 0, 1);
    g2->addWidget(new QLabel(QStringLiteral("收款金额："), GroupBox2), 1, 0);
    g2->addWidget(ceSKprice, 1, 1);
    g2->addWidget(new QLabel(QStringLiteral("实充金额："), GroupBox2), 1, 2);
    g2->addWidget(ceSJprice, 1, 3);
    g2->setColumnStretch(1, 1);
    g2->setColumnStretch(3, 1);

    NAMED(Memo1, this);
    Memo1->setTabChangesFocus(true);
    Memo1->setFixedHeight(52);
    NAMED(Button1, QStringLiteral("确定"), this);
    NAMED(Button2, QStringLiteral("取消"), this);
    Button1->setAutoDefault(false);
    Button2->setAutoDefault(false);
    NAMED(dbnList, this);
    dbnList->hide();

    auto *memoRow = new QHBoxLayout;
    auto *memoLabel = new QLabel(QStringLiteral("备    注："), this);
    memoRow->addWidget(memoLabel, 0, Qt::AlignTop);
    memoRow->addWidget(Memo1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(GroupBox1);
    lay->addWidget(GroupBox2);
    lay->addLayout(memoRow);
    lay->addLayout(buttons);

    if (m_fixed) {
        // The member is the list's; the code box only shows it, over the search button's place.
        sbFind->hide();
        MakeDisplayBox(edtCode);
        // The width is never below 118, even when CodeTextWidth reports less.
        edtCode->setFixedWidth(std::max(118, CodeTextWidth(edtCode)));
        setTabOrder(dtpDate, ceSKprice);
        setTabOrder(ceSKprice, ceSJprice);
        setTabOrder(ceSJprice, Memo1);
        setTabOrder(Memo1, Button1);
    } else {
        // The search button beside it leaves the box room for a whole member number.
        edtCode->setFixedWidth(CodeTextWidth(edtCode));
        setTabOrder(edtCode, dtpDate);
        setTabOrder(dtpDate, ceSKprice);
        setTabOrder(ceSKprice, ceSJprice);
        setTabOrder(ceSJprice, Memo1);
        setTabOrder(Memo1, Button1);
    }

    // A number typed over the member shown is another member: the figures shown go, and
    // Enter reads the number again, so the recharge never names one member and credits another.
    connect(edtCode, &QLineEdit::textEdited, this, [this](const QString &text) {
        // Only a shown member can be invalidated. Comparing trimmed text means added spaces alone
        // do not clear the figures.
        if (m_memberId > 0 && text.trimmed() != m_shownCode) {
            MemberFigures none;
            // Passing the typed text back as the code keeps it in the box, because showFigures
            // leaves edtCode alone when its text already matches.
            none.code = text;
            showFigures(none);
        }
    });
    // The credited amount follows every change of the amount received.
    connect(ceSKprice, &QDoubleSpinBox::valueChanged, ceSJprice, &QDoubleSpinBox::setValue);
    OnClick(sbFind, &TfrmHYczEdit::sbFindClick);
    OnClick(Button1, &TfrmHYczEdit::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // Seen before Enter moves the focus on: Enter in the code box looks the member up.
    qApp->installEventFilter(this);
    resize(500, 330);
}

// Removes the application-wide filter so it is not called on a destroyed dialog.
TfrmHYczEdit::~TfrmHYczEdit() { qApp->removeEventFilter(this); }

int TfrmHYczEdit::Execute()
{
    // Without a list in fixed mode, the dialog opens with empty figures like free mode.
    if (m_fixed && m_list)
        showFigures(MemberStore::FiguresOf(*m_list));
    else
        showFigures(MemberFigures{});
    dtpDate->setDateTime(Clock::now());
    // Zeroing ceSKprice also zeroes ceSJprice through the connection; ceSJprice is then set again
    // directly.
    ceSKprice->setValue(0);
    ceSJprice->setValue(0);
    (m_fixed ? static_cast<QWidget *>(dtpDate) : edtCode)->setFocus();
    return ExecModal(this);
}

void TfrmHYczEdit::showFigures(const MemberFigures &m)
{
    m_memberId = m.id;
    // m_shownCode is empty whenever no member is shown, so any typed code counts as different in
    // the checks on it.
    m_shownCode = m.id > 0 ? m.code.trimmed() : QString();
    // Skipping an identical setText keeps the caret where it is while the clerk types.
    if (edtCode->text() != m.code)
        edtCode->setText(m.code);
    edtName->setText(m.name);
    edtPhone->setText(m.phone);
    ceXFprice->setText(MemberMoneyText(m.consumption));
    rceXFnum->setText(QString::number(m.consumptions));
    ceYEprice->setText(MemberMoneyText(m.balance));
}

bool TfrmHYczEdit::ShowMember(const QString &code)
{
    const MemberFigures m = MemberStore(*dmData).Find(code);
    // A code that is not found leaves the figures shown untouched.
    if (m.id <= 0)
        return false;
    showFigures(m);
    return true;
}

void TfrmHYczEdit::sbFindClick()
{
    // An empty result from the picker changes nothing.
    const QString code = TDLGclientXZ::Pick(this, QString());
    if (!code.isEmpty())
        ShowMember(code);
}

void TfrmHYczEdit::Button1Click()
{
    // Every field is taken from the boxes as they stand. Name and code are sent even in free mode,
    // where the code may have been typed after the lookup.
    RechargeEntry r;
    r.memberId = m_memberId;
    r.code = edtCode->text();
    r.name = edtName->text();
    r.date = dtpDate->date();
    r.received = Money::fromDouble(ceSKprice->value());
    r.credited = Money::fromDouble(ceSJprice->value());
    r.memo = Memo1->toPlainText();
    switch (MemberStore(*dmData).Recharge(r)) {
    case MemberStore::RechargeOutcome::NoMember:
        ShowMess(QStringLiteral("请先选择会员！"), MessInfo);
        (m_fixed ? static_cast<QWidget *>(Button2) : edtCode)->setFocus();
        return;
    case MemberStore::RechargeOutcome::WalkIn:
        ShowMess(QStringLiteral("散客不能充值！"), MessInfo);
        (m_fixed ? static_cast<QWidget *>(Button2) : edtCode)->setFocus();
        return;
    case MemberStore::RechargeOutcome::ZeroReceived:
    // Both zero outcomes show the received-amount message and send the focus to ceSKprice.
    case MemberStore::RechargeOutcome::ZeroCredited:
        ShowMess(QStringLiteral("当前收款金额不能为0！"), MessInfo);
        ceSKprice->setFocus();
        return;
    // A failed save leaves the dialog open with everything typed.
    case MemberStore::RechargeOutcome::Failed: ShowMess(SaveFailureText(), MessError); return;
    case MemberStore::RechargeOutcome::Saved: break;
    }
    // afterSave runs only in fixed mode and only after Saved, before the dialog closes.
    if (m_fixed && afterSave)
        afterSave();
    accept();
}

void TfrmHYczEdit::EscapePressed()
{
    // Escape goes through the Cancel button, so a disabled Cancel also blocks Escape.
    if (Button2->isEnabled())
        Button2->click();
}

void TfrmHYczEdit::keyPressEvent(QKeyEvent *e)
{
    // Ctrl+S is consumed even when Button1 is disabled, so the base class never sees it.
    if (e->key() == Qt::Key_S && (e->modifiers() & Qt::ControlModifier)) {
        if (Button1->isEnabled())
            Button1->click();
        return;
    }
    TCounterDialog::keyPressEvent(e);
}

bool TfrmHYczEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edtCode && event->type() == QEvent::KeyPress && !m_fixed) {
        auto *ke = static_cast<QKeyEvent *>(event);
        if ((ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) &&
            (m_memberId <= 0 || edtCode->text().trimmed() != m_shownCode)) {
            bool found = false;
            // The lookup is wrapped in Guarded, and found stays false unless ShowMember returns.
            Guarded([&] { found = ShowMember(edtCode->text().trimmed()); });
            if (found)
                return false; // Enter goes on to the next box
            // An unknown code opens the picker, and Enter is swallowed so the focus stays on the
            // code box.
            sbFind->click();
            return true;
        }
    }
    return TCounterDialog::eventFilter(watched, event);
}
