/*
 * Wraps one database link, a local SQLite file or a PostgreSQL server reached through Server,
 * behind the same calls: statements are written in Jet syntax, translated by JetToSqlite with the
 * file's date columns for SQLite, and run with named parameters. Every statement first passes
 * beforeStatement, which refuses NUL characters, calls the statement hook inside transactions and
 * reopens a lost server link. Transactions nest through a depth counter: only the outer level
 * begins, commits or rolls back, an inner failure dooms the outer commit, and callbacks queued
 * with onTransactionEnd hear the result. Engine errors become clerk texts from one fixed list, and
 * each thread keeps its last error for the save-failure message.
 */
#include "Connection.h"
#include "DateText.h"
#include "JetSql.h"
#include "ServerEngine.h"
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <algorithm>
#include <atomic>
#ifndef Q_OS_WIN
#include <sys/statfs.h>
#endif
#include <sqlite3.h>

namespace {

// Clerk texts by position: busy, read-only file, disk full, damaged file, read or write error,
// cannot open, server link lost; the indices used below depend on this order.
const QStringList &faultTexts()
{
    static const QStringList texts{QStringLiteral("数据库正被其他操作员使用，请稍后重试！"),
                                   QStringLiteral("数据库文件为只读，无法保存！"),
                                   QStringLiteral("磁盘空间不足，无法保存！"),
                                   QStringLiteral("数据库文件已损坏！"),
                                   QStringLiteral("读写数据库文件出错！"),
                                   QStringLiteral("无法打开数据库文件！"),
                                   QStringLiteral("与数据库服务器的连接已断开，请稍后重试！")};
    return texts;
}

// General text for a failed save the clerk cannot act on; commit compares against it to choose its
// own general text.
QString DmSaveFailedText() { return QStringLiteral("保存失败，请检测数据库连接！"); }

// The texts a failed save shows for a cause the clerk can act on; the general text otherwise.
QString SaveFailureFromText(const QString &t)
{
    if (t.startsWith(ChangedByOtherText))
        return ChangedByOtherText;
    // Only busy, read-only and link lost are passed on: a text starting with the busy text and
    // carrying SQLite's detail in brackets returns the busy text alone, while a damaged-file text
    // returns the general text.
    for (int i : {0, 1, 6})
        if (t.startsWith(faultTexts()[i]))
            return faultTexts()[i];
    return DmSaveFailedText();
}

// The clerk reads what happened and what to do; SQLite's own text follows for support.
QString faultText(int code, const QString &engineText)
{
    QString told;
    // Extended codes are switched on for every opened file, so the low byte is masked to get the
    // primary code, and each busy variant still counts as busy.
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: told = faultTexts()[0]; break;
    case SQLITE_READONLY: told = faultTexts()[1]; break;
    case SQLITE_FULL: told = faultTexts()[2]; break;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: told = faultTexts()[3]; break;
    case SQLITE_IOERR: told = faultTexts()[4]; break;
    case SQLITE_CANTOPEN: told = faultTexts()[5]; break;
    // Any other code gives SQLite's message alone, with no clerk text in front.
    default: return engineText;
    }
    // Clerk text first, then the engine text in full-width brackets; IsDatabaseFault and
    // SaveFailureFromText match on that prefix.
    return told + QStringLiteral("（") + engineText + QStringLiteral("）");
}

QString lastError(sqlite3 *db)
{
    return faultText(sqlite3_extended_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)));
}

// Finalizes on every exit, throws included; finalizing a null statement does nothing.
struct Stmt {
    sqlite3_stmt *s = nullptr;
    ~Stmt() { sqlite3_finalize(s); }
};

