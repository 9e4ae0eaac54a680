#pragma once
#include "CharacteristicStore.h"
#include "CounterDialog.h"

class QLineEdit;
class QPushButton;

// Code and name of one garment characteristic, new (id 0) or edited.
class TDLGaddSet1 : public TCounterDialog {
    Q_OBJECT
public:
    // row: the edited row as its grid read it, or id 0 and the drawn code for a new one.
    TDLGaddSet1(int kind, const CharacteristicRow &row, QWidget *parent = nullptr);

    // The code stored by the last save.
    QString SavedCode() const { return m_savedCode; }
    // A save found the row changed or deleted by another counter: the grid is stale.
    bool HadConflict() const { return m_conflict; }

    QLineEdit *edtCode = nullptr;
    QLineEdit *edtName = nullptr;
    QPushButton *Button1 = nullptr; // 确定
    QPushButton *Button2 = nullptr; // 取消

private:
    void Button1Click();

    int m_kind;
    CharacteristicRow m_row;
    QString m_savedCode;
    bool m_conflict = false;
};
