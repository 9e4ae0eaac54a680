#pragma once
#include "CounterDialog.h"

class BoardHost;
class DBGridEh;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TDateTimePicker;
class TMoneyEdit;

// The compensation window: the board's current open order with its lines still in the shop;
// the ticked lines leave the shop compensated and one compensation record is written.
class TfrmTPYWbillGL : public TCounterDialog {
    Q_OBJECT
public:
    TfrmTPYWbillGL(QWidget *parent, BoardHost *board);

    // Loads the board's current order and a new compensation number and shows the window
    // modally; Accepted once saved.
    int Execute();

    QLabel *lblIFzf = nullptr;
    QLineEdit *edtKHcode = nullptr, *edtKHname = nullptr, *edtCode = nullptr, *edtTPcode = nullptr;
    TMoneyEdit *ceXFprice = nullptr, *ceYEprice = nullptr, *ceYSprice = nullptr, *ceYHprice = nullptr,
               *ceSSprice = nullptr, *ceTPprice = nullptr;
    QDoubleSpinBox *rceXFnum = nullptr, *rceYWnum = nullptr;
    DBGridEh *DBGridEh1 = nullptr;
    TDateTimePicker *dtpTPdate = nullptr;
    QComboBox *cbbTPemp = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QPushButton *Button3 = nullptr, *Button4 = nullptr;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void Button3Click();

    BoardHost *m_board;
};
