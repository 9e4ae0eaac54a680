/*
 * Runs the program's SQL against a PostgreSQL server through libpq. open connects, sets up the
 * session, rejects a database with no tables unless creating, learns the schema's spellings from
 * the bundled schema script and reads which columns have a date type. run translates each
 * statement with JetToPostgres, binds its named parameters as text and, inside a transaction,
 * wraps it in a savepoint; selectInto then restores the schema's names and kinds for the result
 * columns (cached per table from pg_attribute) and fills a RowStore. fail reports a broken link
 * once through onLink, and reopen rebuilds the session, replays the scratch-table scripts and
 * drops the cached column facts.
 */
#include "ServerEngine.h"
#include "Clock.h"
#include "DateText.h"
#include "JetSql.h"
#include <QFile>
#include <QRegularExpression>
#include <charconv>
#include <cstdlib>
#include <libpq-fe.h>
#include <vector>

namespace {

// PostgreSQL's built-in type OIDs for bool, bigint, smallint, integer, real, double precision and
// numeric, as PQftype reports them; selectInto falls back on them for result columns that come
// from no table column.
constexpr unsigned kBool = 16, kInt8 = 20, kInt2 = 21, kInt4 = 23, kFloat4 = 700, kFloat8 = 701, kNumeric = 1700;

// A null pointer reads as empty text; surrounding white space, such as the line break ending a
// libpq message, is dropped.
QString pgText(const char *s) { return QString::fromUtf8(s ? s : "").trimmed(); }

// Owns one libpq result and clears it when the scope ends, also when a later call in that scope
// throws.
struct Result {
    PGresult *r = nullptr;
    ~Result() { PQclear(r); }
};

// Why a connection failed, in words the clerk can act on; the server's own text follows.
QString connectFailure(const QString &engineText)
{
    // The checks run in order on substrings of the server's text. For example, role "x" does not
    // exist has no `database "` in it, so it passes the second test and lands on the role branch.
    QString told;
    if (engineText.contains(QLatin1String("password authentication failed")) ||
        engineText.contains(QLatin1String("no password supplied")) ||
        engineText.contains(QLatin1String("authentication failed")))
        told = QStringLiteral("数据库服务器拒绝了用户名或密码！");
    else if (engineText.contains(QLatin1String("database \"")) && engineText.contains(QLatin1String("does not exist")))
        told = QStringLiteral("数据库服务器上没有这个数据库！");
    else if (engineText.contains(QLatin1String("role \"")) && engineText.contains(QLatin1String("does not exist")))
        told = QStringLiteral("数据库服务器上没有这个用户！");
    else if (engineText.contains(QLatin1String("Connection refused")) ||
             engineText.contains(QLatin1String("No such file or directory")) ||
             engineText.contains(QLatin1String("could not translate host name")) ||
             engineText.contains(QLatin1String("timeout expired")))
        told = QStringLiteral("无法连接数据库服务器（服务器未启动，或地址、端口有误）！");
    else
        told = QStringLiteral("无法连接数据库服务器！");
    // The server's own words follow in full-width parentheses, so nothing of the original message
    // is lost.
    return told + QStringLiteral("（") + engineText + QStringLiteral("）");
}

// Every parameter travels as text. Booleans become 1 or 0, and all integer kinds pass through a
// 64-bit value.
QByteArray paramText(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Bool: return v.toBool() ? "1" : "0";
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long: return QByteArray::number(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: {
        // The shortest text that reads back as the same double: 0.1 and not
        // 0.10000000000000001, which a currency column (exact decimals) would not equal.
        char buf[32];
        // With no precision given, to_chars writes the shortest form that reads back as the same
        // double.
        const auto res = std::to_chars(buf, buf + sizeof buf, v.toDouble());
        return QByteArray(buf, int(res.ptr - buf));
    }
    // Dates and times use the program's own text forms, the same ones the translated statements
    // compare against.
    case QMetaType::QDate: return DateText(v.toDate()).toUtf8();
    case QMetaType::QDateTime: return StoredDateText(v.toDateTime()).toUtf8();
    case QMetaType::QTime: return TimeText(v.toTime()).toUtf8();
    // Every other kind, QString included, is sent as its QVariant text.
    default: return v.toString().toUtf8();
    }
}

// Maps a column's format_type name to the program's field kind: the jet_ names are the schema's
// date, time and yes/no types.
FieldType typeOfName(const QString &type)
{
    if (type == QLatin1String("jet_date"))
        return FieldType::Date;
    if (type == QLatin1String("jet_datetime"))
        return FieldType::DateTime;
    if (type == QLatin1String("jet_time"))
        return FieldType::Time;
    if (type == QLatin1String("jet_bool"))
        return FieldType::Boolean;
    if (type == QLatin1String("integer") || type == QLatin1String("bigint") || type == QLatin1String("smallint"))
        return FieldType::Integer;
    // A prefix test also catches "double precision" and a numeric with precision, such as
    // "numeric(12,2)" → Float.
    if (type.startsWith(QLatin1String("double")) || type == QLatin1String("real") ||
        type.startsWith(QLatin1String("numeric")))
        return FieldType::Float;
    // Text, varchar and any type not named above read as String.
    return FieldType::String;
}

} // namespace

