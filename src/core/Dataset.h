#pragma once
#include "Connection.h"
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <limits>

// The in-memory query of the screens: a statement's rows with typed fields, a cursor with
// begin/end flags, one-field sort, a client-side filter, pending edits written to one table
// by F_ID, and an optional master link (":F_code" taken from the master's current row).
//
// A dataset that fetches on demand reads only the row keys (F_ID) of a large result when it
// opens; rows are fetched a page at a time as they are read, a sort reads only the sort
// field, and sums are aggregate statements. Anything that edits, filters or needs every row
// fetches the rest first, so callers see the same rows either way. On the server a list of
// one table may be counted instead, and its keys read only when needed (setReadByPosition).
class Dataset : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };

    explicit Dataset(QObject *parent = nullptr);
    Dataset(Connection *connection, const QString &name, QObject *parent = nullptr);
    ~Dataset() override;

    void setConnection(Connection *c) { m_conn = c; }
    Connection *connection() const { return m_conn; }

    void setSql(const QString &sql) { m_sql = sql; }
    QString sql() const { return m_sql; }
    void setParam(const QString &name, const QVariant &value) { m_params[name] = value; }
    void clearParams() { m_params.clear(); }
    QVariantMap params() const { return m_params; }

    // Runs the statement and fetches every row; throws DbError (the dataset stays closed).
    void open();
    void close();
    bool active() const { return m_state != State::Inactive; }
    // Re-runs the statement keeping sort and filter; the cursor goes to the first row.
    void refresh() { open(); }
    // Runs the statement as a command (ExecSQL); returns rows changed. Throws DbError.
    int execSql();

    // Fields.
    int fieldCount() const { return m_fields.size(); }
    const FieldDef &field(int i) const { return m_fields[i]; }
    const QVector<FieldDef> &fields() const { return m_fields; }
    int fieldIndex(const QString &name) const; // case-insensitive, -1 when missing
    QStringList fieldNames() const;

    // Cursor over the visible rows (after filter and sort).
    int recordCount() const { return int(m_view.size()); }
    int recNo() const { return m_cur; } // 0-based, -1 when there is no row
    bool isEmpty() const { return m_view.empty(); }
    bool bof() const { return m_bof; }
    bool eof() const { return m_eof; }
    void first();
    void last();
    void next();
    void prior();
    void moveBy(int n);
    void setRecNo(int viewRow);
    // Moves to the first visible row whose field equals value (case-insensitive for texts).
    bool locate(const QString &fieldName, const QVariant &value);

    // Values of the current row (null when there is none).
    QVariant value(const QString &fieldName) const;
    QVariant value(int col) const;
    QString asString(const QString &fieldName) const;
    double asFloat(const QString &fieldName) const;
    qint64 asInteger(const QString &fieldName) const;
    bool asBoolean(const QString &fieldName) const;
    QDate asDate(const QString &fieldName) const;
    QDateTime asDateTime(const QString &fieldName) const;

    // Values of any visible row.
    QVariant valueAt(int viewRow, int col) const;
    QString textAt(int viewRow, int col) const { return displayText(valueAt(viewRow, col), m_fields[col].type); }

    // Large results fetch rows as they are read (see above). Takes effect at the next open.
    void setFetchOnDemand(bool on) { m_onDemand = on; }
    bool fetchOnDemand() const { return m_onDemand; }
    // On the server, a list fetched on demand whose order an index serves (the board's, by
    // number) may be counted and its pages read by position instead of reading every key
    // first. Lists in other orders would sort all their rows for each page: they keep keys.
    void setReadByPosition(bool on) { m_byPosition = on; }
    // All rows are in memory (always true unless fetching on demand).
    bool allFetched() const { return !m_lazy; }
    int fetchedRows() const { return m_rows.rowCount(); }
    void fetchAll();
    // Rows a result needs before it is fetched on demand.
    static constexpr int OnDemandThreshold = 1000;
    static constexpr int PageRows = 200;

    // Sort in memory by one field; an empty name restores the statement's order.
    void sortBy(const QString &fieldName, bool ascending);
    QString sortField() const { return m_sortField; }
    bool sortAscending() const { return m_sortAsc; }

    // Client-side filter, e.g. "F_IFqz = false" or "F_flag = false and F_type = 'A'".
    // Throws DbError for a condition it cannot read or a field the rows do not have.
    void setFilter(const QString &expr);
    QString filter() const { return m_filterText; }
    void setFiltered(bool on);
    bool filtered() const { return m_filtered; }

    // Editing. setValue in browse state starts an edit of the current row.
    State state() const { return m_state; }
    void append();
    void edit();
    void setValue(const QString &fieldName, const QVariant &v);
    void setValue(int col, const QVariant &v);
    void post();
    void cancel();
    void deleteRecord();
    bool hasPendingChanges() const;
    // Writes pending inserts, changes and deletes to one table by F_ID. Call inside the
    // caller's transaction; throws DbError. Returns the number of rows written.
    int applyUpdates(const QString &table);
    // Forgets pending edits and returns to the fetched rows.
    void cancelUpdates();

    // Master link: before each open, the parameter takes the master's current field value;
    // every move of the master reopens this dataset.
    void setMaster(Dataset *master, const QString &masterField = QStringLiteral("F_code"),
                   const QString &param = QStringLiteral("F_code"));
    Dataset *master() const { return m_master; }

    // Text of a value as the screens and the command-line tool show it.
    static QString displayText(const QVariant &v, FieldType t);
    // Sum of a numeric column over the visible rows.
    double sumOf(int col) const;
    // Sums of several columns at once (one aggregate statement when fetching on demand).
    QVector<double> sumsOf(const QList<int> &cols) const;