void bindParams(sqlite3 *db, sqlite3_stmt *st, const QVariantMap &params)
{
    const int n = sqlite3_bind_parameter_count(st);
    for (int i = 1; i <= n; ++i) {
        const char *raw = sqlite3_bind_parameter_name(st, i);
        // A parameter without a name takes nothing from the map and is skipped.
        if (!raw)
            continue;
        QString name = QString::fromUtf8(raw + 1); // drop ':'
        QVariant v;
        bool found = false;
        // The map is searched without regard to case, so :Code takes the value of key code.
        for (auto it = params.cbegin(); it != params.cend(); ++it) {
            if (it.key().compare(name, Qt::CaseInsensitive) == 0) {
                v = it.value();
                found = true;
                break;
            }
        }
        // A parameter the caller forgot is a fault of the statement, not a NULL to store.
        if (!found)
            throw DbError(QStringLiteral("参数未赋值：") + name);
        int rc = SQLITE_OK;
        // Null and invalid variants both store SQL NULL.
        if (v.isNull() || !v.isValid()) {
            rc = sqlite3_bind_null(st, i);
        } else {
            switch (v.typeId()) {
            case QMetaType::Bool: rc = sqlite3_bind_int(st, i, v.toBool() ? 1 : 0); break;
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            // Every integer type goes through 64 bits; bools store 0 or 1.
            case QMetaType::Long: rc = sqlite3_bind_int64(st, i, v.toLongLong()); break;
            case QMetaType::Double:
            case QMetaType::Float: rc = sqlite3_bind_double(st, i, v.toDouble()); break;
            case QMetaType::QDate:
                // Dates and times are stored as text in the formats of DateText, StoredDateText
                // and TimeText; SQLITE_TRANSIENT makes SQLite copy the bytes, as the temporary
                // array dies at the end of the statement.
                rc = sqlite3_bind_text(st, i, DateText(v.toDate()).toUtf8().constData(), -1, SQLITE_TRANSIENT);
                break;
            case QMetaType::QDateTime:
                rc =
                    sqlite3_bind_text(st, i, StoredDateText(v.toDateTime()).toUtf8().constData(), -1, SQLITE_TRANSIENT);
                break;
            case QMetaType::QTime:
                rc = sqlite3_bind_text(st, i, TimeText(v.toTime()).toUtf8().constData(), -1, SQLITE_TRANSIENT);
                break;
            default: {
                // Any other type is stored as its string in UTF-8, with its byte length.
                QByteArray b = v.toString().toUtf8();
                rc = sqlite3_bind_text(st, i, b.constData(), b.size(), SQLITE_TRANSIENT);
            }
            }
        }
        if (rc != SQLITE_OK)
            throw DbError(lastError(db));
    }
}

// Ranks storage classes so the widest value seen in a column wins: null 0, integer 1, real 2, text
// or blob 3.
int valueRank(int t)
{
    return t == SQLITE_TEXT || t == SQLITE_BLOB ? 3 : t == SQLITE_FLOAT ? 2 : t == SQLITE_INTEGER ? 1 : 0;
}

sqlite3_stmt *prepare(sqlite3 *db, const QString &sqliteSql)
{
    if (!db)
        throw DbError(QStringLiteral("数据库未连接"));
    QByteArray b = sqliteSql.toUtf8();
    sqlite3_stmt *st = nullptr;
    const char *tail = nullptr;
    if (sqlite3_prepare_v2(db, b.constData(), b.size(), &st, &tail) != SQLITE_OK)
        throw DbError(lastError(db));
    // Text with nothing to run, such as only blanks or a comment, prepares to a null statement.
    if (!st)
        throw DbError(QStringLiteral("空语句"));
    // One statement per call: trailing text other than blanks and ";" is refused, so no
    // pasted text can smuggle in a second statement.
    if (tail) {
        for (const char *p = tail; *p; ++p) {
            // select 1; followed by blanks passes; select 1; delete from t is refused, and the
            // prepared statement is finalized before the throw.
            if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n' && *p != ';') {
                sqlite3_finalize(st);
                throw DbError(QStringLiteral("语句中含有多条命令"));
            }
        }
    }
    return st;
}

} // namespace

// Maps a server SQLSTATE to the same clerk texts and format as faultText, by exact state or by
// class prefix; a null state counts as empty, and any unmatched state returns the engine text
// alone.
QString ServerFaultText(const char *sqlState, const QString &engineText)
{
    const QByteArray s(sqlState ? sqlState : "");
    QString told;
    if (s == "40P01" || s == "55P03" || s == "40001")
        told = faultTexts()[0];
    else if (s == "25006")
        told = faultTexts()[1];
    else if (s == "53100")
        told = faultTexts()[2];
    else if (s == "XX001" || s == "XX002")
        told = faultTexts()[3];
    else if (s.startsWith("08") || s.startsWith("57P0") || s.startsWith("58"))
        told = faultTexts()[6];
    else
        return engineText;
    return told + QStringLiteral("（") + engineText + QStringLiteral("）");
}

