#pragma once
#include "CounterDialog.h"

class QLineEdit;
class QPushButton;

// Code and name of one garment characteristic, new (id 0) or edited.
class TDLGaddSet1 : public TCounterDialog {
    Q_OBJECT
public:
    TDLGaddSet1(int kind, int editedId, const QString &code, const QString &name, QWidget *parent = nullptr);

    // The code stored by the last save.
    QString SavedCode() const { return m_savedCode; }

    QLineEdit *edtCode = nullptr;
    QLineEdit *edtName = nullptr;
    QPushButton *Button1 = nullptr; // 确定
    QPushButton *Button2 = nullptr; // 取消

private:
    void Button1Click();

    int m_kind;
    int m_id;
    QString m_savedCode;
};
