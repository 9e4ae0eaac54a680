/*
 * Formats a double through a pattern of up to three ';' sections, for positive, negative and zero
 * values. NumberPatternSections splits the pattern outside quotes. ReadNumberSection turns one
 * section into digit counts, grouping and literal prefix and suffix. formatAbs renders an absolute
 * value from that description. FormatFloat picks the section from the sign and from whether the
 * value rounds to zero, and an empty pattern falls back to FloatToText.
 */
#include "FormatFloat.h"
#include <QStringList>
#include <cmath>

QStringList NumberPatternSections(const QString &pattern)
{
    QStringList out;
    QString cur;
    QChar quote;
    // A ';' inside quotes stays in the section, and the quotes are kept here for ReadNumberSection
    // to strip; an unclosed quote swallows the rest of the pattern.
    for (QChar ch : pattern) {
        if (!quote.isNull()) {
            cur += ch;
            if (ch == quote)
                quote = QChar();
            continue;
        }
        if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
            quote = ch;
            cur += ch;
        } else if (ch == QLatin1Char(';')) {
            out << cur;
            cur.clear();
        } else {
            cur += ch;
        }
    }
    // The last section is always added, so a pattern without ';' gives one section and "0;" gives
    // two, the second empty.
    out << cur;
    return out;
}

NumberPatternSection ReadNumberSection(const QString &sec)
{
    NumberPatternSection p;
    // Placeholders span from the first to the last of 0 # . , outside quotes.
    int first = -1, last = -1;
    QChar quote;
    for (int i = 0; i < sec.size(); ++i) {
        const QChar ch = sec[i];
        if (!quote.isNull()) {
            if (ch == quote)
                quote = QChar();
            continue;
        }
        if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
            quote = ch;
            continue;
        }
        // Only these four characters bound the placeholder span; any other character between the
        // first and last of them is dropped by the loop below, not kept as literal.
        if (ch == QLatin1Char('0') || ch == QLatin1Char('#') || ch == QLatin1Char('.') || ch == QLatin1Char(',')) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    auto literal = [](const QString &s) {
        QString out;
        QChar q;
        for (QChar ch : s) {
            if (!q.isNull()) {
                if (ch == q)
                    q = QChar();
                else
                    out += ch;
            } else if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
                q = ch;
            } else {
                out += ch;
            }
        }
        return out;
    };
    // With no placeholders hasDigits stays false, so zero prints the literal alone, but a nonzero
    // value still gets its rounded integer digits.
    if (first < 0) {
        p.prefix = literal(sec);
        return p;
    }
    p.prefix = literal(sec.left(first));
    p.suffix = literal(sec.mid(last + 1));
    bool afterPoint = false;
    for (int i = first; i <= last; ++i) {
        const QChar ch = sec[i];
        if (ch == QLatin1Char(',')) {
            p.grouping = true;
        } else if (ch == QLatin1Char('.')) {
            afterPoint = true;
        } else if (ch == QLatin1Char('0')) {
            p.hasDigits = true;
            if (afterPoint) {
                ++p.minFrac;
                p.maxFrac = std::max(p.maxFrac, p.minFrac);
                // "0" after a "#" still counts as a position
            } else {
                ++p.minInt;
            }
        } else if (ch == QLatin1Char('#')) {
            p.hasDigits = true;
            if (afterPoint)
                ++p.maxFrac;
        }
    }
    // Required fraction digits are the positions up to the last "0".
    if (afterPoint) {
        int pos = 0, lastZero = 0, total = 0;
        bool ap = false;
        for (int i = first; i <= last; ++i) {
            const QChar ch = sec[i];
            if (ch == QLatin1Char('.')) {
                ap = true;
                continue;
            }
            if (!ap || (ch != QLatin1Char('0') && ch != QLatin1Char('#')))
                continue;
            ++pos;
            ++total;
            if (ch == QLatin1Char('0'))
                lastZero = pos;
        }
        p.minFrac = lastZero;
        p.maxFrac = total;
    }
    return p;
}

namespace {

using Parsed = NumberPatternSection;
QStringList splitSections(const QString &pattern) { return NumberPatternSections(pattern); }
Parsed parseSection(const QString &sec) { return ReadNumberSection(sec); }

QString formatAbs(const Parsed &p, double absValue)
{
    // Round half away from zero at the shown precision.
    const QString fixed = QString::number(absValue, 'f', p.maxFrac);
    QString intPart = fixed, frac;
    const int dot = fixed.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        intPart = fixed.left(dot);
        frac = fixed.mid(dot + 1);
    }
    // Trailing zeros are dropped down to minFrac: "0.0#" turns 2.50 into "2.5".
    while (frac.size() > p.minFrac && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    // Without a required integer digit a zero integer part vanishes: "#.00" shows 0.5 as ".50".
    if (intPart == QLatin1String("0") && p.minInt == 0)
        intPart.clear();
    while (intPart.size() < p.minInt)
        intPart.prepend(QLatin1Char('0'));
    // Commas go every three digits from the right, and i > 0 keeps one off the front: 1234567
    // becomes "1,234,567".
    if (p.grouping && intPart.size() > 3) {
        QString g;
        int n = 0;
        for (int i = intPart.size() - 1; i >= 0; --i) {
            g.prepend(intPart[i]);
            if (++n % 3 == 0 && i > 0)
                g.prepend(QLatin1Char(','));
        }
        intPart = g;
    }
    QString num = intPart;
    if (!frac.isEmpty())
        num += QLatin1Char('.') + frac;
    // A section with placeholders never prints nothing: "#" shows 0 as "0".
    if (num.isEmpty() && p.hasDigits)
        num = QStringLiteral("0");
    return p.prefix + num + p.suffix;
}

} // namespace

QString FloatToText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    // Returning "0" here keeps -0.0 from printing as "-0"; other values get up to 15 significant
    // digits.
    if (value == 0)
        return QStringLiteral("0");
    return QString::number(value, 'g', 15);
}

QString FormatFloat(const QString &pattern, double value)
{
    if (pattern.isEmpty())
        return FloatToText(value);
    const QStringList secs = splitSections(pattern);
    const Parsed pos = parseSection(secs[0]);
    const double a = std::fabs(value);
    // Zero after rounding takes the zero section, and never a minus sign.
    const double rounded = QString::number(a, 'f', pos.maxFrac).toDouble();
    if (rounded == 0) {
        if (secs.size() >= 3 && !secs[2].isEmpty())
            return formatAbs(parseSection(secs[2]), 0);
        return formatAbs(pos, 0);
    }
    if (value < 0) {
        // A negative section gets the absolute value and supplies any sign as its own literal;
        // without one, '-' is put before the positive section's text.
        if (secs.size() >= 2 && !secs[1].isEmpty())
            return formatAbs(parseSection(secs[1]), a);
        return QLatin1Char('-') + formatAbs(pos, a);
    }
    return formatAbs(pos, a);
}