QString Connection::ShownTarget(const QString &target)
{
    if (!IsServerUri(target))
        return target;
    // user:secret@ before the host.
    static const QRegularExpression userInfo(QStringLiteral("^([A-Za-z]+://[^/?#@:]*):[^/?#@]*@"));
    QString shown = target;
    // Only a user followed by a colon and a password matches; an address without that stays as it
    // is.
    shown.replace(userInfo, QStringLiteral("\\1@"));
    // A password among the settings after "?", its name read as the client library reads it.
    const int query = shown.indexOf(QLatin1Char('?'));
    if (query < 0)
        return shown;
    QStringList kept;
    for (const QString &item : shown.mid(query + 1).split(QLatin1Char('&'))) {
        // Each setting name is percent-decoded before comparing, so an encoded password name is
        // dropped too; when every setting is dropped the ? goes as well.
        const QString name = QUrl::fromPercentEncoding(item.section(QLatin1Char('='), 0, 0).toUtf8());
        if (name.compare(QLatin1String("password"), Qt::CaseInsensitive) != 0)
            kept << item;
    }
    return shown.left(query) + (kept.isEmpty() ? QString() : QLatin1Char('?') + kept.join(QLatin1Char('&')));
}

// Null for a file database or a closed connection.
PGconn *Connection::serverHandle() const { return m_server ? m_server->handle() : nullptr; }

bool Connection::IsServerUri(const QString &target)
{
    return target.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
           target.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

namespace {
// Per thread; the kind starts at 3 and ClearLast resets it to 3.
thread_local QString lastDbError;
thread_local int lastDbErrorKind = 3;
} // namespace

void DbError::Remember(const QString &text, int kind)
{
    lastDbError = text;
    lastDbErrorKind = kind;
}
QString DbError::Last() { return lastDbError; }
int DbError::LastKind() { return lastDbErrorKind; }
void DbError::ClearLast()
{
    lastDbError.clear();
    lastDbErrorKind = 3;
}

// Kind 2 texts are shown as they are; other texts are narrowed by SaveFailureFromText to a clerk
// text or the general one.
QString SaveFailureText(const DbError &e) { return e.kind() == 2 ? e.text() : SaveFailureFromText(e.text()); }
QString SaveFailureText() { return lastDbErrorKind == 2 ? lastDbError : SaveFailureFromText(lastDbError); }

// True when the text starts with any clerk fault text, as faultText and ServerFaultText produce.
bool IsDatabaseFault(const DbError &e)
{
    const QString t = e.text();
    return std::any_of(faultTexts().begin(), faultTexts().end(), [&t](const QString &f) { return t.startsWith(f); });
}

Connection::Connection() = default;
Connection::~Connection() { close(); }

namespace {
std::function<bool(const QString &)> &networkProbe()
{
    // Set through SetNetworkProbe; when set, it alone decides.
    static std::function<bool(const QString &)> probe;
    return probe;
}
} // namespace

bool Connection::OnNetworkFileSystem(const QString &path)
{
    if (networkProbe())
        return networkProbe()(path);
    const QString folder = QFileInfo(path).absolutePath();
#ifdef Q_OS_WIN
    // On Windows only a UNC folder counts; a drive letter path, mapped or not, does not.
    return folder.startsWith(QLatin1String("//")) || folder.startsWith(QLatin1String("\\\\"));
#else
    struct statfs fs;
    // A folder that cannot be examined counts as local, and so gets WAL.
    if (statfs(QFile::encodeName(folder).constData(), &fs) != 0)
        return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0x6969UL:     // NFS
    case 0x517BUL:     // SMB
    case 0xFF534D42UL: // CIFS
    case 0xFE534D42UL: // SMB2
    case 0x5346414FUL: // AFS
    case 0x73757245UL: // Coda
    case 0x01021997UL: // 9P
        return true;
    default: return false;
    }
#endif
}

namespace {
std::atomic<int> busyWaits{0};
Connection::StatementHook &statementHook()
{
    static Connection::StatementHook hook;
    return hook;
}
} // namespace

