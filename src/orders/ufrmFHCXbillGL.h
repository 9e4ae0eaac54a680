#pragma once
#include "CounterDialog.h"

class BoardHost;
class DBGridEh;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TDateTimePicker;
class TMoneyEdit;

// The re-wash window: the board's current open order with its lines still in the shop; the
// ticked lines go back for washing, the order gets a new pick-up date and the reason.
class TfrmFHCXbillGL : public TCounterDialog {
    Q_OBJECT
public:
    TfrmFHCXbillGL(QWidget *parent, BoardHost *board);

    // Loads the board's current order and shows the window modally; Accepted once saved.
    int Execute();

    QLabel *lblcode = nullptr, *lblIFzf = nullptr;
    QLineEdit *edtKHcode = nullptr, *edtKHname = nullptr, *edtKHjibie = nullptr, *edtKHphone = nullptr,
              *edtEmpName = nullptr, *edtMemo3 = nullptr;
    TMoneyEdit *ceXFprice = nullptr, *ceYEprice = nullptr, *ceYSprice = nullptr, *ceYHprice = nullptr,
               *ceSSprice = nullptr;
    QDoubleSpinBox *rceXFnum = nullptr, *rceYWnum = nullptr;
    DBGridEh *DBGridEh1 = nullptr;
    TDateTimePicker *dtpEndDate = nullptr;
    QPushButton *Button3 = nullptr, *Button4 = nullptr;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void Button3Click();

    BoardHost *m_board;
};
