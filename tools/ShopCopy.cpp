/*
 * Copies every table of a shop database into a newly created one, using a bulk writer suited to
 * the target. CopyShopDatabase checks the source, creates the target and empties its seed rows
 * inside one transaction. Then, for each source table, it keeps the columns both sides share and
 * drops the target's secondary indexes. It reads source rows in pages ordered by F_ID and hands
 * each page to a Writer. A Writer must get begin, then any number of write calls, then end, once
 * per table: ServerWriter streams COPY text through libpq and FileWriter steps one prepared SQLite
 * insert per row. After each table the indexes are rebuilt, row counts compared and, on the
 * server, the F_ID sequence moved on.
 */
#include "ShopCopy.h"
#include "Connection.h"
#include "Schema.h"
#include <QSet>
#include <charconv>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace {

constexpr int PageRows = 20000;    // rows read from the source at a time
// The buffer is flushed only after a whole row once it holds at least 1,048,576 bytes, so a chunk
// may exceed this by one row.
constexpr int CopyChunk = 1 << 20; // bytes handed to the server at a time

// Table names sorted by name, so tables are copied alphabetically; the server list leaves out
// jet_version and the file list leaves out SQLite's own tables.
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

// The secondary indexes of a table, as statements that make them again: a table is loaded
// without them and they are built once at the end, much quicker than row by row.
QStringList dropIndexes(Connection &c, const QString &table)
{
    // On the server, indexes named like a constraint (such as a primary key) are kept, since DROP
    // INDEX cannot remove them; on a file, automatic indexes have null sql and are left alone. The
    // server compares against the lower-cased name because its catalog holds folded names.
    const QString sql =
        c.isServer() ? QStringLiteral("select indexname, indexdef from pg_indexes where schemaname = 'public' and "
                                      "tablename = lower('%1') and indexname not in "
                                      "(select conname from pg_constraint)")
                     : QStringLiteral("select name, sql from sqlite_master where type = 'index' and tbl_name = '%1' "
                                      "and sql is not null");
    QStringList remade;
    for (const Row &r : c.select(sql.arg(table)).rows) {
        c.execNative(QStringLiteral("DROP INDEX ") + r.value(0).toString());
        remade << r.value(1).toString();
    }
    return remade;
}

// Stores the text only when error is given and returns false, so callers can write return
// fail(...).
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// Without a precision, to_chars writes the shortest text that reads back as the same double, e.g.
// 0.1 becomes "0.1", so the server stores the exact value.
void appendNumber(QByteArray &out, double d)
{
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, d);
    out.append(buf, res.ptr - buf);
}

// Where the rows go: one table at a time, a page of source rows at a time.
class Writer {
public:
    virtual ~Writer() = default;
    virtual void begin(const QString &table, const QStringList &columns) = 0;
    virtual void write(const RowStore &rows) = 0;
    virtual void end() = 0;
};