// Another counter holds the write lock: wait up to five seconds for it, as a busy timeout
// would, and let the tests see that this connection is waiting.
int Connection::busyWait(void *, int attempt)
{
    // attempt is 0 on the first call of each wait, so busyWaits counts waits, not calls.
    if (attempt == 0)
        ++busyWaits;
    static const int steps[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
    int slept = 0;
    // Time slept so far is the sum of the earlier steps, the last repeating: 328 ms after 12
    // calls, then 100 ms more each; when attempt reaches 59 the sum is 5028 ms and returning 0
    // makes SQLite give up with SQLITE_BUSY.
    for (int i = 0; i < attempt; ++i)
        slept += steps[std::min(i, 11)];
    if (slept >= 5000)
        return 0;
    sqlite3_sleep(steps[std::min(attempt, 11)]);
    return 1;
}

int Connection::BusyWaits() { return busyWaits.load(); }
// The hook sees only statements run inside a transaction.
void Connection::SetStatementHook(StatementHook hook) { statementHook() = std::move(hook); }

namespace {
bool holdsNul(const QString &text) { return text.contains(QChar(0)); }
} // namespace

void Connection::beforeStatement(const QString &jetSql, const QVariantMap &params)
{
    // A NUL ends a text for the server's client library, which would store the text cut
    // short or run the statement cut short. Both engines refuse it, so that what one stores
    // the other can hold too.
    bool nul = holdsNul(jetSql);
    // Only string and byte array parameters are checked; the scan stops at the first NUL.
    for (auto it = params.cbegin(); !nul && it != params.cend(); ++it)
        nul = (it.value().typeId() == QMetaType::QString && holdsNul(it.value().toString())) ||
              (it.value().typeId() == QMetaType::QByteArray && it.value().toByteArray().contains('\0'));
    if (nul)
        throw DbError(NulRefusedText);
    // The hook gets the Jet text, before translation and before any reconnect.
    if (m_depth > 0 && statementHook())
        statementHook()(*this, jetSql);
    reopenIfLost();
}

// Also run before scripts and native SQL.
void Connection::reopenIfLost()
{
    // Between transactions only: inside one, the statements of a broken link fail, the save
    // is rolled back, and the next action opens the link again.
    if (m_server && m_depth == 0 && m_server->lost())
        m_server->reopen();
}

// Always false for a file database.
bool Connection::linkLost() const { return m_server && m_server->lost(); }

void Connection::setLinkWatcher(std::function<void(bool)> watcher) { m_linkWatcher = std::move(watcher); }

void Connection::SetNetworkProbe(std::function<bool(const QString &)> probe) { networkProbe() = std::move(probe); }

bool Connection::open(const QString &path, QString *error, bool create)
{
    // Any open link is closed first, which rolls back an open transaction.
    close();
    if (IsServerUri(path)) {
        m_server = Server::open(path, error, create);
        if (!m_server)
            return false;
        // The watcher is read when the link changes, so it may be set before or after open.
        m_server->onLink = [this](bool up) {
            if (m_linkWatcher)
                m_linkWatcher(up);
        };
        m_walMode = false;
        m_path = path;
        return true;
    }
    // Without create, a missing file is refused with a text naming the path.
    if (!create && !QFileInfo(path).isFile()) {
        if (error)
            *error = QStringLiteral("数据库文件不存在：") + path;
        return false;
    }
    // One connection serves one thread, so SQLite's own locking per call is not needed.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr) != SQLITE_OK) {
        if (error)
            *error = db ? lastError(db) : QStringLiteral("无法打开数据库");
        sqlite3_close(db);
        return false;
    }
    // Waits on a locked file go through busyWait; extended result codes give faultText the full
    // code, which it masks.
    sqlite3_busy_handler(db, &busyWait, nullptr);
    sqlite3_extended_result_codes(db, 1);
    // Each later failure closes the handle with m_db still unset, so the connection stays closed.
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        sqlite3_close(db);
        return false;
    };
    // Reading the schema proves the file is a database (a text file named .db is not); it
    // writes nothing, so a file that is refused stays as it was.
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master", -1, &st, nullptr) != SQLITE_OK)
        return fail(lastError(db));
    const int rc = sqlite3_step(st);
    const int objects = rc == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
    sqlite3_finalize(st);
    if (rc != SQLITE_ROW)
        return fail(lastError(db));
    // With create, an empty file is taken as a new database; without it, a valid but empty SQLite
    // file is refused.
    if (!create && objects == 0)
        return fail(QStringLiteral("这不是本系统的数据库文件（文件为空或没有数据表）！"));
    // WAL needs memory shared on one computer; a database on a file share keeps a rollback
    // journal, which the share's locking serves.
    m_walMode = !OnNetworkFileSystem(path);
    const char *journal = m_walMode ? "PRAGMA journal_mode=WAL" : "PRAGMA journal_mode=DELETE";
    char *msg = nullptr;
    // Leaving WAL needs the file to itself; while another program has it open it stays as it is.
    if (sqlite3_exec(db, journal, nullptr, nullptr, &msg) != SQLITE_OK && m_walMode) {
        const QString e = faultText(sqlite3_extended_errcode(db), QString::fromUtf8(msg ? msg : "journal"));
        sqlite3_free(msg);
        return fail(e);
    }
    sqlite3_free(msg);
    // A negative cache_size counts kibibytes, so the page cache is 16384 KiB; failures here are
    // ignored.
    sqlite3_exec(db, "PRAGMA foreign_keys=OFF; PRAGMA synchronous=NORMAL; PRAGMA cache_size=-16384;", nullptr, nullptr,
                 nullptr);
    // A local file is read through memory mapping: years of orders are scanned without a
    // system call per page. A shared folder keeps ordinary reads.
    if (m_walMode)
        sqlite3_exec(db, "PRAGMA mmap_size=1073741824;", nullptr, nullptr, nullptr);
    RegisterJetFunctions(db);
    // The handle is kept only after every check passed; the date columns are then read from the
    // schema.
    m_db = db;
    m_path = path;
    readDateColumns();
    return true;
}

