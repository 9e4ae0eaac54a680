#pragma once
#include <QDate>
#include <QString>
#include <QStringList>

// The two birthday lists. Members without a birthday (stored 1900-08-14 or earlier than
// 1901-08-14) are in neither.
namespace BirthdayStore {
// Members born in the month; F_num is the birthday's day of the month minus today's.
QString MonthStatement(int month);
// The n days from today as 'MM-dd' texts, crossing the year end where the range does.
QStringList DayTexts(int days, const QDate &today);
// Members whose birthday is one of those days; F_num counts the days from today to the
// birthday, both taken in the current year (negative for January across the year end).
QString DayStatement(int days, const QDate &today);
} // namespace BirthdayStore
