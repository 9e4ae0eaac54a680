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

    PGconn *m_conn = nullptr;
    QSet<QString> m_dateColumns;
    QHash<QString, QString> m_spelling; // lower case -> as the schema spells it
    QHash<quint64, Column> m_columns;   // (table oid, column number) -> declared kind
    QSet<unsigned> m_tablesRead;
    QDate m_today;
    int m_changes = 0;
};
