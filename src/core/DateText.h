#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <optional>

// The one place where dates become text and text becomes dates. Stored and bound forms are
// "yyyy-MM-dd", "yyyy-MM-dd hh:mm:ss" and "hh:mm:ss", so text order is date order.
QString DateText(const QDate &d);          // "yyyy-MM-dd"
QString DateTimeText(const QDateTime &dt); // "yyyy-MM-dd hh:mm:ss"
QString TimeText(const QTime &t);          // "hh:mm:ss"

// Day 0 of Access date serials, and the date a bare time of day is read on.
inline const QDate OleEpoch{1899, 12, 30};

struct DateParts {
    QDate date;
    QTime time{0, 0};
    bool hasTime = false;
};
// Reads "yyyy-MM-dd[ hh:nn[:ss]]" ('/' or 'T' also accepted), "yyyy-MM" (its first day),
// "MM-dd" (that day of the current year) or a bare "hh:nn[:ss]" (on OleEpoch).
std::optional<DateParts> ParseDateText(const QString &text);
// The same as a date-time; invalid when the text is no date.
QDateTime DateTimeFromText(const QString &text);
// An Access date serial (days since OleEpoch, the fraction the time of day).
std::optional<DateParts> DateFromSerial(double serial);

// The stored form of a moment: "yyyy-MM-dd" at midnight, else "yyyy-MM-dd hh:mm:ss", so
// "= #2026-12-12#" finds a midnight value and text order stays date order.
QString StoredDateText(const QDateTime &dt);
// A date written in another form ("2026/12/9", "2026-12-12 00:00:00") in the stored form;
// a time of day as "hh:mm:ss" when timeOfDay. Text that is no date comes back unchanged.
QString CanonicalDateText(const QString &text, bool timeOfDay = false);
