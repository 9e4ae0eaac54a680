#pragma once
#include <QDate>
#include <QDateTime>
#include <QTime>

// The one source of "today" and "now", so tests can pin dates (birthdays, serials, overdue days).
namespace Clock {
QDateTime now();
QDate today();
QTime time();
// Pins the clock to a fixed moment; an invalid value returns to the system clock.
void setFixed(const QDateTime &moment);
} // namespace Clock
