#pragma once
#include <QString>
#include <functional>

// Copies a whole shop database to a new one: a file to a server database or back, or file to
// file. The source must be of this program's schema version; the target is created (a file
// that does not exist yet, or an empty database on the server) and filled in one transaction,
// keeping every row's F_ID; the row counts of both are compared before it commits. progress
// receives a line per step. Returns false with a reason, leaving no half-filled target rows.
bool CopyShopDatabase(const QString &from, const QString &to, const std::function<void(const QString &)> &progress,
                      QString *error);