void Connection::close()
{
    // Depth is cleared before the callbacks hear false; for a file, closing the handle discards
    // the open transaction.
    if (m_depth > 0) {
        m_depth = 0;
        m_doomed = false;
        finishTransaction(false); // closing rolls back
    }
    m_server.reset();
    if (m_db) {
        // Statistics for the planner where the tables changed enough; bounded, so closing stays quick.
        sqlite3_exec(m_db, "PRAGMA analysis_limit = 1000; PRAGMA optimize;", nullptr, nullptr, nullptr);
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

int Connection::exec(const QString &jetSql, const QVariantMap &params)
{
    beforeStatement(jetSql, params);
    if (m_server)
        return m_server->exec(jetSql, params);
    // Translated with the known date columns, prepared as exactly one statement, then bound.
    Stmt st{prepare(m_db, JetToSqlite(jetSql, m_dateColumns))};
    bindParams(m_db, st.s, params);
    int rc;
    // Any rows the statement returns are stepped over and dropped.
    while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        throw DbError(lastError(m_db));
    return sqlite3_changes(m_db);
}

// Order matters: DATETIME and TIMESTAMP are tested before DATE and TIME. BIGINT and SMALLINT hold
// INT and become Integer, DECIMAL(10,2) becomes Float, VARCHAR(40) becomes String, and BLOB
// becomes String with known set false.
FieldType Connection::typeFromDecl(const QString &declType, bool *known)
{
    const QString d = declType.trimmed().toUpper();
    if (known)
        *known = true;
    if (d.startsWith(QLatin1String("DATETIME")) || d.startsWith(QLatin1String("TIMESTAMP")))
        return FieldType::DateTime;
    if (d.startsWith(QLatin1String("DATE")))
        return FieldType::Date;
    if (d.startsWith(QLatin1String("TIME")))
        return FieldType::Time;
    if (d.startsWith(QLatin1String("BOOL")) || d == QLatin1String("BIT") || d == QLatin1String("YESNO"))
        return FieldType::Boolean;
    if (d.contains(QLatin1String("INT")) || d == QLatin1String("LONG") || d == QLatin1String("COUNTER"))
        return FieldType::Integer;
    if (d.startsWith(QLatin1String("DOUBLE")) || d.startsWith(QLatin1String("REAL")) ||
        d.startsWith(QLatin1String("FLOAT")) || d.startsWith(QLatin1String("NUMERIC")) ||
        d.startsWith(QLatin1String("DECIMAL")) || d.startsWith(QLatin1String("CURRENCY")) ||
        d.startsWith(QLatin1String("NUMBER")))
        return FieldType::Float;
    if (d.contains(QLatin1String("CHAR")) || d.contains(QLatin1String("TEXT")) || d.contains(QLatin1String("CLOB")) ||
        d.startsWith(QLatin1String("MEMO")))
        return FieldType::String;
    if (known)
        *known = false;
    return FieldType::String;
}

ResultSet Connection::select(const QString &jetSql, const QVariantMap &params)
{
    ResultSet rs;
    RowStore store;
    selectInto(jetSql, params, rs.fields, store);
    const int n = store.rowCount();
    rs.rows.reserve(size_t(n));
    for (int r = 0; r < n; ++r)
        rs.rows.push_back(store.row(r));
    return rs;
}

void Connection::selectInto(const QString &jetSql, const QVariantMap &params, QVector<FieldDef> &fields, RowStore &rows)
{
    beforeStatement(jetSql, params);
    if (m_server)
        return m_server->selectInto(jetSql, params, fields, rows);
    Stmt st{prepare(m_db, JetToSqlite(jetSql, m_dateColumns))};
    bindParams(m_db, st.s, params);
    const int n = sqlite3_column_count(st.s);
    fields.clear();
    fields.resize(n);
    rows.reset(n);
    // declared marks columns whose declared type was recognized; those are read as that type, the
    // rest keep each value's storage class.
    std::vector<char> declared(size_t(n), 0);
    for (int i = 0; i < n; ++i) {
        FieldDef &f = fields[i];
        f.name = QString::fromUtf8(sqlite3_column_name(st.s, i));
        if (const char *d = sqlite3_column_decltype(st.s, i)) {
            bool known = false;
            f.type = typeFromDecl(QString::fromUtf8(d), &known);
            declared[size_t(i)] = known;
        }
        // Table and origin column are filled only for columns read straight from a table;
        // expressions leave them empty.
        if (const char *t = sqlite3_column_table_name(st.s, i))
            f.table = QString::fromUtf8(t);
        if (const char *c = sqlite3_column_origin_name(st.s, i))
            f.column = QString::fromUtf8(c);
    }
    auto text = [&st](int r, int i, RowStore &out) {
        const char *p = reinterpret_cast<const char *>(sqlite3_column_text(st.s, i));
        out.setText(r, i, p, sqlite3_column_bytes(st.s, i));
    };
    std::vector<FieldType> types(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        types[size_t(i)] = fields[i].type;
    // Computed columns take their type from their values: any real makes the column real.
    std::vector<int> seen(size_t(n), SQLITE_NULL);
    int rc;
    while ((rc = sqlite3_step(st.s)) == SQLITE_ROW) {
        const int r = rows.appendRow();
        for (int i = 0; i < n; ++i) {
            const int t = sqlite3_column_type(st.s, i);
            // NULLs are left unset in the row.
            if (t == SQLITE_NULL)
                continue;
            if (declared[size_t(i)]) {
                switch (types[size_t(i)]) {
                // A declared integer column keeps a real or text value as it is rather than
                // forcing an integer.
                case FieldType::Integer:
                    if (t == SQLITE_FLOAT)
                        rows.setReal(r, i, sqlite3_column_double(st.s, i));
                    else if (t == SQLITE_INTEGER)
                        rows.setInt(r, i, sqlite3_column_int64(st.s, i));
                    else
                        text(r, i, rows);
                    break;
                case FieldType::Float:
                    if (t == SQLITE_INTEGER || t == SQLITE_FLOAT)
                        rows.setReal(r, i, sqlite3_column_double(st.s, i));
                    else
                        text(r, i, rows);
                    break;
                // A nonzero number is true; text is true only for true in any case, 1 or -1, so
                // yes is false.
                case FieldType::Boolean:
                    if (t == SQLITE_INTEGER || t == SQLITE_FLOAT)
                        rows.setBool(r, i, sqlite3_column_double(st.s, i) != 0);
                    else {
                        const QString s =
                            QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st.s, i)));
                        rows.setBool(r, i,
                                     s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
                                         s == QLatin1String("1") || s == QLatin1String("-1"));
                    }
                    break;
                default: text(r, i, rows);
                }
            } else {
                if (t == SQLITE_INTEGER)
                    rows.setInt(r, i, sqlite3_column_int64(st.s, i));
                else if (t == SQLITE_FLOAT)
                    rows.setReal(r, i, sqlite3_column_double(st.s, i));
                else
                    text(r, i, rows);
                // Undeclared columns remember the widest storage class seen, for the type chosen
                // after the last row.
                if (valueRank(t) > valueRank(seen[size_t(i)]))
                    seen[size_t(i)] = t;
            }
        }
    }
    // A failure part way throws, with the rows already appended left in the store.
    if (rc != SQLITE_DONE)
        throw DbError(lastError(m_db));
    for (int i = 0; i < n; ++i) {
        if (declared[size_t(i)])
            continue;
        // An expression column holding 3, 4.5 and NULL becomes Float and promoteToReal runs on it;
        // only integers give Integer; any text, or only NULLs, gives String.
        if (seen[size_t(i)] == SQLITE_FLOAT) {
            fields[i].type = FieldType::Float;
            rows.promoteToReal(i);
        } else if (seen[size_t(i)] == SQLITE_INTEGER) {
            fields[i].type = FieldType::Integer;
        } else {
            fields[i].type = FieldType::String;
        }
    }
}

