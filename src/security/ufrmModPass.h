/*
 * Declares the dialog in which the current operator changes his own password: three password
 * fields, the operator label, OK and Cancel, and one OK handler.
 */
#pragma once
#include "CounterDialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

// The current operator changes his own password.
class TfrmModPass : public TCounterDialog {
    Q_OBJECT
public:
    explicit TfrmModPass(QWidget *parent = nullptr);

    QLabel *lblOperName = nullptr;
    QLineEdit *edtOldPass = nullptr;
    QLineEdit *edtNewPass = nullptr;
    QLineEdit *edtCheckPass = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

private:
    void btnOKClick();
};
