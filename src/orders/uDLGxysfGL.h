#pragma once
#include "CounterDialog.h"
#include "OrderStore.h"

class QGroupBox;
class QPushButton;
class QRadioButton;
class TMoneyEdit;

// What the payment window reads from the calling window and what it gives back.
struct PaymentFigures {
    QString memberCode;
    Money due;
    Money discount; // pick-up: the order's stored discount; back: the discount granted
    Money balance;  // receipt: the member's card balance
    // Back: a payment is wholly cash or wholly card.
    Money cash, card, received;
};

// The payment window: amount due, discount, cash or card, the amount handed over and the
// change. It only records the payment; the calling window's save takes a card payment off
// the balance inside its own transaction, so a failed save charges nothing.
class TDLGxysfGL : public TCounterDialog {
    Q_OBJECT
public:
    enum Mode { ReceiptMode = 0, PickUpMode = 1 };
    explicit TDLGxysfGL(QWidget *parent = nullptr);

    // Fills the window for the mode and shows it modally; true when closed with "确定",
    // and then the figures hold the payment.
    bool Execute(int mode, PaymentFigures &figures);
    int Mode() const { return m_mode; }
    bool CardChosen() const;

    QGroupBox *RadioGroup1 = nullptr;
    QRadioButton *rbCash = nullptr, *rbCard = nullptr;
    TMoneyEdit *ceYSprice = nullptr, *ceYHprice = nullptr, *ceSSprice = nullptr, *ceSKprice = nullptr,
               *ceZLprice = nullptr;
    QPushButton *Button1 = nullptr, *Button2 = nullptr;

private:
    void Button1Click();
    void recomputeToPay();
    void recomputeChange();
    // The boxes as the store reads them.
    PaymentState state() const;

    PaymentState m_state;
    int m_mode = ReceiptMode;
    PaymentFigures *m_figures = nullptr;
};