QVariant Connection::scalar(const QString &jetSql, const QVariantMap &params)
{
    ResultSet rs = select(jetSql, params);
    // No rows or no columns give an invalid QVariant; otherwise the first column of the first row.
    if (rs.rows.empty() || rs.fields.isEmpty())
        return {};
    return rs.rows.front().value(0);
}

void Connection::execScript(const QString &sqliteSql)
{
    reopenIfLost();
    if (m_server)
        return m_server->execScript(sqliteSql);
    if (!m_db)
        throw DbError(QStringLiteral("数据库未连接"));
    char *msg = nullptr;
    // Unlike exec, a script may hold several statements; it takes no parameters, skips Jet
    // translation and goes through SqliteScriptTypes first.
    const int rc = sqlite3_exec(m_db, SqliteScriptTypes(sqliteSql).toUtf8().constData(), nullptr, nullptr, &msg);
    if (rc != SQLITE_OK) {
        QString e = QString::fromUtf8(msg ? msg : "error");
        sqlite3_free(msg);
        throw DbError(faultText(sqlite3_extended_errcode(m_db), e));
    }
    // A script may have made or changed tables; transaction control and pragmas do not.
    static const QRegularExpression ddl(QStringLiteral("\\b(create|alter|drop)\\b"),
                                        QRegularExpression::CaseInsensitiveOption);
    // The whole text is searched, so a DDL word anywhere rereads the date columns.
    if (ddl.match(sqliteSql).hasMatch())
        readDateColumns();
}