Connection::Server::~Server() { PQfinish(m_conn); }

// With create set, an empty database is accepted so that the schema can be made in it. Every
// failure returns null with the reason in error.
std::unique_ptr<Connection::Server> Connection::Server::open(const QString &uri, QString *error, bool create)
{
    auto s = std::make_unique<Server>();
    s->m_uri = uri.toUtf8();
    // The URI is kept so that reopen can connect with the same settings.
    s->m_conn = PQconnectdb(s->m_uri.constData());
    if (PQstatus(s->m_conn) != CONNECTION_OK) {
        if (error)
            *error = connectFailure(pgText(PQerrorMessage(s->m_conn)));
        // Returning null destroys s, and its destructor closes the failed connection.
        return nullptr;
    }
    // Server notices are dropped rather than printed by libpq's default processor.
    PQsetNoticeProcessor(
        s->m_conn, [](void *, const char *) {}, nullptr);
    try {
        s->setUpSession();
        Result tables{s->runNative("SELECT count(*) FROM pg_tables WHERE schemaname = current_schema()")};
        // Counts only the tables in the session's current schema.
        if (!create && std::atoi(PQgetvalue(tables.r, 0, 0)) == 0) {
            if (error)
                *error = QStringLiteral("这不是本系统的数据库（数据库为空或没有数据表）！");
            return nullptr;
        }
        // Result columns come back in lower case; the schema says how the program spells them.
        QFile schema(QStringLiteral(":/db/schema.sql"));
        // If the resource cannot be read, no spellings are learnt and names come back in the
        // server's lower case.
        if (schema.open(QIODevice::ReadOnly)) {
            QStringList names;
            SqliteScriptToPostgres(QString::fromUtf8(schema.readAll()), &names);
            s->learnNames(names);
        }
        s->readDateColumns();
    } catch (const DbError &e) {
        if (error)
            *error = e.text();
        return nullptr;
    }
    return s;
}

void Connection::Server::setUpSession()
{
    // UTF8 matches the QString::fromUtf8 and toUtf8 conversions used for every value and name.
    PQsetClientEncoding(m_conn, "UTF8");
    // The counter's statements are short: starting parallel workers costs them more
    // than it saves. A shop's database stays in the server's memory, where reading by
    // index costs about what reading in order does: the lists then join orders to their
    // lines by index instead of hashing every line of ten years. A row another counter
    // holds is waited for as long as the file waits for its write lock, then the save is
    // refused with the busy text instead of hanging the counter.
    execNative(QStringLiteral("SET client_min_messages = warning; SET max_parallel_workers_per_gather = 0; "
                              "SET random_page_cost = 1.1; SET lock_timeout = '5s'"));
    // Clearing the date makes the next syncToday send jet.today again, because a new session
    // starts without it.
    m_today = QDate();
}

bool Connection::Server::lost() const { return PQstatus(m_conn) != CONNECTION_OK; }

void Connection::Server::reopen()
{
    // The old session is ended first; a transaction open on it is lost with it.
    PQfinish(m_conn);
    m_conn = PQconnectdb(m_uri.constData());
    if (PQstatus(m_conn) != CONNECTION_OK)
        throw DbError(ServerFaultText("08006", pgText(PQerrorMessage(m_conn))));
    PQsetNoticeProcessor(
        m_conn, [](void *, const char *) {}, nullptr);
    try {
        setUpSession();
        // Scratch tables belong to the session, so each one is created again on the new link.
        for (const QString &script : std::as_const(m_tempScripts))
            execNative(script);
    } catch (const DbError &) {
        // Half set up is not open: the next action tries again.
        PQfinish(m_conn);
        m_conn = nullptr;
        throw;
    }
    // The recreated tables get new OIDs, so column facts keyed by the old OIDs are dropped.
    m_columns.clear();
    m_tablesRead.clear();
    // m_told makes onLink(true) fire only after a break was reported, not on every reopening.
    if (!m_told && onLink)
        onLink(true);
    m_told = true;
}

