#pragma once
#include "CounterDialog.h"
#include "PriceStore.h"

class Dataset;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QWidget;

// The price editor: mode 1 new, 2 edit of the list's current row, 3 a new item copied from
// the list's current row.
class TfrmYiWuJGedit : public TCounterDialog {
    Q_OBJECT
public:
    // Who opened it: the price list (continuous add, navigator on its rows), or the garment
    // picker, for which the editor adds one item and closes.
    enum class Caller { PriceList, Picker };
    TfrmYiWuJGedit(int mode, Dataset *list, Caller caller, QWidget *parent = nullptr);

    struct NewItem {
        bool saved = false;
        int id = 0;
        QString code;
    };
    // The garment picker's "add an item": mode 1 without a list; returns the stored item
    // (saved false when the editor was left without saving). The picker then reopens its
    // list on the returned code.
    static NewItem AddForPicker(QWidget *parent = nullptr);

    int Mode() const { return m_mode; }
    NewItem LastSaved() const { return m_last; }
    // A save found the item changed or deleted by another counter: the list is stale.
    bool HadConflict() const { return m_conflict; }

    QComboBox *cbbtype = nullptr;
    QToolButton *sbType = nullptr;
    QLineEdit *edtcode = nullptr;
    QLineEdit *edtname = nullptr;
    QComboBox *cbbunit = nullptr;
    QToolButton *sbUnit = nullptr;
    QDoubleSpinBox *ceprice = nullptr;
    QDoubleSpinBox *rceRate = nullptr;
    QLabel *lblRateNote = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QCheckBox *cbFlag = nullptr;
    QCheckBox *CheckBox1 = nullptr; // 连续新增
    QWidget *DBNavigator1 = nullptr;
    QToolButton *nbFirst = nullptr, *nbPrior = nullptr, *nbNext = nullptr, *nbLast = nullptr;
    QPushButton *Button1 = nullptr;      // 确定
    QPushButton *Button2 = nullptr;      // 取消
    QToolButton *SpeedButton1 = nullptr; // 详细
    QFrame *pDetail = nullptr;
    QLabel *lblDetail = nullptr;

Q_SIGNALS:
    // After each stored item, with its code (the list reopens on it).
    void saved(const QString &code);

protected:
    void EscapePressed() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillFrom(const PriceItem &item);
    void fillFromList();
    PriceItem readItem() const;
    void Button1Click();
    void navigate(int how);

    int m_mode;
    Dataset *m_list;
    Caller m_caller;
    NewItem m_last;
    PriceItem m_shown; // mode 2: the item the boxes were filled from, as read
    bool m_conflict = false;
};
