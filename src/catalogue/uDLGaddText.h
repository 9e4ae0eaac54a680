#pragma once
#include "CounterDialog.h"

class QLineEdit;
class QPushButton;

// Asks for one text ("名    称："); an empty text is refused.
class TDLGaddText : public TCounterDialog {
    Q_OBJECT
public:
    explicit TDLGaddText(QWidget *parent = nullptr);

    // true and the text as typed, or false when closed.
    static bool Ask(QString &text, QWidget *parent = nullptr);

    QLineEdit *edtName = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnClose = nullptr;

private:
    void btnOKClick();
};
