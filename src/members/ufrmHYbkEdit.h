#pragma once
#include "CounterDialog.h"
#include <functional>

class Dataset;
class QGroupBox;
class QLineEdit;
class QPushButton;

// Card replacement: the member list's current member gets a new card number and password;
// balance, points, totals, recharges and orders stay with the member.
class TfrmHYbkEdit : public TCounterDialog {
    Q_OBJECT
public:
    explicit TfrmHYbkEdit(QWidget *parent = nullptr, Dataset *list = nullptr);

    // Fills the member boxes from the list's current row and shows the dialog modally.
    int Execute();

    // Run after a successful save with the new card number (the list reopens on it).
    std::function<void(const QString &newCode)> afterSave;

    QGroupBox *GroupBox1 = nullptr;
    QLineEdit *edtCode = nullptr, *edtName = nullptr, *edtPhone = nullptr, *ceXFprice = nullptr, *ceYEprice = nullptr,
              *rceXFnum = nullptr;
    QLineEdit *edtNewCode = nullptr, *edtOLDpass = nullptr, *edtHYpass = nullptr, *edtHYpass1 = nullptr;
    QPushButton *Button1 = nullptr, *Button2 = nullptr;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void EscapePressed() override;

private:
    void Button1Click();
    Dataset *m_list;
    qint64 m_memberId = 0; // the member row shown, for the save to find it by
};
