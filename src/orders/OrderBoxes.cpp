/*
 * Supplies the order windows' number boxes: TMoneyEdit shows a money value with the currency sign
 * and group separators and parses that text back, and MakeNumberBox sets up a plain spin box in
 * place and hands it back.
 */
#include "OrderBoxes.h"
#include "FormatFloat.h"
#include <QLineEdit>
#include <cmath>

TMoneyEdit::TMoneyEdit(QWidget *parent, int decimals) : QDoubleSpinBox(parent)
{
    setDecimals(decimals);
    setRange(-1e12, 1e12);
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    setAlignment(Qt::AlignRight);
    // Text that cannot be accepted when editing ends brings back the last good value instead of
    // clamping it.
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
}

QString TMoneyEdit::textFromValue(double value) const
{
    return FormatFloat(QStringLiteral("￥,0.00##;-￥,0.00##"), value);
}

double TMoneyEdit::valueFromText(const QString &text) const
{
    QString t = text;
    // The currency sign, group commas and spaces that textFromValue adds are stripped before
    // parsing, so "￥1,234.50" reads as 1234.5.
    t.remove(QChar(0xFFE5)).remove(QLatin1Char(',')).remove(QLatin1Char(' '));
    return t.toDouble();
}

QValidator::State TMoneyEdit::validate(QString &input, int &) const
{
    QString t = input;
    t.remove(QChar(0xFFE5)).remove(QLatin1Char(',')).remove(QLatin1Char(' '));
    // A lone minus or point is a number still being typed, so it is left Intermediate rather than
    // rejected.
    if (t.isEmpty() || t == QLatin1String("-") || t == QLatin1String("."))
        return QValidator::Intermediate;
    bool ok = false;
    t.toDouble(&ok);
    return ok ? QValidator::Acceptable : QValidator::Invalid;
}

void TMoneyEdit::setDisplayOnly(bool on)
{
    setReadOnly(on);
    // A display-only box is skipped by Tab and clicks; switching it off again restores strong
    // focus and a white background.
    setFocusPolicy(on ? Qt::NoFocus : Qt::StrongFocus);
    QPalette p = palette();
    p.setColor(QPalette::Base, on ? QColor(Qt::cyan) : QColor(Qt::white));
    setPalette(p);
}

QDoubleSpinBox *MakeNumberBox(QDoubleSpinBox *box, int decimals, double lowest, double highest)
{
    box->setDecimals(decimals);
    box->setRange(lowest, highest);
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    box->setAlignment(Qt::AlignRight);
    // A value beyond the range becomes the nearest one (a rate of 1.2 gives 1).
    box->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    return box;
}
