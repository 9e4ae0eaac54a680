/*
 * Runs the payment window. Execute copies the caller's PaymentFigures into a PaymentState, lets
 * OrderStore open it and decide whether card payment is offered, then shows the window modally.
 * Each change to the discount or to the amount handed over rebuilds a PaymentState from the boxes
 * through state(), and PaymentState itself works out the amount to pay and the change. Confirming
 * asks OrderStore to check that state, and only a passing check writes the split back into the
 * caller's figures before the window is accepted.
 */
#include "uDLGxysfGL.h"
#include "MemberStore.h"
#include "Modal.h"
#include "OrderBoxes.h"
#include "SupportLib.h"
#include "WidgetSupport.h"
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TDLGxysfGL::TDLGxysfGL(QWidget *parent) : TCounterDialog(parent)
{
    setObjectName(QStringLiteral("DLGxysfGL"));
    setWindowTitle(QStringLiteral("收费窗口"));

    NAMED(RadioGroup1, this);
    NAMED(rbCash, QStringLiteral("现    金"), RadioGroup1);
    NAMED(rbCard, QStringLiteral("储值卡"), RadioGroup1);
    auto *methods = new QHBoxLayout(RadioGroup1);
    methods->addWidget(rbCash, 1);
    methods->addWidget(rbCard, 1);
    rbCash->setChecked(true);

    NAMED(ceYSprice, this);
    NAMED(ceYHprice, this);
    NAMED(ceSSprice, this);
    NAMED(ceSKprice, this);
    NAMED(ceZLprice, this);
    // Due, to-pay and change are shown only; just the discount and the handed amount take input,
    // and each of those drives a recompute.
    ceYSprice->setDisplayOnly(true);
    ceSSprice->setDisplayOnly(true);
    ceZLprice->setDisplayOnly(true);
    QPalette red = ceZLprice->palette();
    red.setColor(QPalette::Text, Qt::red);
    ceZLprice->setPalette(red);
    QFont big = font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    for (TMoneyEdit *b : {ceYSprice, ceYHprice, ceSSprice, ceSKprice, ceZLprice}) {
        b->setFont(big);
        b->setMinimumWidth(200);
    }

    auto *g = new QGridLayout;
    const QList<QPair<QString, QWidget *>> rows{{QStringLiteral("应收金额："), ceYSprice},
                                                {QStringLiteral("优惠金额："), ceYHprice},
                                                {QStringLiteral("实收金额："), ceSSprice},
                                                {QStringLiteral("收款金额："), ceSKprice},
                                                {QStringLiteral("找零金额："), ceZLprice}};
    for (int i = 0; i < rows.size(); ++i) {
        auto *l = new QLabel(rows[i].first, this);
        l->setFont(big);
        g->addWidget(l, i, 0);
        g->addWidget(rows[i].second, i, 1);
    }

    NAMED(Button1, QStringLiteral("确定"), this);
    NAMED(Button2, QStringLiteral("关闭"), this);
    Button1->setAutoDefault(false);
    Button2->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);

    auto *lay = new QVBoxLayout(this);
    lay->addWidget(RadioGroup1);
    lay->addLayout(g);
    lay->addLayout(buttons);

    // Tab skips the show-only boxes and goes from discount to handed amount to confirm.
    setTabOrder(ceYHprice, ceSKprice);
    setTabOrder(ceSKprice, Button1);
    // A new discount changes what is to pay, and recomputeToPay goes on to refresh the change, so
    // the handed amount only needs recomputeChange.
    connect(ceYHprice, &QDoubleSpinBox::valueChanged, this, [this] { recomputeToPay(); });
    connect(ceSKprice, &QDoubleSpinBox::valueChanged, this, [this] { recomputeChange(); });
    OnClick(Button1, &TDLGxysfGL::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    setFixedSize(sizeHint().expandedTo(QSize(380, 0)));
}

bool TDLGxysfGL::CardChosen() const { return rbCard->isChecked(); }

// Starts from m_state as Execute left it (mode, due, balance, walk-in and whatever OpenPayment
// set), then lays the current discount, handed amount and cash-or-card choice over it.
PaymentState TDLGxysfGL::state() const
{
    PaymentState p = m_state;
    p.discount = Money::fromDouble(ceYHprice->value());
    p.handed = Money::fromDouble(ceSKprice->value());
    p.card = CardChosen();
    return p;
}

void TDLGxysfGL::recomputeToPay()
{
    ceSSprice->setValue(state().toPay().toDouble());
    recomputeChange();
}

void TDLGxysfGL::recomputeChange() { ceZLprice->setValue(state().change().toDouble()); }

bool TDLGxysfGL::Execute(int mode, PaymentFigures &figures)
{
    m_mode = mode;
    m_figures = &figures;
    // Reset so nothing from an earlier run of the same window carries over.
    m_state = PaymentState();
    m_state.mode = mode == ReceiptMode ? PaymentState::Receipt : PaymentState::PickUp;
    m_state.due = figures.due;
    m_state.discount = figures.discount;
    m_state.balance = figures.balance;
    m_state.walkIn = MemberStore::IsWalkIn(figures.memberCode);
    OrderStore::OpenPayment(m_state);
    // Cash is checked first, so a reused window starts on cash; the card button is checked below
    // only when m_state.card is set after OpenPayment.
    rbCash->setChecked(true);
    // When the store offers no card for this state, both the group and the card button are
    // disabled and cash stays chosen.
    RadioGroup1->setEnabled(OrderStore::CardOffered(m_state));
    rbCard->setEnabled(OrderStore::CardOffered(m_state));
    if (m_state.card)
        rbCard->setChecked(true);
    ceYSprice->setValue(m_state.due.toDouble());
    ceYHprice->setValue(m_state.discount.toDouble());
    // valueChanged fires only when a value differs, so these explicit calls keep to-pay and change
    // current even when the boxes already held these numbers.
    recomputeToPay();
    ceSKprice->setValue(0);
    recomputeChange();
    ceSKprice->setFocus();
    return ExecModal(this) == QDialog::Accepted;
}

void TDLGxysfGL::Button1Click()
{
    const PaymentState p = state();
    const OrderStore::PaymentCheck check = OrderStore::CheckPayment(p);
    // A failed check leaves the window open; discount faults put focus on the discount box, any
    // other fault on the handed amount.
    if (check != OrderStore::PaymentCheck::Ok) {
        ShowMess(OrderStore::PaymentCheckText(check), MessInfo);
        const bool discountFault =
            check == OrderStore::PaymentCheck::NegativeDiscount || check == OrderStore::PaymentCheck::DiscountOverDue;
        (discountFault ? static_cast<QWidget *>(ceYHprice) : ceSKprice)->setFocus();
        return;
    }
    // The caller's figures are written only here, after a passing check, so a closed or failed
    // window leaves them as they were.
    if (m_figures) {
        const OrderStore::PaymentParts parts = OrderStore::PartsOf(p);
        m_figures->discount = parts.discount;
        m_figures->cash = parts.cash;
        m_figures->card = parts.card;
        m_figures->received = parts.received;
    }
    accept();
}
