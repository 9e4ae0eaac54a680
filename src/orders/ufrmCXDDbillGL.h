#pragma once
#include "CounterDialog.h"

class BoardHost;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TDateTimePicker;
class TMoneyEdit;

// The cancellation window: the board's current open order is marked cancelled with date,
// employee and reason, and taken off the member's figures.
class TfrmCXDDbillGL : public TCounterDialog {
    Q_OBJECT
public:
    TfrmCXDDbillGL(QWidget *parent, BoardHost *board);

    // Loads the board's current order and shows the window modally; Accepted once saved.
    int Execute();

    QLineEdit *edtKHcode = nullptr, *edtKHname = nullptr, *edtCode = nullptr;
    QDoubleSpinBox *rceYWnum = nullptr, *rceJiFen = nullptr;
    TMoneyEdit *ceSSprice = nullptr;
    QPlainTextEdit *memCXmem = nullptr;
    QComboBox *cbbCXemp = nullptr;
    TDateTimePicker *dtpCXdate = nullptr;
    QPushButton *Button3 = nullptr, *Button4 = nullptr;

private:
    void Button3Click();

    BoardHost *m_board;
};