void Connection::Server::fail(PGresult *r)
{
    // With no result object, the connection's last error is read instead.
    const QString msg = pgText(r ? PQresultErrorMessage(r) : PQerrorMessage(m_conn));
    const QByteArray state = r ? QByteArray(PQresultErrorField(r, PG_DIAG_SQLSTATE)) : QByteArray();
    PQclear(r);
    // A lost link overrides the statement's own SQLSTATE with 08006, and onLink(false) fires once
    // per break.
    const bool gone = PQstatus(m_conn) != CONNECTION_OK;
    if (gone && m_told) {
        m_told = false;
        if (onLink)
            onLink(false);
    }
    throw DbError(ServerFaultText(gone ? "08006" : state.constData(), msg));
}

void Connection::Server::learnNames(const QStringList &names)
{
    // The first spelling seen for a lower-case name is kept; later variants of the same name are
    // ignored.
    for (const QString &n : names)
        if (!m_spelling.contains(n.toLower()))
            m_spelling.insert(n.toLower(), n);
}

QString Connection::Server::spelt(const QString &lower, const QString &statement) const
{
    // As the statement writes it, else as the schema does.
    for (int at = statement.indexOf(lower, 0, Qt::CaseInsensitive); at >= 0;
         at = statement.indexOf(lower, at + 1, Qt::CaseInsensitive)) {
        const int end = at + lower.size();
        auto wordChar = [&](int i) {
            return i >= 0 && i < statement.size() &&
                   (statement[i].isLetterOrNumber() || statement[i] == QLatin1Char('_'));
        };
        if (!wordChar(at - 1) && !wordChar(end))
            return statement.mid(at, lower.size());
    }
    // Otherwise the schema's spelling is used, or the lower-case name if the schema has none.
    return m_spelling.value(lower, lower);
}

void Connection::Server::syncToday()
{
    // Texts such as "12-30" are read in the program's year, which tests may set.
    const QDate today = Clock::today();
    // The setting is sent only when the day changes, not before every statement.
    if (today == m_today)
        return;
    const QByteArray day = DateText(today).toUtf8();
    const char *values[] = {day.constData()};
    // false makes jet.today hold for the whole session rather than only the current transaction.
    Result r{runNative("SELECT set_config('jet.today', $1, false)", 1, values)};
    m_today = today;
}