Q_SIGNALS:
    void aboutToReset();
    void reset();                 // rows or fields replaced (open, close, sort, filter)
    void rowChanged(int viewRow); // values of one visible row changed
    void rowInserted(int viewRow);
    void rowRemoved(int viewRow);
    void currentChanged(int viewRow);

private:
    struct Pending {
        Row original;
        bool inserted = false;
        bool modified = false;
    };
    void rebuildView();
    void setCurrent(int viewRow, bool emitAlways = false);
    bool passesFilter(int storeRow) const;
    // Storage row of a visible row, fetching its page when it is not in memory yet.
    int rowOf(int viewRow) const;
    QVariant cellAt(int viewRow, int col) const { return m_rows.value(rowOf(viewRow), col); }
    bool openOnDemand(const QString &base);
    // Takes a new field list (announcing the reset to come); throws DbError, changing
    // nothing, when the filter no longer fits it.
    void takeFields(QVector<FieldDef> &&fields);
    // Takes a new field list and keys for fetching on demand; the caller stores the first
    // page and announces the reset. Throws DbError, changing nothing, when the filter no longer fits.
    void startLazy(QVector<FieldDef> &&fields, std::vector<qint64> &&ids, bool keysKnown);
    enum class Counted { Opened, Small, NotHere };
    Counted openCounted(const QVector<FieldDef> &fields);
    void fetchLastPage();
    void needAllKeys();
    qint64 idAt(int viewRow) const;
    QString positionOrder(bool reversed) const;
    void fetchPage(int viewRow);
    void sortOnDemand(const QString &fieldName, bool ascending, bool announce);
    QString sortedKeysSql(const QString &base, const QString &field, bool ascending) const;
    QString pageSql(const QStringList &ids, const QVector<FieldDef> &fields) const;
    void fetchForChange();
    void onMasterMoved();
    int colOrThrow(const QString &name) const;
    struct Cond {
        int col;
        QString op;
        QVariant value;
    };
    QVector<Cond> parseFilter(const QString &expr, bool resolveFields) const;

    Connection *m_conn = nullptr;
    QString m_sql;
    QVariantMap m_params;
    QVector<FieldDef> m_fields;
    RowStore m_rows;
    std::vector<Pending> m_pending; // parallel to m_rows once anything was edited, else empty
    void needPending();
    std::vector<QVariant> m_deletedIds;
    std::vector<Row> m_deletedRows;
    std::vector<int> m_view;
    int m_cur = -1;
    bool m_bof = true;
    bool m_eof = true;
    State m_state = State::Inactive;
    Row m_editBackup;
    QString m_sortField;
    bool m_sortAsc = true;
    QString m_filterText;
    bool m_filtered = false;
    QVector<Cond> m_conds;
    QPointer<Dataset> m_master;
    QString m_masterField, m_masterParam;
    QMetaObject::Connection m_masterConn1, m_masterConn2;
    // Fetching on demand: the keys of every visible row, the rows fetched so far by key, the
    // statement without its order, and the sums read so far.
    bool m_onDemand = false;
    bool m_lazy = false;
    // On the server a list in a plain table's order is counted, not keyed: its first and last
    // pages are read by position and the keys between only when something needs them.
    // Unknown keys read kUnknownId; the columns summed last are summed with the count.
    static constexpr qint64 kUnknownId = std::numeric_limits<qint64>::min();
    bool m_keysKnown = true;
    bool m_byPosition = false;
    mutable QStringList m_sumNames;
    std::vector<qint64> m_ids;
    QHash<qint64, int> m_rowById;
    QString m_baseSql, m_orderTerms, m_pageTable;
    mutable QHash<int, double> m_sums;
};
