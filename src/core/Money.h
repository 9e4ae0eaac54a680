#pragma once
#include <QString>
#include <QVariant>
#include <QtGlobal>
#include <compare>
#include <optional>

// An amount of money as the database's currency type keeps it: whole ten-thousandths of a
// yuan. Amounts are added, compared and stored as such, so no binary rounding noise enters a
// balance or a sum; a double (a grid's value, a number box) becomes money by rounding half
// away from zero to four decimals.
class Money {
public:
    static constexpr qint64 Scale = 10000;

    constexpr Money() = default;
    static constexpr Money fromUnits(qint64 units) { return Money(units); }
    static Money fromDouble(double v);
    // A stored or bound value: a number, a numeric text (the server's currency) or null (0).
    static Money fromVariant(const QVariant &v);
    // Typed text: digits with an optional sign, point and thousands commas; nothing when it
    // is no number or has more than four decimals.
    static std::optional<Money> parse(const QString &text);

    constexpr qint64 units() const { return m_units; }
    // The nearest double: what a number box or a bound parameter takes.
    double toDouble() const { return double(m_units) / double(Scale); }
    // The shortest exact decimal text ("48", "47.5", "-0.0001"), for statements and messages.
    QString toText() const;
    // With exactly four decimals ("47.5000"), as the server's currency column reads it.
    QString toFixedText() const;

    constexpr bool isZero() const { return m_units == 0; }
    constexpr bool isNegative() const { return m_units < 0; }

    // A price times a quantity and a rate: the exact product rounded once to four decimals.
    Money times(double factor) const;

    constexpr Money operator-() const { return Money(-m_units); }
    constexpr Money operator+(Money o) const { return Money(m_units + o.m_units); }
    constexpr Money operator-(Money o) const { return Money(m_units - o.m_units); }
    Money &operator+=(Money o)
    {
        m_units += o.m_units;
        return *this;
    }
    Money &operator-=(Money o)
    {
        m_units -= o.m_units;
        return *this;
    }
    constexpr auto operator<=>(const Money &) const = default;

private:
    constexpr explicit Money(qint64 units) : m_units(units) {}
    qint64 m_units = 0;
};

// The money of a double, rounded to four decimals and back: what a money column stores.
inline double RoundMoney(double v) { return Money::fromDouble(v).toDouble(); }

// A sum of stored numbers (a column's footer, the file's sum()). While every value is an
// amount of at most four decimals, as money columns and quantities hold, the sum is kept in
// exact ten-thousandths, so 200 000 payments of 0.1 make 20000 and not 19999.99999998945;
// other values are summed with compensation for the rounding of each addition.
class AmountSum {
public:
    void add(double v);
    void add(qint64 v);
    double value() const;
    bool empty() const { return m_count == 0; }

private:
    void addFloat(double v);
    qint64 m_units = 0;
    bool m_exact = true;
    double m_sum = 0, m_carry = 0;
    qint64 m_count = 0;
};
