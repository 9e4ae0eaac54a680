#pragma once
#include <QSet>
#include <QString>
#include <QStringList>

struct sqlite3;

// Translates one statement of the shop's Jet (Access) SQL into SQLite SQL: #date# literals
// (an upper bound covers its whole day), true/false, "text" literals, & joins, TOP n,
// and the Jet functions, which run as functions registered on the connection.
// A part it cannot translate faithfully (an unknown function, date arithmetic it cannot
// read) throws DbError naming it, rather than run with another meaning. dateColumns: the
// names (lower case) of the columns that hold dates, so "F_endDate + 1" adds a day.
QString JetToSqlite(const QString &jetSql, const QSet<QString> &dateColumns = {});

// The same for PostgreSQL, where the Jet functions are the schema's own (resources/pg_jet.sql):
// ":name" parameters become $1, $2, … in the order of paramNames; date() and now() read the
// program's clock; Like ignores case; iif() becomes CASE; a query read as a table gets a name.
QString JetToPostgres(const QString &jetSql, const QSet<QString> &dateColumns = {}, QStringList *paramNames = nullptr);

// A native SQLite script (schema, temporary tables) for PostgreSQL: column types mapped
// (texts without regard to case, dates kept as texts, yes/no as integers, CURRENCY as
// numeric(19,4)), pragmas dropped.
// names collects the spelt names (mixed case) the script uses.
QString SqliteScriptToPostgres(const QString &script, QStringList *names = nullptr);

// A native script's column types as the file keeps them: CURRENCY (money, four decimals) is
// a double there, written rounded; the server's is exact (see SqliteScriptToPostgres).
QString SqliteScriptTypes(const QString &script);

// Registers the Jet functions the translator calls (Format, DateDiff, date, now, mid, ...).
// They read the replaceable clock.
void RegisterJetFunctions(sqlite3 *db);