// The server's bulk load (COPY … FROM STDIN, text format): no statement per row to parse.
class ServerWriter : public Writer {
public:
    explicit ServerWriter(PGconn *conn) : m_conn(conn) {}
    ~ServerWriter() override
    {
        // A failure left the load open: end it so the transaction can be rolled back.
        if (m_open) {
            // Ending with a message makes the server fail the COPY; draining every result returns
            // the connection to a state where the transaction can be rolled back.
            PQputCopyEnd(m_conn, "copy abandoned");
            while (PGresult *r = PQgetResult(m_conn))
                PQclear(r);
        }
    }
    // Only a PGRES_COPY_IN answer puts the connection in copy mode; otherwise the server's message
    // is thrown and m_open stays false, so the destructor does nothing.
    void begin(const QString &table, const QStringList &columns) override
    {
        const QByteArray sql =
            "COPY " + table.toUtf8() + " (" + columns.join(QLatin1Char(',')).toUtf8() + ") FROM STDIN";
        PGresult *r = PQexec(m_conn, sql.constData());
        const bool ok = PQresultStatus(r) == PGRES_COPY_IN;
        PQclear(r);
        if (!ok)
            throw DbError(QString::fromUtf8(PQerrorMessage(m_conn)).trimmed());
        m_open = true;
    }
    // Each row becomes one line of tab-separated fields: Null as \N, Int and Bool as integers,
    // Real via appendNumber, Text escaped.
    void write(const RowStore &rows) override
    {
        for (int r = 0; r < rows.rowCount(); ++r) {
            for (int c = 0; c < rows.columnCount(); ++c) {
                if (c > 0)
                    m_buf.append('\t');
                switch (rows.tag(r, c)) {
                case RowStore::Null: m_buf.append("\\N", 2); break;
                case RowStore::Int:
                case RowStore::Bool: m_buf.append(QByteArray::number(rows.value(r, c).toLongLong())); break;
                case RowStore::Real: appendNumber(m_buf, rows.number(r, c)); break;
                case RowStore::Text: escaped(rows.text(r, c).toUtf8()); break;
                }
            }
            m_buf.append('\n');
            if (m_buf.size() >= CopyChunk)
                flush();
        }
    }
    void end() override
    {
        flush();
        // Cleared before ending, so a failure below does not make the destructor end the copy a
        // second time.
        m_open = false;
        if (PQputCopyEnd(m_conn, nullptr) != 1)
            throw DbError(QString::fromUtf8(PQerrorMessage(m_conn)).trimmed());
        QString failure;
        // Every pending result must be read before the connection accepts another command; only
        // the first failure's message is kept.
        while (PGresult *r = PQgetResult(m_conn)) {
            if (PQresultStatus(r) != PGRES_COMMAND_OK && failure.isEmpty())
                failure = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
            PQclear(r);
        }
        if (!failure.isEmpty())
            throw DbError(failure);
    }

private:
    // These four characters would otherwise be read as escapes, field or row separators in COPY
    // text, e.g. a tab inside "a<TAB>b" is sent as a, backslash, t, b.
    void escaped(const QByteArray &text)
    {
        for (const char ch : text) {
            switch (ch) {
            case '\\': m_buf.append("\\\\", 2); break;
            case '\t': m_buf.append("\\t", 2); break;
            case '\n': m_buf.append("\\n", 2); break;
            case '\r': m_buf.append("\\r", 2); break;
            default: m_buf.append(ch);
            }
        }
    }
    void flush()
    {
        if (m_buf.isEmpty())
            return;
        // PQputCopyData returns 1 when the data was queued; anything else is thrown with the
        // connection's message.
        if (PQputCopyData(m_conn, m_buf.constData(), int(m_buf.size())) != 1)
            throw DbError(QString::fromUtf8(PQerrorMessage(m_conn)).trimmed());
        m_buf.clear();
    }
    PGconn *m_conn;
    QByteArray m_buf;
    bool m_open = false;
};

// A file: one prepared insert run for every row.
class FileWriter : public Writer {
public:
    explicit FileWriter(sqlite3 *db) : m_db(db) {}
    ~FileWriter() override { sqlite3_finalize(m_stmt); }
    // Any statement left from the previous table is finalized first; three columns give VALUES
    // (?,?,?).
    void begin(const QString &table, const QStringList &columns) override
    {
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        const QByteArray sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')))
                                   .toUtf8();
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        check(sqlite3_prepare_v2(m_db, sql.constData(), -1, &m_stmt, nullptr));
    }
    void write(const RowStore &rows) override
    {
        for (int r = 0; r < rows.rowCount(); ++r) {
            for (int c = 0; c < rows.columnCount(); ++c) {
                switch (rows.tag(r, c)) {
                case RowStore::Null: sqlite3_bind_null(m_stmt, c + 1); break;
                case RowStore::Int:
                case RowStore::Bool: sqlite3_bind_int64(m_stmt, c + 1, rows.value(r, c).toLongLong()); break;
                case RowStore::Real: sqlite3_bind_double(m_stmt, c + 1, rows.number(r, c)); break;
                case RowStore::Text: {
                    const QByteArray t = rows.text(r, c).toUtf8();
                    // SQLITE_TRANSIENT makes SQLite take its own copy, since t is destroyed at the
                    // end of this case.
                    sqlite3_bind_text(m_stmt, c + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
                    break;
                }
                }
            }
            const int rc = sqlite3_step(m_stmt);
            // Reset right after stepping so the statement can run again for the next row; every
            // column is bound again per row.
            sqlite3_reset(m_stmt);
            // Any result other than SQLITE_DONE is thrown with SQLite's current error message.
            if (rc != SQLITE_DONE)
                check(rc);
        }
    }
    void end() override
    {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
    }

private:
    void check(int rc)
    {
        if (rc != SQLITE_OK)
            throw DbError(QString::fromUtf8(sqlite3_errmsg(m_db)));
    }
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
};

} // namespace

