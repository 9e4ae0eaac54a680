#pragma once
#include "CounterDialog.h"

class Dataset;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TMoneyEdit;

// The line dialog: describes and prices one garment line. Mode 1 makes a new chosen line
// from a price-list row, mode 2 changes a chosen line, mode 3 a line of the order being received.
class TDLGaddYWinfo : public TCounterDialog {
    Q_OBJECT
public:
    enum Mode { NewChosen = 1, EditChosen = 2, EditOrderLine = 3 };
    explicit TDLGaddYWinfo(QWidget *parent = nullptr);
    ~TDLGaddYWinfo() override;

    // source: the price list (mode 1) or the lines edited (modes 2 and 3, the same as target).
    // True when confirmed.
    bool Execute(int mode, Dataset *source, Dataset *target);
    int Mode() const { return m_mode; }

    QLabel *lblYWcode = nullptr;
    QLineEdit *edtFWtype = nullptr, *edtYWname = nullptr, *edtFujian = nullptr, *edtXiaCi = nullptr;
    QComboBox *cbbYanse = nullptr, *cbbPinPai = nullptr, *cbbYWguahao = nullptr;
    QToolButton *sbFujian = nullptr, *sbXiaCi = nullptr, *sbGuaHao = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    TMoneyEdit *cePrice = nullptr, *ceTotalPrice = nullptr;
    QDoubleSpinBox *rceRate = nullptr, *rceAmount = nullptr;
    QWidget *DBNavigator1 = nullptr;
    QToolButton *nbFirst = nullptr, *nbPrior = nullptr, *nbNext = nullptr, *nbLast = nullptr;
    QPushButton *Button1 = nullptr, *Button2 = nullptr;

protected:
    void EscapePressed() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fill();
    void recompute();
    void Button1Click();
    void navigate(int step);

    int m_mode = NewChosen;
    Dataset *m_source = nullptr;
    Dataset *m_target = nullptr;
    bool m_filling = false;
};
