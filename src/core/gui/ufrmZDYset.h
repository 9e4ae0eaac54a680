#pragma once
#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

// "自定义设置": names of the eleven custom items, the decimals of quantities, prices and
// amounts, and the default Chinese input method.
class TfrmZDYset : public QDialog {
    Q_OBJECT
public:
    explicit TfrmZDYset(QWidget *parent = nullptr);

    QLabel *lblBanner = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QSpinBox *rsAmount = nullptr;
    QSpinBox *rsPrice = nullptr;
    QSpinBox *rsTotal = nullptr;
    QComboBox *cbbImeName = nullptr;
    QLineEdit *edtZF1 = nullptr, *edtZF2 = nullptr, *edtZF3 = nullptr, *edtZF4 = nullptr, *edtZF5 = nullptr;
    QLineEdit *edtSZ1 = nullptr, *edtSZ2 = nullptr, *edtSZ3 = nullptr;
    QLineEdit *edtRQ1 = nullptr, *edtRQ2 = nullptr, *edtRQ3 = nullptr;
    QPushButton *Button2 = nullptr;
    QPushButton *Button3 = nullptr;

private:
    void FormShow();
    void Button2Click();
    // The eleven name fields in slot order (slots 1 to 11).
    QLineEdit *nameField(int slot) const;
};