// The source is checked before the target is created, so a foreign or outdated source leaves no
// target behind.
bool CopyShopDatabase(const QString &from, const QString &to, const CopyProgress &progress, QString *error)
{
    Connection src;
    if (!src.open(from, error))
        return false;
    try {
        // A source without an OperList table is taken as not being this program's database.
        if (src.tableColumns(QStringLiteral("OperList")).isEmpty())
            return fail(error, QStringLiteral("这不是本系统的数据库：") + Connection::ShownTarget(from));
        // A version below 1 counts as 1.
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
        // Lower-cased so table and column names match even when the server has folded them.
        QSet<QString> targetTables;
        for (const QString &t : shopTables(dst))
            targetTables.insert(t.toLower());
        TransactionGuard tx(dst);
        // SET LOCAL lasts only until this transaction ends; the extra memory serves the index
        // rebuilds.
        if (dst.isServer())
            dst.execNative(QStringLiteral("SET LOCAL maintenance_work_mem = '256MB'"));
        // The new database's seed rows give way to the copied ones.
        for (const QString &t : shopTables(dst))
            dst.exec(QStringLiteral("delete from ") + t);
        std::unique_ptr<Writer> writer;
        if (dst.isServer())
            writer = std::make_unique<ServerWriter>(dst.serverHandle());
        else
            writer = std::make_unique<FileWriter>(dst.handle());
        for (const QString &table : shopTables(src)) {
            if (!targetTables.contains(table.toLower()))
                return fail(error, QStringLiteral("目标数据库缺少数据表 ") + table);
            QSet<QString> targetCols;
            for (const QString &c : dst.tableColumns(table))
                targetCols.insert(c.toLower());
            // Source columns missing on the target are left out; target columns missing in the
            // source are not named in the insert.
            QStringList cols;
            for (const QString &c : src.tableColumns(table))
                if (targetCols.contains(c.toLower()))
                    cols << c;
            // F_ID is the paging key; idCol is its position in the selected columns, used to read
            // each page's last id.
            int idCol = -1;
            for (int c = 0; c < cols.size() && idCol < 0; ++c)
                if (cols[c].compare(QLatin1String("F_ID"), Qt::CaseInsensitive) == 0)
                    idCol = c;
            if (idCol < 0)
                return fail(error, QStringLiteral("数据表 %1 没有 F_ID 列").arg(table));
            const qint64 total = src.scalar(QStringLiteral("select count(*) from ") + table).toLongLong();
            // Each page resumes after the last F_ID read, so no rows are skipped over with an
            // offset; ordering by F_ID is what makes this resume point valid.
            const QString read = QStringLiteral("select top %1 %2 from %3 where F_ID > :last order by F_ID")
                                     .arg(PageRows)
                                     .arg(cols.join(QLatin1Char(',')), table);
            const QStringList indexes = dropIndexes(dst, table);
            writer->begin(table, cols);
            qint64 done = 0;
            // Starting below any possible id makes the first page begin at the smallest F_ID.
            qint64 lastId = std::numeric_limits<qint64>::min();
            QVector<FieldDef> fields;
            RowStore page;
            for (;;) {
                src.selectInto(read, {{QStringLiteral("last"), lastId}}, fields, page);
                if (page.rowCount() == 0)
                    break;
                writer->write(page);
                lastId = page.value(page.rowCount() - 1, idCol).toLongLong();
                done += page.rowCount();
                // Reported inside the loop only while unfinished; the call after the loop always
                // reports the end, e.g. 45,000 rows give 20,000, 40,000, then 45,000.
                if (progress && done < total)
                    progress(table, done, total);
            }
            writer->end();
            for (const QString &index : indexes)
                dst.execNative(index);
            if (progress)
                progress(table, done, total);
            // Counting the target after the load catches rows that were read but not stored before
            // anything is committed.
            const qint64 copied = dst.scalar(QStringLiteral("select count(*) from ") + table).toLongLong();
            if (copied != total)
                return fail(
                    error,
                    QStringLiteral("数据表 %1 复制后行数不符：源 %2 行，目标 %3 行").arg(table).arg(total).arg(copied));
            // New rows on the server continue after the copied numbers.
            if (dst.isServer())
                dst.execNative(QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', 'f_id'), "
                                              "coalesce((SELECT max(f_id) FROM %1), 0) + 1, false)")
                                   .arg(table.toLower()));
        }
        // Released before commit so no prepared statement or open COPY remains when the
        // transaction ends.
        writer.reset();
        tx.commit();
        // VACUUM cannot run inside a transaction, so it comes after the commit.
        if (dst.isServer())
            dst.execNative(QStringLiteral("VACUUM ANALYZE")); // index-only reads need the visibility map
    } catch (const DbError &e) {
        // Any DbError from the connections or writers becomes false with its text.
        return fail(error, e.text());
    }
    return true;
}
