#include "ShopCopy.h"
#include "Connection.h"
#include "Schema.h"
#include "SqlQuote.h"
#include <QSet>

namespace {

constexpr int PageRows = 5000;  // rows read from the source at a time
constexpr int InsertRows = 250; // rows per insert statement

QString literal(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return QStringLiteral("NULL");
    switch (v.typeId()) {
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Int:
    case QMetaType::LongLong: return QString::number(v.toLongLong());
    case QMetaType::Double: return QString::number(v.toDouble(), 'g', 17);
    default: return QuotedSql(v.toString());
    }
}

QStringList shopTables(Connection &c)
{
    QStringList out;
    const QString sql = c.isServer() ? QStringLiteral("select tablename from pg_tables where schemaname = "
                                                      "'public' and tablename <> 'jet_version' order by 1")
                                     : QStringLiteral("select name from sqlite_master where type = 'table' and name "
                                                      "not like 'sqlite%' order by 1");
    for (const Row &r : c.select(sql).rows)
        out << r.value(0).toString();
    return out;
}

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

bool CopyShopDatabase(const QString &from, const QString &to, const std::function<void(const QString &)> &progress,
                      QString *error)
{
    Connection src;
    if (!src.open(from, error))
        return false;
    try {
        if (src.tableColumns(QStringLiteral("OperList")).isEmpty())
            return fail(error, QStringLiteral("这不是本系统的数据库：") + from);
        const int version = std::max(1, src.schemaVersion());
        if (version != CurrentSchemaVersion)
            return fail(error, QStringLiteral("源数据库版本为 %1，本程序为版本 %2：请先用本程序打开它（升级）再复制！")
                                   .arg(version)
                                   .arg(CurrentSchemaVersion));
    } catch (const DbError &e) {
        return fail(error, e.text());
    }
    if (!CreateDefaultDatabase(to, error))
        return false;
    Connection dst;
    if (!dst.open(to, error))
        return false;
    try {
        QSet<QString> targetTables;
        for (const QString &t : shopTables(dst))
            targetTables.insert(t.toLower());
        TransactionGuard tx(dst);
        // The new database's seed rows give way to the copied ones.
        for (const QString &t : shopTables(dst))
            dst.exec(QStringLiteral("delete from ") + t);
        for (const QString &table : shopTables(src)) {
            if (!targetTables.contains(table.toLower()))
                return fail(error, QStringLiteral("目标数据库缺少数据表 ") + table);
            QSet<QString> targetCols;
            for (const QString &c : dst.tableColumns(table))
                targetCols.insert(c.toLower());
            QStringList cols;
            for (const QString &c : src.tableColumns(table))
                if (targetCols.contains(c.toLower()))
                    cols << c;
            const qint64 total = src.scalar(QStringLiteral("select count(*) from ") + table).toLongLong();
            const QString head =
                QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(table, cols.join(QLatin1Char(',')));
            qint64 done = 0;
            qint64 lastId = std::numeric_limits<qint64>::min();
            const QString read = QStringLiteral("select top %1 %2 from %3 where F_ID > :last order by F_ID")
                                     .arg(PageRows)
                                     .arg(cols.join(QLatin1Char(',')), table);
            for (;;) {
                const ResultSet page = src.select(read, {{QStringLiteral("last"), lastId}});
                if (page.rows.empty())
                    break;
                QString sql;
                int inStatement = 0;
                const int idCol = int(cols.indexOf(QStringLiteral("F_ID")));
                for (const Row &r : page.rows) {
                    QStringList values;
                    for (int c = 0; c < cols.size(); ++c)
                        values << literal(r.value(c));
                    sql += (inStatement == 0 ? head : QStringLiteral(",")) + QLatin1Char('(') +
                           values.join(QLatin1Char(',')) + QLatin1Char(')');
                    if (++inStatement == InsertRows) {
                        dst.execNative(sql);
                        sql.clear();
                        inStatement = 0;
                    }
                    lastId = r.value(idCol).toLongLong();
                }
                if (inStatement > 0)
                    dst.execNative(sql);
                done += qint64(page.rows.size());
                if (progress)
                    progress(QStringLiteral("%1: %2 / %3").arg(table).arg(done).arg(total));
            }
            const qint64 copied = dst.scalar(QStringLiteral("select count(*) from ") + table).toLongLong();
            if (copied != total)
                return fail(error, QStringLiteral("数据表 %1 复制后行数不符：源 %2 行，目标 %3 行")
                                       .arg(table)
                                       .arg(total)
                                       .arg(copied));
            // New rows on the server continue after the copied numbers.
            if (dst.isServer())
                dst.execNative(QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', 'f_id'), "
                                              "coalesce((SELECT max(f_id) FROM %1), 0) + 1, false)")
                                   .arg(table.toLower()));
        }
        tx.commit();
        if (dst.isServer())
            dst.execNative(QStringLiteral("ANALYZE"));
    } catch (const DbError &e) {
        return fail(error, e.text());
    }
    return true;
}
