#pragma once
#include <QSet>
#include <QString>

struct sqlite3;

// Translates one statement of the shop's Jet (Access) SQL into SQLite SQL: #date# literals
// (an upper bound covers its whole day), true/false, "text" literals, & joins, TOP n,
// and the Jet functions, which run as functions registered on the connection.
// A part it cannot translate faithfully (an unknown function, date arithmetic it cannot
// read) throws DbError naming it, rather than run with another meaning. dateColumns: the
// names (lower case) of the columns that hold dates, so "F_endDate + 1" adds a day.
QString JetToSqlite(const QString &jetSql, const QSet<QString> &dateColumns = {});

// Registers the Jet functions the translator calls (Format, DateDiff, date, now, mid, ...).
// They read the replaceable clock.
void RegisterJetFunctions(sqlite3 *db);
