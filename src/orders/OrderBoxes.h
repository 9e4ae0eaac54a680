#pragma once
#include <QDoubleSpinBox>

// A money box of the order windows: holds the given decimals, shows "￥,0.00##".
class TMoneyEdit : public QDoubleSpinBox {
    Q_OBJECT
public:
    explicit TMoneyEdit(QWidget *parent = nullptr, int decimals = 4);
    QString textFromValue(double value) const override;
    double valueFromText(const QString &text) const override;
    QValidator::State validate(QString &input, int &pos) const override;
    // Read-only: shown in the display colour and skipped by Tab.
    void setDisplayOnly(bool on);
};

// A number box: plain digits with the given decimals, no arrows.
QDoubleSpinBox *MakeNumberBox(QDoubleSpinBox *box, int decimals, double lowest, double highest);
