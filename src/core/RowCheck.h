#pragma once
#include <QString>
#include <QStringList>
#include <QVariantMap>

class Dataset;
class TdmData;

// Saves by several counters on one database. Each runs inside the save's transaction: on a
// file the transaction already holds the write lock; on the server the row read is locked
// until the save ends, so of two conflicting saves the second waits and then sees the first.
// A row gone or changed throws DbError(ChangedByOtherText, 2).

// The row's columns (all when none are named), locked; an empty map when there is no row.
QVariantMap LockRow(TdmData &dm, const QString &table, qint64 id, const QStringList &columns = {});
// Every row of the table meeting the condition, locked (nothing to do on a file, whose
// transaction holds the whole database). Saves that take several rows take them in one order
// (orders before their member), so two counters never wait for each other in a circle.
void LockRows(TdmData &dm, const QString &table, const QString &condition, const QVariantMap &params);
// The row still holds the values the window read (column → value as read); texts compare
// exactly, numbers as money (four decimals), dates by their stored text.
void RequireRowAsRead(TdmData &dm, const QString &table, qint64 id, const QVariantMap &asRead);
// The current row's values of these columns, as a window read them, for the check above.
QVariantMap ColumnsAsRead(const Dataset &q, const QStringList &columns);
// A statement meant to change exactly one row changed none: the row is gone or no longer
// meets the statement's condition.
void RequireOneRow(int changed);
// Two stored values are the same for the checks above.
bool SameStoredValue(const QVariant &a, const QVariant &b);
