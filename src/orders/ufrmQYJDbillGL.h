#pragma once
#include "CounterDialog.h"
#include "Dataset.h"
#include "OrderStore.h"

class BoardHost;
class DBGridEh;
class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TDateTimePicker;
class TMoneyEdit;

// The pick-up window: the board's open order with its lines still in the shop, ticked as the
// customer takes them (pending changes of the board's line list until the save), the payment
// when it is due, the save and the pick-up receipt of the ticked lines.
class TfrmQYJDbillGL : public TCounterDialog {
    Q_OBJECT
public:
    TfrmQYJDbillGL(QWidget *parent, BoardHost *board);

    // Loads the board's current open order and shows the window modally; Accepted once saved.
    int Execute(int mode);
    // The pick-up as the boxes hold it.
    OrderStore::PickUpOrder CurrentPickUp() const;
    // The receipt's lines: the ticked ones, as stored (filled by "单据打印").
    Dataset *ReceiptLines() { return &m_receipt; }

    QLabel *lblcode = nullptr, *lblIFzf = nullptr;
    QLineEdit *edtKHcode = nullptr, *edtKHname = nullptr, *edtKHjibie = nullptr, *edtKHphone = nullptr,
              *edtEmpName = nullptr, *edtIFcx = nullptr;
    TMoneyEdit *ceXFprice = nullptr, *ceYEprice = nullptr, *ceYSprice = nullptr, *ceYHprice = nullptr,
               *ceSSprice = nullptr, *ceXJ = nullptr, *ceK = nullptr;
    QDoubleSpinBox *rceXFnum = nullptr, *rceJifen = nullptr, *rceYWnum = nullptr;
    TDateTimePicker *dtpEndDate = nullptr;
    DBGridEh *DBGridEh1 = nullptr;
    QPlainTextEdit *Memo2 = nullptr;
    QCheckBox *cbBFzfFlag = nullptr;
    QPushButton *Button3 = nullptr, *Button4 = nullptr, *Button5 = nullptr, *Button6 = nullptr;

protected:
    void EscapePressed() override;
    void showEvent(QShowEvent *e) override;

private:
    void LoadOrder();
    void Button3Click();
    void Button5Click();
    void Button6Click();
    // Opens the receipt's lines: the order's lines in the shop as stored.
    void OpenReceiptLines();

    BoardHost *m_board;
    Dataset *m_lines = nullptr;
    Dataset m_receipt;
    qint64 m_id = 0;
    qint64 m_memberId = 0; // the member row shown, for the save to find it by
    // The payment as loaded: written back unchanged unless this pick-up takes the payment.
    double m_discount = 0, m_cash = 0, m_card = 0, m_received = 0;
};
