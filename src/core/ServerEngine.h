#pragma once
#include "Connection.h"
#include <QDate>
#include <QHash>

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;

// The text a clerk reads for a server failure (see faultText in Connection.cpp).
QString ServerFaultText(const char *sqlState, const QString &engineText);

// The PostgreSQL side of Connection: libpq, statements translated by JetToPostgres, values
// in the same typed cells the file's rows fill.
struct Connection::Server {
    ~Server();
    static std::unique_ptr<Server> open(const QString &uri, QString *error, bool create);

    int exec(const QString &jetSql, const QVariantMap &params);
    void selectInto(const QString &jetSql, const QVariantMap &params, QVector<FieldDef> &fields, RowStore &rows);
    void execScript(const QString &sqliteSql);
    void execNative(const QString &sql);
    qint64 lastInsertId();
    int changes() const { return m_changes; }
    bool inTransaction() const;
    QStringList tableColumns(const QString &table);
    PGconn *handle() const { return m_conn; }

    // The link to the server broke (the server restarted, the network dropped, the session
    // was ended). Statements fail with the server-gone text until reopen() succeeds.
    bool lost() const;
    // Opens the link again with the same settings and scratch tables (empty); throws DbError
    // with the server-gone text while the server cannot be reached. Only between
    // transactions: a transaction of the old link is never carried over.
    void reopen();
    // Told false when the link breaks and true when it is open again.
    std::function<void(bool up)> onLink;

private:
    struct Column {
        FieldType type = FieldType::String;
        QString table, name;
    };
    // Runs one statement; a failure inside a transaction undoes that statement only, as the
    // file does. Throws DbError.
    PGresult *run(const QString &jetSql, const QVariantMap &params);
    PGresult *runNative(const QByteArray &sql, int nParams = 0, const char *const *values = nullptr);
    void readDateColumns();
    void learnNames(const QStringList &names);
    QString spelt(const QString &lower, const QString &statement) const;
    const Column *origin(unsigned tableOid, int column);
    void syncToday();
    // The session's own settings, at opening and at every reopening.
    void setUpSession();
    // A failed statement: the text the clerk reads, and a broken link noted.
    [[noreturn]] void fail(PGresult *r);

    PGconn *m_conn = nullptr; // null after a reopening that failed half-way
    QByteArray m_uri;
    QSet<QString> m_dateColumns;
    QHash<QString, QString> m_spelling; // lower case -> as the schema spells it
    QHash<quint64, Column> m_columns;   // (table oid, column number) -> declared kind
    QSet<unsigned> m_tablesRead;
    QDate m_today;
    int m_changes = 0;
    // The scratch tables of this session (CREATE TEMP TABLE scripts), made again on a new link
    // so that no counter writes into the shared tables of the same names.
    QStringList m_tempScripts;
    bool m_told = true; // the last state onLink was told
};
