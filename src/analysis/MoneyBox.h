#pragma once
#include <QDoubleSpinBox>

// A money box showing its value through a display pattern ("￥,0.00##;-￥,0.00##"); typed
// text may carry the currency sign and group separators.
class TMoneyBox : public QDoubleSpinBox {
    Q_OBJECT
public:
    explicit TMoneyBox(QWidget *parent = nullptr, const QString &pattern = QStringLiteral("￥,0.00##;-￥,0.00##"));
    QString textFromValue(double value) const override;
    double valueFromText(const QString &text) const override;
    QValidator::State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;

private:
    QString m_pattern;
};
