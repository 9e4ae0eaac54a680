#pragma once
#include "CounterDialog.h"

class BoardHost;
class DBGridEh;
class Dataset;
class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TDateTimePicker;
class TMoneyEdit;
struct ReceiptOrder;

// The receiving window: the customer, the garment lines (edited as pending changes of the
// board's line list), totals and points, payment and the save of a new order.
class TfrmSQYWbillGL : public TCounterDialog {
    Q_OBJECT
public:
    // lines: the new order's line list; board: refreshed after the save (may be null).
    TfrmSQYWbillGL(QWidget *parent, Dataset *lines, BoardHost *board = nullptr);

    // Fills the window for the member and shows it modally; the result is Accepted once saved.
    int ShowForCustomer(const QString &code);
    // The order as the boxes hold it.
    ReceiptOrder CurrentOrder() const;
    // The number the order was stored under (after a save).
    QString SavedCode() const { return m_savedCode; }
    // Garment count and amount due from the lines, and the points after them.
    void RecomputeTotals();

    QLabel *lblcode = nullptr;
    QLineEdit *edtKHcode = nullptr, *edtKHname = nullptr, *edtKHjibie = nullptr, *edtKHphone = nullptr;
    TDateTimePicker *dtpEndDate = nullptr;
    QDoubleSpinBox *rceKHzheKou = nullptr, *rceXFnum = nullptr, *rceYWnum = nullptr, *rceJifen = nullptr;
    TMoneyEdit *ceXFprice = nullptr, *ceYEprice = nullptr, *ceYSprice = nullptr;
    TMoneyEdit *ceXJ = nullptr, *ceK = nullptr, *ceYHprice = nullptr, *ceSSprice = nullptr;
    QCheckBox *cbZFflag = nullptr;
    QComboBox *cbbJFtype = nullptr, *cbbEmpName = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    DBGridEh *DBGridEh1 = nullptr;
    QAction *Action1 = nullptr, *Action2 = nullptr, *Action3 = nullptr;
    QPushButton *btnAdd = nullptr, *btnEdit = nullptr, *btnDel = nullptr, *btnPrint = nullptr, *btnSet = nullptr,
                *Button3 = nullptr, *Button4 = nullptr;

protected:
    void EscapePressed() override;
    void showEvent(QShowEvent *e) override;

private:
    void cbbJFtypeChange();
    void Action1Execute();
    void Action2Execute();
    void Action3Execute();
    void Button3Click();
    void btnPrintClick();
    void PrintSavedReceipt(const QString &code);
    void btnSetClick();

    Dataset *m_lines;
    BoardHost *m_board;
    QString m_savedCode;
    qint64 m_memberId = 0; // the member row shown, for the save to find it by
};
