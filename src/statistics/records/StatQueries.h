#pragma once
#include <QDate>
#include <QString>

// The statements of the statistics lists and the overdue reminder, built from the filter
// controls' values. Text filters are trimmed and quoted; a blank text adds no condition.
namespace StatQueries {

inline QString OpenFrom() { return QStringLiteral("1900-08-14"); }
inline QString OpenTo() { return QStringLiteral("3000-08-14"); }

enum class Flag { All, Yes, No }; // "全  部" / "有…" / "无…"

struct Filter {
    // The range chosen with the period choice (registration, or pick-up in the overdue list),
    // and the free pair of pickers; "yyyy-mm-dd", open bounds as the pickers give them.
    QString fromDate = OpenFrom(), toDate = OpenTo();
    QString fromDate1 = OpenFrom(), toDate1 = OpenTo();
    QString khCode, khName, ywCode, ywName, ywGuahao, fwType;
    bool includeTaken = false; // "包含已取走"
    Flag compensated = Flag::All, rewashed = Flag::All;
    // Recharge list only.
    QString phone, memberType, memo;
};

// "本年": 1 January and 31 December of the day's year.
QString YearStart(const QDate &day);
QString YearEnd(const QDate &day);

// Garment lines with their order (received-garment list and today's intake). The taken
// condition is added only when asked for: today's intake leaves it to the client filter.
QString GarmentLines(const Filter &f, bool takenCondition = true);
// Orders still holding a garment in the shop (order summary).
QString OrderSummary(const Filter &f);
// Every order of the period (member consumption).
QString Consumption(const Filter &f);
QString Recharges(const Filter &f);
QString Compensations(const Filter &f);
QString Cancelled(const Filter &f);
QString Rewashed(const Filter &f);
// Orders by pick-up date: fromDate/toDate are the pick-up range, fromDate1/toDate1 registration.
QString Overdue(const Filter &f);
// The garment lines of the master row's order, parameter :F_code.
QString OrderLines();

// The reminder: orders due between the bounds, with the days from today in f_num.
QString Reminder(const QString &from, const QString &to);

// The drop-down lists: service types and member types.
QString ServiceTypesSql();
QString MemberTypesSql();

} // namespace StatQueries