// Collects, lower-cased, every column of every table whose declared type reads as Date or
// DateTime; the set holds column names without their tables.
void Connection::readDateColumns()
{
    m_dateColumns.clear();
    Stmt tables;
    if (sqlite3_prepare_v2(m_db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &tables.s, nullptr) !=
        SQLITE_OK)
        return;
    while (sqlite3_step(tables.s) == SQLITE_ROW) {
        const QByteArray table = reinterpret_cast<const char *>(sqlite3_column_text(tables.s, 0));
        Stmt cols;
        // The table name is quoted with inner double quotes doubled, so any name can be read.
        const QByteArray q = "PRAGMA table_info(\"" + QByteArray(table).replace('"', "\"\"") + "\")";
        if (sqlite3_prepare_v2(m_db, q.constData(), -1, &cols.s, nullptr) != SQLITE_OK)
            continue;
        while (sqlite3_step(cols.s) == SQLITE_ROW) {
            const char *decl = reinterpret_cast<const char *>(sqlite3_column_text(cols.s, 2));
            const FieldType type = typeFromDecl(QString::fromUtf8(decl ? decl : ""));
            if (type == FieldType::Date || type == FieldType::DateTime)
                m_dateColumns.insert(
                    QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(cols.s, 1))).toLower());
        }
    }
}

int Connection::changes() const { return m_server ? m_server->changes() : m_db ? sqlite3_changes(m_db) : 0; }

qint64 Connection::lastInsertId() const
{
    return m_server ? m_server->lastInsertId() : m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

// Runs the SQL as given: no Jet translation, no script type conversion and no date column refresh.
void Connection::execNative(const QString &sql)
{
    reopenIfLost();
    if (m_server)
        return m_server->execNative(sql);
    if (!m_db)
        throw DbError(QStringLiteral("数据库未连接"));
    char *msg = nullptr;
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &msg) != SQLITE_OK) {
        const QString e = QString::fromUtf8(msg ? msg : "error");
        sqlite3_free(msg);
        throw DbError(faultText(sqlite3_extended_errcode(m_db), e));
    }
}

int Connection::schemaVersion()
{
    // A file keeps the version in SQLite's user_version header field; a server keeps it in
    // jet_version, read as 0 while that table has no columns.
    if (!m_server)
        return scalar(QStringLiteral("PRAGMA user_version")).toInt();
    if (m_server->tableColumns(QStringLiteral("jet_version")).isEmpty())
        return 0;
    return scalar(QStringLiteral("select max(version) from jet_version")).toInt();
}

