/*
 * Implements Money's conversions between doubles, variants and text in whole ten-thousandths, and
 * AmountSum, which sums exactly in ten-thousandths until a value or the total leaves that range.
 * Doubles become units through roundUnits, which rounds half away from zero with a small
 * tolerance, while parse reads typed text digit by digit and never goes through a double. Each
 * AmountSum add updates both the exact sum and a compensated double sum, so value() can switch to
 * the double sum at any point without adding the values again.
 */
#include "Money.h"
#include <cmath>

namespace {
// Half away from zero; a product a hair below a half (0.85 is no exact double) still rounds up.
qint64 roundUnits(long double x)
{
    const long double a = std::fabs(x);
    long double whole = std::floor(a);
    // The tolerance lets a product just under a half round up: 8499.49999995 has a fraction of at
    // least 0.4999999, so it ends at 8500.
    if (a - whole >= 0.5L - 1e-7L)
        whole += 1;
    // The magnitude is rounded and the sign put back afterwards, so -2.5 units becomes -3 and not
    // -2.
    return x < 0 ? -qint64(whole) : qint64(whole);
}
} // namespace

Money Money::fromDouble(double v)
{
    // NaN and infinities become zero instead of going into an undefined integer conversion.
    if (!std::isfinite(v))
        return Money();
    return Money(roundUnits((long double)v * Scale));
}

Money Money::fromVariant(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return Money();
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    // Integers are whole yuan and are scaled without any rounding, so 48 becomes 480000 units.
    case QMetaType::ULongLong: return Money(v.toLongLong() * Scale);
    case QMetaType::Double:
    case QMetaType::Float: return fromDouble(v.toDouble());
    default: break;
    }
    if (const auto m = parse(v.toString()))
        return *m;
    return fromDouble(v.toDouble());
}

std::optional<Money> Money::parse(const QString &text)
{
    QString t = text.trimmed();
    t.remove(QLatin1Char(','));
    if (t.startsWith(QChar(0xFFE5)) || t.startsWith(QChar(0x00A5)))
        t.remove(0, 1);
    bool negative = false;
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        negative = t.startsWith(QLatin1Char('-'));
        t.remove(0, 1);
    }
    if (t.isEmpty())
        return std::nullopt;
    const int point = t.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? t : t.left(point);
    QString frac = point < 0 ? QString() : t.mid(point + 1);
    // A lone "." is no number, but ".5" and "5." both are.
    if (whole.isEmpty() && frac.isEmpty())
        return std::nullopt;
    // Trailing zeros beyond the fourth decimal change nothing.
    while (frac.size() > 4 && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    // Fourteen whole digits keep whole * Scale under the qint64 limit: 99999999999999 * 10000 is
    // about 1e18.
    if (frac.size() > 4 || whole.size() > 14)
        return std::nullopt;
    for (const QChar c : whole + frac)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    qint64 units = whole.isEmpty() ? 0 : whole.toLongLong() * Scale;
    // The fraction is padded to four digits, so "47.5" gives "5000" and 475000 units in all.
    units += (frac + QString(4 - frac.size(), QLatin1Char('0'))).toLongLong();
    return Money(negative ? -units : units);
}

QString Money::toText() const
{
    QString s = toFixedText();
    // "47.5000" becomes "47.5", and "48.0000" is trimmed to "48." and then "48".
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return s;
}

QString Money::toFixedText() const
{
    // The magnitude is split with its sign kept apart, so -1 unit prints as "-0.0001": 1 / Scale
    // is 0 and the remainder is padded to "0001".
    const qint64 a = m_units < 0 ? -m_units : m_units;
    return (m_units < 0 ? QStringLiteral("-") : QString()) + QString::number(a / Scale) + QLatin1Char('.') +
           QStringLiteral("%1").arg(a % Scale, 4, 10, QLatin1Char('0'));
}

Money Money::times(double factor) const
{
    if (!std::isfinite(factor))
        return Money();
    // The rounding happens once, on the long double product: 100001 units times 0.5 gives 50000.5,
    // which rounds to 50001.
    return Money(roundUnits((long double)m_units * (long double)factor));
}

namespace {
// Beyond this many ten-thousandths a sum leaves the doubles' exact integers.
constexpr qint64 ExactLimit = qint64(1) << 52;
} // namespace

void AmountSum::addFloat(double v)
{
    // Neumaier's compensated sum: what each addition rounds away is kept and added at the end.
    const double t = m_sum + v;
    // The larger of the two magnitudes decides which term's low bits the addition lost.
    if (std::fabs(m_sum) >= std::fabs(v))
        m_carry += (m_sum - t) + v;
    else
        m_carry += (v - t) + m_sum;
    m_sum = t;
}

void AmountSum::add(double v)
{
    ++m_count;
    addFloat(v);
    if (!m_exact)
        return;
    // An amount is the double nearest to its ten-thousandths: 0.1 is, 0.1 + 0.2 is not.
    const double units = std::nearbyint(v * double(Money::Scale));
    if (!std::isfinite(units) || std::fabs(units) >= double(ExactLimit) || units / double(Money::Scale) != v) {
        m_exact = false;
        return;
    }
    m_units += qint64(units);
    if (m_units >= ExactLimit || m_units <= -ExactLimit)
        m_exact = false;
}

void AmountSum::add(qint64 v)
{
    ++m_count;
    addFloat(double(v));
    if (!m_exact)
        return;
    // The bound is checked before multiplying, so v * Scale cannot overflow.
    if (v >= ExactLimit / Money::Scale || v <= -ExactLimit / Money::Scale) {
        m_exact = false;
        return;
    }
    m_units += v * Money::Scale;
    if (m_units >= ExactLimit || m_units <= -ExactLimit)
        m_exact = false;
}

double AmountSum::value() const
{
    if (m_exact)
        return double(m_units) / double(Money::Scale);
    // The carry is added once, at the end, to the plain double sum.
    return m_sum + m_carry;
}
