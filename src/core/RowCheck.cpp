/*
 * Guards a write against changes made by another user since a row was read. ColumnsAsRead captures
 * columns of the dataset's current row; RequireRowAsRead later reads them again through LockRow,
 * which on a server connection also locks the row with "for update". It throws DbError with
 * ChangedByOtherText when the row is gone or any value differs under SameStoredValue.
 * RequireOneRow raises the same error from a statement's changed-row count, and LockRows locks a
 * set of rows on a server without reading them.
 */
#include "RowCheck.h"
#include "DataDm.h"
#include "Dataset.h"
#include "DateText.h"
#include "Money.h"

QVariantMap LockRow(TdmData &dm, const QString &table, qint64 id, const QStringList &columns)
{
    // An empty column list selects every column; table and column names go into the text as given,
    // and only the id is a bound parameter.
    QString sql = QStringLiteral("select ") +
                  (columns.isEmpty() ? QStringLiteral("*") : columns.join(QLatin1Char(','))) +
                  QStringLiteral(" from ") + table + QStringLiteral(" where F_ID = :ID");
    // The row lock is taken only on a server connection; on the file the query only reads.
    if (dm.ADOcnn.isServer())
        sql += QStringLiteral(" for update");
    const ResultSet rs = dm.ADOcnn.select(sql, {{QStringLiteral("ID"), id}});
    QVariantMap row;
    if (rs.rows.empty())
        return row;
    // Only the first row is used, and its values are keyed by the names the result reports.
    for (int c = 0; c < rs.fields.size(); ++c)
        row.insert(rs.fields[c].name, rs.rows.front().value(c));
    return row;
}

void LockRows(TdmData &dm, const QString &table, const QString &condition, const QVariantMap &params)
{
    // On a file connection this does nothing.
    if (dm.ADOcnn.isServer())
        dm.ADOcnn.select(QStringLiteral("select F_ID from ") + table + QStringLiteral(" where ") + condition +
                             QStringLiteral(" for update"),
                         params);
}

namespace {
bool isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float: return true;
    default: return false;
    }
}

QString storedText(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDate)
        return DateText(v.toDate());
    if (v.typeId() == QMetaType::QDateTime)
        return StoredDateText(v.toDateTime());
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return v.toString();
}
} // namespace

bool SameStoredValue(const QVariant &a, const QVariant &b)
{
    const bool an = a.isNull() || !a.isValid(), bn = b.isNull() || !b.isValid();
    if (an || bn) {
        // An empty text and a null are the same to the clerk.
        return (an || storedText(a).isEmpty()) && (bn || storedText(b).isEmpty());
    }
    if (isNumber(a) || isNumber(b) || a.typeId() == QMetaType::Bool || b.typeId() == QMetaType::Bool) {
        if ((isNumber(a) || a.typeId() == QMetaType::Bool) && (isNumber(b) || b.typeId() == QMetaType::Bool))
            return Money::fromDouble(a.toDouble()) == Money::fromDouble(b.toDouble());
    }
    // Dates and date-times are compared through their stored text, so a QDate matches the text the
    // file keeps for it.
    return storedText(a) == storedText(b);
}

void RequireRowAsRead(TdmData &dm, const QString &table, qint64 id, const QVariantMap &asRead)
{
    const QVariantMap now = LockRow(dm, table, id, asRead.keys());
    if (now.isEmpty())
        throw DbError(ChangedByOtherText, 2);
    for (auto it = asRead.cbegin(); it != asRead.cend(); ++it) {
        QVariant current;
        // Names are matched without regard to case; a column missing from the result stays null
        // and so counts as empty.
        for (auto n = now.cbegin(); n != now.cend(); ++n)
            if (n.key().compare(it.key(), Qt::CaseInsensitive) == 0)
                current = n.value();
        if (!SameStoredValue(current, it.value()))
            throw DbError(ChangedByOtherText, 2);
    }
}

QVariantMap ColumnsAsRead(const Dataset &q, const QStringList &columns)
{
    QVariantMap row;
    // Without an active dataset or a current row, an empty map is returned.
    if (!q.active() || q.recNo() < 0)
        return row;
    for (const QString &c : columns)
        row.insert(c, q.value(c));
    return row;
}

void RequireOneRow(int changed)
{
    // Both zero and more than one changed row throw.
    if (changed != 1)
        throw DbError(ChangedByOtherText, 2);
}
