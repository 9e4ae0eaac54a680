#pragma once
#include "RowStore.h"
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QVector>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

struct sqlite3;
typedef struct pg_conn PGconn;

// A database failure. Operations that "catch nothing" let it travel to the guard around
// the event handler (see EventGuard.h), which shows its text and abandons the action.
class DbError : public std::runtime_error {
public:
    // kind: the message kind the failure is shown with (3 error, 2 warning).
    explicit DbError(const QString &text, int kind = 3) : std::runtime_error(text.toStdString()), m_kind(kind)
    {
        Remember(text, kind);
    }
    QString text() const { return QString::fromStdString(what()); }
    int kind() const { return m_kind; }

    // The text of the last DbError raised on this thread. A store's outcome says only that a
    // save failed; the window reads here what failed (SaveFailureText).
    static QString Last();
    static int LastKind();
    static void ClearLast();

    // Tells the cause of a failure again after cleaning up behind it raised another.
    static void Remember(const QString &text, int kind = 3);

private:
    int m_kind;
};

// The failure is one the clerk can act on (locked, read-only, full disk, damaged file), so
// its text is worth showing beside a general failure message.
bool IsDatabaseFault(const DbError &e);

// A save found a row changed or deleted by someone else since it was read.
inline const QString ChangedByOtherText = QStringLiteral("此记录已被其他操作员修改或删除，请刷新后重试！");
// A statement or value holding a NUL character, refused by both engines.
inline const QString NulRefusedText = QStringLiteral("文本中不能含有控制字符！");

// What a failed save tells the clerk, from the last DbError of this thread: a refusal written
// for the clerk (kind 2: a row changed by another counter, a card balance too small), another
// counter holding the database, a read-only file, the server gone; the general
// "保存失败，请检测数据库连接！" only when the cause is unknown.
QString SaveFailureText();
QString SaveFailureText(const DbError &e);

enum class FieldType { String, Integer, Float, Boolean, Date, DateTime, Time };

struct FieldDef {
    QString name; // as the statement names it (alias or column)
    FieldType type = FieldType::String;
    QString table;  // origin table, empty for computed columns
    QString column; // origin column, empty for computed columns
};

struct ResultSet {
    QVector<FieldDef> fields;
    std::vector<Row> rows;
};

// The one database connection (the data module's ADOcnn): a SQLite file, or a PostgreSQL
// server when the target is a "postgresql://" URI. Every statement text is Jet SQL and goes
// through the translator of its engine; ":name" parameters bind by name on both.
class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Opens an existing database file (create = false) or creates it. Returns false with a
    // reason when the file is missing or is not a usable database. A server URI opens the
    // named database, which must exist; create = false also wants its tables there.
    bool open(const QString &path, QString *error = nullptr, bool create = false);
    void close();
    // A database is named and opened. On the server the link may break meanwhile (see
    // linkLost); the next statement outside a transaction opens it again.
    bool isOpen() const { return m_db != nullptr || m_server != nullptr; }
    // The server's link is broken and not yet opened again.
    bool linkLost() const;
    // Told false when the server's link breaks and true when a later statement opened it
    // again (the data module's IsConnected follows it).
    void setLinkWatcher(std::function<void(bool up)> watcher);
    // The file, or the server URI.
    QString path() const { return m_path; }
    // The SQLite handle; null on the server (file-only work refuses there).
    sqlite3 *handle() const { return m_db; }
    // The server's libpq connection, null on a file (bulk loading by COPY).
    PGconn *serverHandle() const;

    // The target names a database server: "postgresql://…" or "postgres://…".
    static bool IsServerUri(const QString &target);
    // The target as it may be shown or written to a log: a server URI without its password
    // (user:secret@host, password=…); a file as it is.
    static QString ShownTarget(const QString &target);
    bool isServer() const { return m_server != nullptr; }
    // A native script of the engine as it is (no translation); throws DbError.
    void execNative(const QString &sql);
    // The schema version (the file's user_version, a table on the server).
    int schemaVersion();
    void setSchemaVersion(int version);

    // Jet statement without rows; returns the rows changed. Throws DbError.
    int exec(const QString &jetSql, const QVariantMap &params = {});
    // Jet query; throws DbError.
    ResultSet select(const QString &jetSql, const QVariantMap &params = {});
    // Jet query into compact storage (the datasets' fetch); throws DbError.
    void selectInto(const QString &jetSql, const QVariantMap &params, QVector<FieldDef> &fields, RowStore &rows);
    // First column of the first row, null when there is no row; throws DbError.
    QVariant scalar(const QString &jetSql, const QVariantMap &params = {});
    // Native SQLite script (schema, pragmas; on the server its types mapped); throws DbError.
    void execScript(const QString &sqliteSql);
    qint64 lastInsertId() const;
    // Rows changed by the last statement.
    int changes() const;

    // Transactions nest: an inner begin joins the running transaction, and only the
    // outermost commit or rollback reaches the database. An inner rollback dooms the whole
    // transaction, so the outer commit fails instead of storing half a save.
    void beginTransaction();
    void commit();
    void rollback();
    bool inTransaction() const;
    int transactionDepth() const { return m_depth; }

    // Work to finish when the running transaction ends: pending edits written inside it
    // are forgotten on commit and come back on rollback, so a failed save can be retried.
    void onTransactionEnd(std::function<void(bool committed)> fn);

    // Column names of a table, as declared (empty when there is no such table).
    QStringList tableColumns(const QString &table);

    static FieldType typeFromDecl(const QString &declType, bool *known = nullptr);

    // The database file lies on a network file system (CIFS/SMB, NFS, ...): it is opened
    // with a rollback journal instead of WAL. Tests replace the probe.
    static bool OnNetworkFileSystem(const QString &path);
    static void SetNetworkProbe(std::function<bool(const QString &)> probe);
    bool walMode() const { return m_walMode; }

    // Tests: called before every statement run inside a transaction, on the thread that runs
    // it, so a race test can pause one counter's save there and run another's.
    using StatementHook = std::function<void(Connection &, const QString &jetSql)>;
    static void SetStatementHook(StatementHook hook);
    // How often a file connection has begun waiting for another counter's write lock.
    static int BusyWaits();

    struct Server; // the PostgreSQL engine

private:
    static int busyWait(void *, int attempt);
    void beforeStatement(const QString &jetSql, const QVariantMap &params);
    void reopenIfLost();
    std::function<void(bool)> m_linkWatcher;
    QString m_doomedBy; // the failure of an inner step that doomed the transaction
    void finishTransaction(bool committed);
    std::unique_ptr<Server> m_server;
    // Names of the columns declared as dates, for the dialect's date arithmetic.
    void readDateColumns();
    QSet<QString> m_dateColumns;
    sqlite3 *m_db = nullptr;
    QString m_path;
    std::vector<std::function<void(bool)>> m_txEnd;
    int m_depth = 0;
    bool m_doomed = false;
    bool m_walMode = true;
};

// Commit at the end of one multi-table save, roll back on any error or exception. Guards
// nest: a store's guard inside a screen's save joins the screen's transaction.
class TransactionGuard {
public:
    explicit TransactionGuard(Connection &c) : m_c(c) { m_c.beginTransaction(); }
    ~TransactionGuard()
    {
        if (!m_done) {
            try {
                m_c.rollback();
            } catch (...) {
            }
        }
    }
    void commit()
    {
        m_c.commit();
        m_done = true;
    }
    TransactionGuard(const TransactionGuard &) = delete;
    TransactionGuard &operator=(const TransactionGuard &) = delete;

private:
    Connection &m_c;
    bool m_done = false;
};
