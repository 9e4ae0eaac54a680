/*
 * Converts between dates and the stored text forms in both directions. Three fixed Qt patterns
 * write dates. ParseDateText reads input by trying the date expression first and the bare-time
 * expression second. CanonicalDateText and DateTimeFromText both go through ParseDateText, so they
 * accept exactly the same texts, and StoredDateText writes a midnight moment as a date alone.
 */
#include "DateText.h"
#include "Clock.h"
#include <QRegularExpression>
#include <cmath>

QString DateText(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }
QString DateTimeText(const QDateTime &dt) { return dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")); }
QString TimeText(const QTime &t) { return t.toString(QStringLiteral("hh:mm:ss")); }

std::optional<DateParts> ParseDateText(const QString &text)
{
    static const QRegularExpression dateRe(QStringLiteral(
        R"(^(\d{1,4})[-/](\d{1,2})(?:[-/](\d{1,2}))?(?:[ T]+(\d{1,2}):(\d{1,2})(?::(\d{1,2})(?:\.\d*)?)?)?$)"));
    static const QRegularExpression timeRe(QStringLiteral(R"(^(\d{1,2}):(\d{1,2})(?::(\d{1,2})(?:\.\d*)?)?$)"));
    const QString s = text.trimmed();
    DateParts d;
    auto m = dateRe.match(s);
    if (m.hasMatch()) {
        const QString first = m.captured(1);
        // With three date parts the first must be a four-digit year, so "12-9-2026" returns
        // nullopt instead of being read as month and day.
        if (m.hasCaptured(3)) {
            if (first.size() != 4)
                return std::nullopt;
            d.date = QDate(first.toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        } else if (first.size() == 4) {
            d.date = QDate(first.toInt(), m.captured(2).toInt(), 1);
        } else {
            // Two parts with a short first part are month and day of the current year from Clock,
            // e.g. "12-9" is December 9 of today's year.
            d.date = QDate(Clock::today().year(), first.toInt(), m.captured(2).toInt());
        }
        if (m.hasCaptured(4)) {
            d.time = QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
            d.hasTime = true;
        }
    } else if (m = timeRe.match(s); m.hasMatch()) {
        d.date = OleEpoch;
        d.time = QTime(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        d.hasTime = true;
    } else {
        return std::nullopt;
    }
    // QDate and QTime reject out-of-range parts such as month 13 or hour 25, so such text yields
    // nullopt rather than an invalid value.
    if (!d.date.isValid() || !d.time.isValid())
        return std::nullopt;
    return d;
}

std::optional<DateParts> DateFromSerial(double serial)
{
    const double days = std::floor(serial);
    // A fraction that rounds up to a whole day carries into the date: serial 1.999999999 gives
    // days 1 and secs 86400, hence OleEpoch+2 at 00:00.
    qint64 secs = std::llround((serial - days) * 86400.0);
    DateParts d;
    d.date = OleEpoch.addDays(static_cast<qint64>(days) + secs / 86400);
    secs %= 86400;
    d.time = QTime(0, 0).addSecs(static_cast<int>(secs));
    d.hasTime = secs != 0;
    return d.date.isValid() ? std::optional(d) : std::nullopt;
}

QString StoredDateText(const QDateTime &dt)
{
    return dt.time() == QTime(0, 0) ? DateText(dt.date()) : DateTimeText(dt);
}

QString CanonicalDateText(const QString &text, bool timeOfDay)
{
    const auto d = ParseDateText(text);
    if (!d)
        return text;
    if (timeOfDay)
        return TimeText(d->time);
    return StoredDateText(QDateTime(d->date, d->time));
}

QDateTime DateTimeFromText(const QString &text)
{
    const auto d = ParseDateText(text);
    return d ? QDateTime(d->date, d->time) : QDateTime();
}
