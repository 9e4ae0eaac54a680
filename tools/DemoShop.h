#pragma once
#include <QString>
#include <QtGlobal>

class TdmData;

// Rows a demo shop was filled with.
struct DemoCounts {
    qint64 members = 0; // besides the walk-in member
    qint64 orders = 0;
    qint64 lines = 0;
    qint64 recharges = 0;
    qint64 compensations = 0;
    qint64 handovers = 0;
    qint64 logRows = 0;
};

inline constexpr quint64 DemoSeed = 20100126;

// Fills a fresh shop database (this program's schema and seed rows only) with `years` of a
// busy laundry's business ending at Clock::now(): price list, characteristics, options,
// staff, members with levels and cards, orders in every state with their lines, payments,
// recharges, re-wash, compensation, cancellation, shift handovers and the operation log.
// Nothing lies in the future, so the next order, member and compensation numbers drawn
// today continue the demo's. The same seed and clock give the same database. Fractions of
// a year are allowed (tests use a few weeks). Ends with ANALYZE. Throws DbError.
DemoCounts MakeDemoShop(TdmData &dm, double years, quint64 seed = DemoSeed);

// Creates the default database file in `folder` and fills it as above. False with the reason
// when the file exists already or cannot be made; a half-made file is removed.
bool MakeDemoShop(const QString &folder, double years, quint64 seed, QString *error, DemoCounts *counts = nullptr);