void Connection::setSchemaVersion(int version)
{
    if (!m_server)
        return execScript(QStringLiteral("PRAGMA user_version = %1").arg(version));
    // The table is emptied first so it holds one row.
    m_server->execNative(QStringLiteral("DELETE FROM jet_version; INSERT INTO jet_version VALUES (%1)").arg(version));
}

void Connection::beginTransaction()
{
    // Nested begins only count; the outer one starts the real transaction.
    if (m_depth > 0) {
        ++m_depth;
        return;
    }
    m_txEnd.clear();
    // What a failed save tells the clerk is what failed in this save, not before it.
    DbError::ClearLast();
    // IMMEDIATE takes the write lock at once, so any busy wait happens here rather than at the
    // first write; m_depth is set only after it succeeds, so a failed begin counts no transaction.
    execScript(QStringLiteral("BEGIN IMMEDIATE"));
    m_depth = 1;
    m_doomed = false;
    m_doomedBy.clear();
}

void Connection::commit()
{
    if (m_depth <= 0)
        throw DbError(QStringLiteral("没有进行中的事务"));
    // A step inside failed: nothing of this save may be stored. The guard that called us
    // rolls back when the exception leaves it.
    if (m_doomed)
        throw DbError(m_doomedBy.isEmpty() || SaveFailureFromText(m_doomedBy) == DmSaveFailedText()
                          ? QStringLiteral("事务中的一步失败，全部操作已撤消")
                          : m_doomedBy);
    // Inner commits only count down; nothing is written until depth 1.
    if (m_depth > 1) {
        --m_depth;
        return;
    }
    // If COMMIT throws, depth stays 1 and the callbacks wait, so the caller's rollback still ends
    // the transaction.
    execScript(QStringLiteral("COMMIT"));
    m_depth = 0;
    finishTransaction(true);
}

void Connection::rollback()
{
    // An inner rollback cannot undo part of the work, so it dooms the whole transaction; only the
    // first failure's text is kept.
    if (m_depth > 1) {
        --m_depth;
        // The outer commit refuses with what made this step fail.
        if (!m_doomed)
            m_doomedBy = DbError::Last();
        m_doomed = true;
        return;
    }
    m_depth = 0;
    m_doomed = false;
    // The failure that brought us here is the one to tell, not a failing rollback; and the
    // pending edits come back either way, so the clerk can save again.
    const QString cause = DbError::Last();
    const int causeKind = DbError::LastKind();
    try {
        // SQLite may already have ended the transaction after some errors, so ROLLBACK is sent
        // only while one is open.
        if (inTransaction())
            execScript(QStringLiteral("ROLLBACK"));
    } catch (const DbError &) {
        // On a failed ROLLBACK the callbacks still hear false, and the earlier cause is restored
        // before rethrowing.
        finishTransaction(false);
        DbError::Remember(cause, causeKind);
        throw;
    }
    finishTransaction(false);
}

void Connection::onTransactionEnd(std::function<void(bool)> fn)
{
    // Queued until the outer transaction ends; outside one it runs at once as committed.
    if (m_depth > 0)
        m_txEnd.push_back(std::move(fn));
    else
        fn(true);
}

void Connection::finishTransaction(bool committed)
{
    // The list is moved out before the calls, so a callback that queues another or starts a
    // transaction cannot change the list being run.
    auto work = std::move(m_txEnd);
    m_txEnd.clear();
    for (auto &fn : work)
        fn(committed);
}
bool Connection::inTransaction() const
{
    // For a file, SQLite's autocommit flag being off means a transaction is open.
    return m_server ? m_server->inTransaction() : m_db && !sqlite3_get_autocommit(m_db);
}

QStringList Connection::tableColumns(const QString &table)
{
    if (m_server)
        return m_server->tableColumns(table);
    QStringList cols;
    if (!m_db)
        return cols;
    Stmt st;
    // Column names come from table_info; an unknown table or a closed file gives an empty list.
    QByteArray q = "PRAGMA table_info(\"" + table.toUtf8().replace('"', "\"\"") + "\")";
    if (sqlite3_prepare_v2(m_db, q.constData(), -1, &st.s, nullptr) != SQLITE_OK)
        return cols;
    while (sqlite3_step(st.s) == SQLITE_ROW)
        cols << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st.s, 1)));
    return cols;
}
