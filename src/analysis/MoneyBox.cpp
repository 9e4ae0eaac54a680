/*
 * Lets a spin box show and read money in a display pattern: values are formatted by FormatFloat,
 * and typed text has its currency signs, commas and spaces stripped before it is parsed, so the
 * pattern's own decorations never make input invalid.
 */
#include "MoneyBox.h"
#include "FormatFloat.h"

namespace {
QString bare(QString s)
{
    s.remove(QChar(0xFFE5)).remove(QChar(0x00A5)).remove(QLatin1Char(',')).remove(QLatin1Char(' '));
    return s;
}
} // namespace

TMoneyBox::TMoneyBox(QWidget *parent, const QString &pattern) : QDoubleSpinBox(parent), m_pattern(pattern)
{
    // Four decimals let the pattern's optional digits show; values beyond ±1e12 are clamped by the
    // spin box.
    setRange(-1e12, 1e12);
    setDecimals(4);
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    setAlignment(Qt::AlignRight);
}

QString TMoneyBox::textFromValue(double value) const { return FormatFloat(m_pattern, value); }

double TMoneyBox::valueFromText(const QString &text) const { return bare(text).toDouble(); }

QValidator::State TMoneyBox::validate(QString &input, int &) const
{
    const QString s = bare(input);
    // Partial input such as "-" or "-." stays Intermediate so typing can go on; anything else must
    // parse as a whole number.
    if (s.isEmpty() || s == QLatin1String("-") || s == QLatin1String(".") || s == QLatin1String("-."))
        return QValidator::Intermediate;
    bool ok = false;
    s.toDouble(&ok);
    return ok ? QValidator::Acceptable : QValidator::Invalid;
}

void TMoneyBox::fixup(QString &input) const
{
    bool ok = false;
    const double v = bare(input).toDouble(&ok);
    // Text that cannot be parsed is replaced by 0 in the display pattern.
    input = textFromValue(ok ? v : 0);
}
