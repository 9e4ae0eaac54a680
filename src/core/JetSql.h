#pragma once
#include <QString>

struct sqlite3;

// Translates one statement of the shop's Jet (Access) SQL into SQLite SQL: #date# literals
// (an upper bound covers its whole day), true/false, "text" literals, & joins, TOP n,
// and the Jet functions, which run as functions registered on the connection.
QString JetToSqlite(const QString &jetSql);

// Registers the Jet functions the translator calls (Format, DateDiff, date, now, mid, ...).
// They read the replaceable clock.
void RegisterJetFunctions(sqlite3 *db);
