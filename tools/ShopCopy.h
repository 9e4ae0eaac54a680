#pragma once
#include <QString>
#include <functional>

// How far a copy is: rows of `table` copied so far out of `total`.
using CopyProgress = std::function<void(const QString &table, qint64 done, qint64 total)>;

// Copies a whole shop database to a new one: a file to a server database or back, or file to
// file. The source must be of this program's schema version; the target is created (a file
// that does not exist yet, or an empty database on the server) and filled in one transaction,
// keeping every row's F_ID (bulk loading on the server, one prepared insert on a file); the
// row counts of both are compared before it commits. progress is told after each batch and
// once a table is done. Returns false with a reason, leaving no half-filled target rows.
bool CopyShopDatabase(const QString &from, const QString &to, const CopyProgress &progress, QString *error);