PGresult *Connection::Server::runNative(const QByteArray &sql, int nParams, const char *const *values)
{
    // The SQL goes to the server as given, without translation; parameters are sent as text.
    PGresult *r = nParams == 0 ? PQexec(m_conn, sql.constData())
                               : PQexecParams(m_conn, sql.constData(), nParams, nullptr, values, nullptr, nullptr, 0);
    const ExecStatusType st = PQresultStatus(r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
        fail(r);
    return r;
}

void Connection::Server::execNative(const QString &sql)
{
    Result r{runNative(sql.toUtf8())};
    // PQcmdTuples gives empty text for commands without a row count, and atoi then gives 0.
    m_changes = std::atoi(PQcmdTuples(r.r));
}

PGresult *Connection::Server::run(const QString &jetSql, const QVariantMap &params)
{
    QStringList names;
    const QByteArray sql = JetToPostgres(jetSql, m_dateColumns, &names).toUtf8();
    // texts owns the bytes and values points into them, so both must keep their size until the
    // statement has run.
    std::vector<QByteArray> texts(size_t(names.size()));
    std::vector<const char *> values(size_t(names.size()), nullptr);
    for (int i = 0; i < names.size(); ++i) {
        bool found = false;
        for (auto it = params.cbegin(); it != params.cend(); ++it) {
            // Names match regardless of case, and the first match in the map is used.
            if (it.key().compare(names[i], Qt::CaseInsensitive) == 0) {
                // A null or invalid QVariant leaves the value pointer null, which libpq sends as
                // SQL NULL.
                if (!it.value().isNull() && it.value().isValid()) {
                    texts[size_t(i)] = paramText(it.value());
                    values[size_t(i)] = texts[size_t(i)].constData();
                }
                found = true;
                break;
            }
        }
        // A parameter the caller forgot is a fault of the statement, not a NULL to store.
        if (!found)
            throw DbError(QStringLiteral("参数未赋值：") + names[i]);
    }
    syncToday();
    // Without the savepoint, one failed statement would leave the whole PostgreSQL transaction
    // aborted. Outside a transaction, each statement stands alone anyway.
    const bool guarded = inTransaction();
    if (guarded)
        Result{runNative("SAVEPOINT jet_statement")};
    PGresult *r =
        PQexecParams(m_conn, sql.constData(), int(values.size()), nullptr, values.data(), nullptr, nullptr, 0);
    const ExecStatusType st = PQresultStatus(r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
        // The rollback is attempted only while the link is up; its own result is ignored because
        // fail throws next.
        if (guarded && PQstatus(m_conn) == CONNECTION_OK)
            PQclear(PQexec(m_conn, "ROLLBACK TO SAVEPOINT jet_statement; RELEASE SAVEPOINT jet_statement"));
        fail(r);
    }
    if (guarded)
        Result{runNative("RELEASE SAVEPOINT jet_statement")};
    // The caller owns r and must clear it; exec and selectInto do so through Result.
    m_changes = std::atoi(PQcmdTuples(r));
    return r;
}

int Connection::Server::exec(const QString &jetSql, const QVariantMap &params)
{
    Result r{run(jetSql, params)};
    return m_changes;
}

const Connection::Server::Column *Connection::Server::origin(unsigned tableOid, int column)
{
    // OID 0 or column 0 marks a computed column, one with no table column behind it.
    if (tableOid == 0 || column <= 0)
        return nullptr;
    if (!m_tablesRead.contains(tableOid)) {
        // The table is marked as read before the query runs, so later calls only look in the
        // cache.
        m_tablesRead.insert(tableOid);
        const QByteArray oid = QByteArray::number(tableOid);
        const char *values[] = {oid.constData()};
        Result r{runNative("SELECT a.attnum, a.attname, format_type(a.atttypid, NULL), c.relname FROM pg_attribute a "
                           "JOIN pg_class c ON c.oid = a.attrelid WHERE a.attrelid = $1::oid AND a.attnum > 0 AND NOT "
                           "a.attisdropped",
                           1, values)};
        for (int i = 0; i < PQntuples(r.r); ++i) {
            Column c;
            c.name = m_spelling.value(pgText(PQgetvalue(r.r, i, 1)), pgText(PQgetvalue(r.r, i, 1)));
            c.type = typeOfName(pgText(PQgetvalue(r.r, i, 2)));
            c.table = m_spelling.value(pgText(PQgetvalue(r.r, i, 3)), pgText(PQgetvalue(r.r, i, 3)));
            // The key is the OID shifted left by 16 bits plus the column number: OID 16384, column
            // 3 → 1073741827.
            m_columns.insert((quint64(tableOid) << 16) | quint64(std::atoi(PQgetvalue(r.r, i, 0))), c);
        }
    }
    const auto it = m_columns.constFind((quint64(tableOid) << 16) | quint64(column));
    return it == m_columns.constEnd() ? nullptr : &it.value();
}

void Connection::Server::selectInto(const QString &jetSql, const QVariantMap &params, QVector<FieldDef> &fields,
                                    RowStore &rows)
{
    Result r{run(jetSql, params)};
    const int n = PQnfields(r.r);
    fields.clear();
    fields.resize(n);
    rows.reset(n);
    // How each column is read: 0 text, 1 whole number, 2 real, 3 yes/no, 4 the server's true/false.
    std::vector<int> how(size_t(n), 0);
    for (int i = 0; i < n; ++i) {
        FieldDef &f = fields[i];
        f.name = spelt(QString::fromUtf8(PQfname(r.r, i)), jetSql);
        const unsigned type = PQftype(r.r, i);
        if (const Column *c = origin(PQftable(r.r, i), PQftablecol(r.r, i))) {
            f.type = c->type;
            f.table = c->table;
            f.column = c->name;
        } else if (type == kInt2 || type == kInt4 || type == kInt8 || type == kBool) {
            f.type = FieldType::Integer;
        } else if (type == kFloat4 || type == kFloat8 || type == kNumeric) {
            f.type = FieldType::Float;
        }
        switch (f.type) {
        // An Integer column of the server's bool type arrives as t or f and is stored as 1 or 0.
        case FieldType::Integer: how[size_t(i)] = type == kBool ? 4 : 1; break;
        case FieldType::Float: how[size_t(i)] = 2; break;
        case FieldType::Boolean: how[size_t(i)] = 3; break;
        default: how[size_t(i)] = 0;
        }
    }
    const int count = PQntuples(r.r);
    for (int row = 0; row < count; ++row) {
        const int at = rows.appendRow();
        for (int i = 0; i < n; ++i) {
            // A NULL leaves the cell as appendRow made it.
            if (PQgetisnull(r.r, row, i))
                continue;
            const char *v = PQgetvalue(r.r, row, i);
            switch (how[size_t(i)]) {
            case 1: rows.setInt(at, i, std::strtoll(v, nullptr, 10)); break;
            case 2: rows.setReal(at, i, std::strtod(v, nullptr)); break;
            // A yes/no value arrives as a number, and anything other than 0 counts as yes.
            case 3: rows.setBool(at, i, std::strtoll(v, nullptr, 10) != 0); break;
            case 4: rows.setInt(at, i, v[0] == 't' ? 1 : 0); break;
            // PQgetlength gives the byte length, so the text is not re-measured.
            default: rows.setText(at, i, v, PQgetlength(r.r, row, i));
            }
        }
    }
}

void Connection::Server::execScript(const QString &sqliteSql)
{
    QStringList names;
    const QString script = SqliteScriptToPostgres(sqliteSql, &names);
    // A script that translates to nothing is neither run nor remembered.
    if (script.trimmed().isEmpty())
        return;
    // The spellings are learnt before the script runs, so later results already use them.
    learnNames(names);
    execNative(script);
    static const QRegularExpression temp(QStringLiteral("^\\s*create\\s+temp(orary)?\\s+table\\s+if\\s+not\\s+exists\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    // Each scratch-table script is kept once. Its "if not exists" makes running it again on reopen
    // harmless.
    if (temp.match(sqliteSql).hasMatch() && !m_tempScripts.contains(script))
        m_tempScripts << script;
    static const QRegularExpression ddl(QStringLiteral("\\b(create|alter|drop)\\b"),
                                        QRegularExpression::CaseInsensitiveOption);
    // Any create, alter or drop word can change types or OIDs, so the date names are read again
    // and the column cache is emptied.
    if (ddl.match(sqliteSql).hasMatch()) {
        readDateColumns();
        m_columns.clear();
        m_tablesRead.clear();
    }
}

void Connection::Server::readDateColumns()
{
    m_dateColumns.clear();
    // Only the lower-case names are kept, from every table. A name with a date type in one table
    // counts as a date column in all of them.
    Result r{runNative("SELECT DISTINCT lower(a.attname) FROM pg_attribute a JOIN pg_type t ON t.oid = a.atttypid "
                       "WHERE t.typname IN ('jet_date', 'jet_datetime') AND a.attnum > 0 AND NOT a.attisdropped")};
    for (int i = 0; i < PQntuples(r.r); ++i)
        m_dateColumns.insert(pgText(PQgetvalue(r.r, i, 0)));
}

qint64 Connection::Server::lastInsertId()
{
    // Before the first insert of the session there is none, and asking fails (inside a
    // transaction that failure is undone on its own).
    const bool guarded = inTransaction();
    if (guarded)
        PQclear(PQexec(m_conn, "SAVEPOINT jet_statement"));
    PGresult *r = PQexec(m_conn, "SELECT lastval()");
    const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0;
    const qint64 id = ok ? std::strtoll(PQgetvalue(r, 0, 0), nullptr, 10) : 0;
    PQclear(r);
    if (guarded)
        PQclear(PQexec(m_conn, ok ? "RELEASE SAVEPOINT jet_statement"
                                  : "ROLLBACK TO SAVEPOINT jet_statement; RELEASE SAVEPOINT jet_statement"));
    return id;
}

// A broken link holds no transaction any more: the server ended it when the session went.
bool Connection::Server::inTransaction() const
{
    // Active, failed and unknown transaction states all count as inside a transaction; only idle
    // counts as outside.
    return PQstatus(m_conn) == CONNECTION_OK && PQtransactionStatus(m_conn) != PQTRANS_IDLE;
}

QStringList Connection::Server::tableColumns(const QString &table)
{
    QStringList cols;
    const QByteArray name = table.toUtf8();
    const char *values[] = {name.constData()};
    // to_regclass gives null for an unknown table, which matches no rows and returns an empty
    // list. Columns come in declared order.
    Result r{runNative("SELECT a.attname FROM pg_attribute a WHERE a.attrelid = to_regclass($1) AND a.attnum > 0 "
                       "AND NOT a.attisdropped ORDER BY a.attnum",
                       1, values)};
    for (int i = 0; i < PQntuples(r.r); ++i) {
        const QString c = pgText(PQgetvalue(r.r, i, 0));
        cols << m_spelling.value(c, c);
    }
    return cols;
}
