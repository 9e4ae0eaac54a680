/*
 * Holds the result of one statement for a screen. Rows live in a RowStore, and a view (m_view) of
 * store indices is rebuilt by filtering and sorting, so the cursor, the grid and the sums all work
 * in view positions. Large results can open on demand: only the keys are kept in m_ids, with view
 * entries of -1 that rowOf fills a page at a time, by key or, for one table in its own order, by
 * position. Each edit, insert, delete or filter first reads an on-demand set whole. Edits are
 * marked per store row in m_pending, and deleted rows are kept; applyUpdates writes both back with
 * as-read checks and settles them when the transaction ends, while setMaster makes this set reopen
 * as its master moves.
 */
#include "Dataset.h"
#include "DateText.h"
#include "FormatFloat.h"
#include "Money.h"
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace {

// Orders two cell values for locate and the filter. Two numbers (double, integer or bool) compare
// as doubles, and any other pair compares as case-insensitive text, so 10 against "9" compares the
// text "10" with "9" and comes first.
int compareValues(const QVariant &a, const QVariant &b)
{
    const bool an = a.isNull() || !a.isValid(), bn = b.isNull() || !b.isValid();
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1); // nulls first, as the database sorts them
    const int ta = a.typeId(), tb = b.typeId();
    auto isNum = [](int t) {
        return t == QMetaType::Double || t == QMetaType::LongLong || t == QMetaType::Int || t == QMetaType::Bool;
    };
    if (isNum(ta) && isNum(tb)) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return QString::compare(a.toString(), b.toString(), Qt::CaseInsensitive);
}

// Turns a filter literal into a value. true and false in any case become bool. A quoted literal
// loses its quotes and has doubled quotes collapsed, so 'O''Neil' gives O'Neil. A number becomes a
// double, so 5 and 5.0 match alike, and anything else stays as trimmed text.
QVariant parseLiteral(const QString &text)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    if (t.size() >= 2 && (t.startsWith(QLatin1Char('\'')) || t.startsWith(QLatin1Char('"'))) && t.back() == t.front()) {
        QString inner = t.mid(1, t.size() - 2);
        inner.replace(QString(2, t.front()), QString(t.front()));
        return inner;
    }
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (ok)
        return d;
    return t;
}

// The statement without its closing "order by", or empty when it cannot be wrapped as a row
// source of its own (grouped, limited, combined or not a plain select).
QString StatementWithoutOrder(const QString &sql, QString *orderTerms)
{
    // top gets exactly one character for each character of sql, so a match position found in top
    // is the same position in sql; it is lowered so the patterns below need no case option.
    QString top; // the statement with quoted and bracketed parts blanked
    top.reserve(sql.size());
    int depth = 0;
    QChar quote;
    // Quoted text, bracketed names and everything inside parentheses become blanks, so an "order
    // by", "union" or "group" inside a subquery or a string is not seen.
    for (const QChar ch : sql) {
        // A quote ends only at its own closing character; a doubled '' simply closes and reopens,
        // and is blanked the same way.
        if (!quote.isNull()) {
            if (ch == quote)
                quote = QChar();
            top += QLatin1Char(' ');
            continue;
        }
        if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
            quote = ch;
        } else if (ch == QLatin1Char('[')) {
            quote = QLatin1Char(']');
        } else if (ch == QLatin1Char('(')) {
            ++depth;
        } else if (ch == QLatin1Char(')')) {
            --depth;
            top += QLatin1Char(' ');
            continue;
        }
        top += depth > 0 || !quote.isNull() ? QChar(QLatin1Char(' ')) : ch.toLower();
    }
    static const QRegularExpression select(QStringLiteral("^\\s*select\\s"));
    static const QRegularExpression refused(
        QStringLiteral("\\b(top|limit|union|intersect|except|group|having|distinct|into)\\b|;"));
    // Keywords that would change the rows once the statement is wrapped as a subquery or read in
    // pages refuse on-demand reading, as does a semicolon before a second statement.
    if (!select.match(top).hasMatch() || refused.match(top).hasMatch())
        return {};
    static const QRegularExpression order(QStringLiteral("\\border\\s+by\\b"));
    QRegularExpressionMatchIterator it = order.globalMatch(top);
    qsizetype cut = -1;
    while (it.hasNext())
        cut = it.next().capturedStart();
    // With no "order by", the statement is returned whole and orderTerms is left as the caller
    // passed it.
    if (cut < 0)
        return sql;
    // The terms as the wrapping statement names them: "m.F_code desc" becomes "F_code desc".
    static const QRegularExpression qualifier(QStringLiteral("\\b\\w+\\.(\\w+)"));
    static const QRegularExpression orderBy(QStringLiteral("^\\s*order\\s+by\\s+"),
                                            QRegularExpression::CaseInsensitiveOption);
    *orderTerms = sql.mid(cut).remove(orderBy).replace(qualifier, QStringLiteral("\\1")).trimmed();
    // The result ends where "order by" began, so it can be wrapped as "select ... from (base)".
    return sql.left(cut);
}

// A field name that can stand in a statement as it is (computed columns are named by their
// expression and cannot).
bool IsPlainName(const QString &name)
{
    // Only a letter or underscore followed by word characters passes: F_code does, but m.F_code
    // and sum(F_qty) do not.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_]\\w*$"));
    return plain.match(name).hasMatch();
}

// The terms of an order reversed, nulls included: "a, b desc" becomes "a desc, b".
QStringList ReversedTerms(const QStringList &terms)
{
    static const QRegularExpression direction(QStringLiteral("\\s+(asc|desc)\\s*$"),
                                              QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    for (QString t : terms) {
        t = t.trimmed();
        // A term counts as descending only when desc is a separate word, so a column named F_desc
        // stays ascending and gains " desc".
        const bool desc = t.endsWith(QLatin1String("desc"), Qt::CaseInsensitive) && direction.match(t).hasMatch();
        t.remove(direction);
        out << (desc ? t : t + QStringLiteral(" desc"));
    }
    return out;
}

// The one table whose columns, under their own names, are every field; empty when there is none.
QString DirectTable(const QVector<FieldDef> &fields)
{
    // The table comes from the first field. Every field must name that table (in any case), carry
    // its own column name and be plain. An empty list, a field with no table, or F_name standing
    // for column F_title gives an empty result.
    QString table;
    bool direct = !fields.isEmpty();
    for (const FieldDef &f : fields) {
        if (table.isEmpty())
            table = f.table;
        direct = direct && !f.table.isEmpty() && f.table.compare(table, Qt::CaseInsensitive) == 0 &&
                 f.column.compare(f.name, Qt::CaseInsensitive) == 0 && IsPlainName(f.name);
    }
    return direct ? table : QString();
}

} // namespace

Dataset::Dataset(QObject *parent) : QObject(parent) {}

Dataset::Dataset(Connection *connection, const QString &name, QObject *parent) : QObject(parent), m_conn(connection)
{
    setObjectName(name);
}

Dataset::~Dataset() = default;

void Dataset::open()
{
    if (!m_conn)
        throw DbError(QStringLiteral("查询没有连接"));
    // A detail set takes its parameter from the master's current row, or a null value when the
    // master is closed or empty.
    if (m_master) {
        m_params[m_masterParam] =
            m_master->active() && !m_master->isEmpty() ? m_master->value(m_masterField) : QVariant();
    }
    // On-demand state from the last open, cached sums included, is dropped here.
    m_lazy = false;
    m_keysKnown = true;
    m_ids.clear();
    m_rowById.clear();
    m_sums.clear();
    // On-demand reading is tried only without an active filter text, because the filter works on
    // rows in memory.
    if (m_onDemand && !(m_filtered && !m_filterText.trimmed().isEmpty())) {
        QString terms;
        // terms is a fresh string, so a statement without "order by" leaves m_orderTerms empty.
        const QString base = StatementWithoutOrder(m_sql, &terms);
        m_orderTerms = terms;
        // An empty base (a statement refused) or openOnDemand declining falls through to reading
        // every row.
        if (!base.isEmpty() && openOnDemand(base))
            return;
    }
    QVector<FieldDef> newFields;
    RowStore newRows;
    // The fields and rows are read into locals. takeFields then checks the filter against the new
    // fields before m_rows is replaced, so a refused filter keeps the old rows.
    m_conn->selectInto(m_sql, m_params, newFields, newRows);
    takeFields(std::move(newFields));
    m_rows = std::move(newRows);
    m_pending.clear(); // no edits yet: one slot per row is made on the first
    m_deletedIds.clear();
    m_deletedRows.clear();
    m_state = State::Browse;
    m_editBackup.clear();
    m_cur = -1;
    rebuildView();
    Q_EMIT reset();
    // emitAlways makes listeners hear the move even when the cursor index was already 0.
    setCurrent(m_view.empty() ? -1 : 0, true);
    m_bof = true;
    m_eof = m_view.empty();
}

QString Dataset::sortedKeysSql(const QString &base, const QString &field, bool ascending) const
{
    // Ties come in the statement's own order, and a descending sort is the ascending one
    // reversed, as the rows in memory are sorted (so an index serves both directions).
    QStringList terms = (m_orderTerms.isEmpty() ? QStringLiteral("F_ID") : m_orderTerms).split(QLatin1Char(','));
    for (QString &t : terms)
        t = t.trimmed();
    if (!ascending)
        terms = ReversedTerms(terms);
    return QStringLiteral("select F_ID from (") + base + QStringLiteral(") order by ") + field +
           (ascending ? QString() : QStringLiteral(" desc")) + QStringLiteral(", ") + terms.join(QStringLiteral(", "));
}

void Dataset::takeFields(QVector<FieldDef> &&fields)
{
    // A filter names fields; it must still fit the new field list, or the open fails.
    QVector<FieldDef> oldFields = std::move(m_fields);
    m_fields = std::move(fields);
    QVector<Cond> conds;
    try {
        conds = parseFilter(m_filterText, true);
    } catch (...) {
        m_fields = std::move(oldFields);
        throw;
    }
    // aboutToReset is sent only after the filter fits, so views are not told of a reset that then
    // fails.
    Q_EMIT aboutToReset();
    m_conds = std::move(conds);
}

// Puts the set into on-demand form. m_ids holds one key per view position, with kUnknownId where
// keysKnown is false, and m_view is -1 at every position until its row is fetched. The store is
// emptied but keeps the new column count.
void Dataset::startLazy(QVector<FieldDef> &&fields, std::vector<qint64> &&ids, bool keysKnown)
{
    takeFields(std::move(fields));
    m_lazy = true;
    m_keysKnown = keysKnown;
    m_ids = std::move(ids);
    m_rowById.clear();
    m_rows.reset(m_fields.size());
    m_pending.clear();
    m_deletedIds.clear();
    m_deletedRows.clear();
    m_view.assign(m_ids.size(), -1);
    m_state = State::Browse;
    m_editBackup.clear();
    m_cur = -1;
}

QString Dataset::positionOrder(bool reversed) const
{
    // The statement's order made total by the key, so a page read by position is the same
    // rows each time.
    QStringList terms = m_orderTerms.split(QLatin1Char(','));
    for (QString &t : terms)
        t = t.trimmed();
    terms << QStringLiteral("F_ID");
    // Example: terms "F_date desc" give "F_date desc, F_ID", and reversed they give "F_date, F_ID
    // desc".
    return (reversed ? ReversedTerms(terms) : terms).join(QStringLiteral(", "));
}

// Opening by position needs an F_ID column. It counts the rows, adding in the same statement the
// sums remembered from the last open, and returns Small below OnDemandThreshold so that open reads
// every row at once.
Dataset::Counted Dataset::openCounted(const QVector<FieldDef> &shape)
{
    bool hasId = false;
    QStringList sumNames; // the columns summed at the last open that this statement has
    for (const FieldDef &f : shape) {
        hasId = hasId || f.name.compare(QLatin1String("F_ID"), Qt::CaseInsensitive) == 0;
        if (m_sumNames.contains(f.name, Qt::CaseInsensitive))
            sumNames << f.name;
    }
    if (!hasId)
        return Counted::NotHere;
    // With F_qty summed before, this reads "select count(*), sum(F_qty) from (base)".
    QString counting = QStringLiteral("select count(*)");
    for (const QString &n : sumNames)
        counting += QStringLiteral(", sum(") + n + QLatin1Char(')');
    ResultSet counted;
    QVector<FieldDef> fields;
    RowStore page;
    try {
        counted = m_conn->select(counting + QStringLiteral(" from (") + m_baseSql + QLatin1Char(')'), m_params);
        if (counted.rows.empty())
            return Counted::NotHere;
        if (counted.rows.front().value(0).toLongLong() < OnDemandThreshold)
            return Counted::Small;
        // Only the first page is read, in the statement's order made total by F_ID; the other keys
        // stay unknown until fetchLastPage or needAllKeys reads them.
        m_conn->selectInto(QStringLiteral("select top %1 * from (").arg(PageRows) + m_baseSql +
                               QStringLiteral(") order by ") + positionOrder(false),
                           m_params, fields, page);
    } catch (const DbError &) {
        return Counted::NotHere; // an order the wrapping statement cannot name
    }
    const int n = counted.rows.front().value(0).toInt();
    // Every position starts as kUnknownId with keysKnown false; the first page then fills
    // positions from 0 onward.
    startLazy(std::move(fields), std::vector<qint64>(size_t(n), kUnknownId), false);
    // Sums are cached by column index, one past the count column, so sumsOf need not ask again
    // until the next open.
    for (int i = 0; i < sumNames.size(); ++i)
        m_sums.insert(fieldIndex(sumNames[i]), counted.rows.front().value(i + 1).toDouble());
    const int idc = fieldIndex(QStringLiteral("F_ID"));
    // r < n ignores page rows beyond the count, in case rows were added between the two
    // statements.
    for (int r = 0; r < page.rowCount() && r < n; ++r) {
        const qint64 id = qint64(page.number(r, idc));
        const int stored = m_rows.appendFrom(page, r);
        m_rowById.insert(id, stored);
        m_ids[size_t(r)] = id;
        m_view[size_t(r)] = stored;
    }
    Q_EMIT reset();
    setCurrent(0, true);
    m_bof = true;
    m_eof = false;
    return Counted::Opened;
}

void Dataset::fetchLastPage()
{
    const int n = int(m_view.size());
    // The last page covers positions from n - PageRows (or 0) to n - 1, read in the reversed
    // position order, so its first row belongs at the last position.
    const int from = std::max(0, n - PageRows);
    QVector<FieldDef> fields;
    RowStore page;
    m_conn->selectInto(QStringLiteral("select top %1 * from (").arg(n - from) + m_baseSql +
                           QStringLiteral(") order by ") + positionOrder(true),
                       m_params, fields, page);
    const int idc = fieldIndex(QStringLiteral("F_ID"));
    // Page row r lands at position n - 1 - r. The loop stops if the page has a different column
    // count, and positions already fetched are skipped, so their stored rows are not duplicated.
    for (int r = 0; r < page.rowCount() && page.columnCount() == m_rows.columnCount() && n - 1 - r >= from; ++r) {
        const int at = n - 1 - r;
        if (m_view[size_t(at)] >= 0)
            continue;
        const qint64 id = qint64(page.number(r, idc));
        const int stored = m_rows.appendFrom(page, r);
        // m_pending is either empty or holds one slot per stored row, so each appended row adds
        // its slot once edits are being tracked.
        if (!m_pending.empty())
            m_pending.push_back(Pending{});
        m_rowById.insert(id, stored);
        m_ids[size_t(at)] = id;
        m_view[size_t(at)] = stored;
    }
}

void Dataset::needAllKeys()
{
    if (m_keysKnown)
        return;
    RowStore keys;
    QVector<FieldDef> keyFields;
    // The keys come in the same total order as the pages, so entry i of the list is view position
    // i.
    m_conn->selectInto(QStringLiteral("select F_ID from (") + m_baseSql + QStringLiteral(") order by ") +
                           positionOrder(false),
                       m_params, keyFields, keys);
    // The list keeps the length it was counted with: rows another counter added since come
    // at the next open, and rows it removed show empty, as when every key is read at once.
    for (size_t i = 0; i < m_ids.size(); ++i) {
        const qint64 id = int(i) < keys.rowCount() ? qint64(keys.number(int(i), 0)) : kUnknownId;
        m_ids[i] = id;
        // Rows already in memory keep their store index through m_rowById; the rest become -1 and
        // are fetched by key.
        m_view[i] = m_rowById.value(id, -1);
    }
    m_keysKnown = true;
}

qint64 Dataset::idAt(int viewRow) const
{
    // rowOf fetches the position first; when the keys are unknown, this also fills m_ids at that
    // position.
    rowOf(viewRow);
    return m_ids[size_t(viewRow)];
}

bool Dataset::openOnDemand(const QString &base)
{
    // A sort on a computed column cannot be ordered by the database, so the rows are read all at
    // once.
    if (!m_sortField.isEmpty() && !IsPlainName(m_sortField))
        return false;
    m_baseSql = base;
    // Reading by position needs the byPosition option, no sort, a statement order of its own and a
    // server connection.
    if (m_byPosition && m_sortField.isEmpty() && !m_orderTerms.isEmpty() && m_conn->isServer()) {
        // One table in its own order: counted, with the first page read by position.
        QVector<FieldDef> shape;
        RowStore none;
        try {
            // "where 1 = 0" gives the statement's fields without rows; if it fails, the empty
            // shape skips reading by position.
            m_conn->selectInto(QStringLiteral("select * from (") + base + QStringLiteral(") where 1 = 0"), m_params,
                               shape, none);
        } catch (const DbError &) {
            shape.clear();
        }
        m_pageTable = DirectTable(shape);
        if (!m_pageTable.isEmpty()) {
            switch (openCounted(shape)) {
            case Counted::Opened: return true;
            // Small returns false, and open then reads the rows whole; NotHere goes on to reading
            // keys instead.
            case Counted::Small: return false;
            case Counted::NotHere: break;
            }
        }
    }
    RowStore keys;
    QVector<FieldDef> keyFields;
    // A sort in force is read sorted straight away.
    bool sorted = false;
    // IsPlainName is false for an empty sort field, so with no sort the keys come unsorted from
    // the next statement.
    if (IsPlainName(m_sortField)) {
        try {
            // If the database cannot order this way, the error is swallowed; the keys are read in
            // the statement's order and sorted below.
            m_conn->selectInto(sortedKeysSql(base, m_sortField, m_sortAsc), m_params, keyFields, keys);
            sorted = true;
        } catch (const DbError &) {
        }
    }
    try {
        // m_sql is wrapped with its "order by" kept, so the keys arrive in the statement's own
        // order.
        if (!sorted)
            m_conn->selectInto(QStringLiteral("select F_ID from (") + m_sql + QStringLiteral(")"), m_params, keyFields,
                               keys);
    } catch (const DbError &) {
        return false; // no single key column: the rows are fetched all at once
    }
    // Below the threshold the keys are discarded and open reads every row.
    if (keys.rowCount() < OnDemandThreshold)
        return false;
    std::vector<qint64> ids(size_t(keys.rowCount()));
    for (int i = 0; i < keys.rowCount(); ++i)
        ids[size_t(i)] = qint64(keys.number(i, 0));
    // The fields, from the statement prepared without rows. When every field is a column of
    // one table under its own name, pages are read from that table by key: the statement's
    // own condition could lead the planner past the keys to an index of all its rows.
    QVector<FieldDef> newFields;
    RowStore page;
    m_conn->selectInto(QStringLiteral("select * from (") + base + QStringLiteral(") where 1 = 0"), m_params, newFields,
                       page);
    m_pageTable = DirectTable(newFields);
    QStringList first;
    for (int i = 0; i < PageRows; ++i)
        first << QString::number(ids[size_t(i)]);
    // Computed columns take their type from values: then the first page gives the fields.
    m_conn->selectInto(pageSql(first, newFields), m_params, newFields, page);
    startLazy(std::move(newFields), std::move(ids), true);
    const int idc = fieldIndex(QStringLiteral("F_ID"));
    // at maps each first-page key to its view position, because the page can return its rows in
    // any order.
    QHash<qint64, int> at;
    for (int i = 0; i < PageRows; ++i)
        at.insert(m_ids[size_t(i)], i);
    for (int r = 0; r < page.rowCount(); ++r) {
        const qint64 id = qint64(page.number(r, idc));
        const int stored = m_rows.appendFrom(page, r);
        if (!m_pending.empty())
            m_pending.push_back(Pending{});
        m_rowById.insert(id, stored);
        if (at.contains(id))
            m_view[size_t(at.value(id))] = stored;
    }
    // A sort the database refused is applied to the keys here, without its own reset signals,
    // since one follows.
    if (!m_sortField.isEmpty() && !sorted)
        sortOnDemand(m_sortField, m_sortAsc, false);
    Q_EMIT reset();
    setCurrent(0, true);
    m_bof = true;
    m_eof = false;
    return true;
}

int Dataset::rowOf(int viewRow) const
{
    // A position not fetched yet is filled on its first read, which is why a const read can run a
    // statement.
    if (m_view[size_t(viewRow)] < 0)
        const_cast<Dataset *>(this)->fetchPage(viewRow);
    return m_view[size_t(viewRow)];
}

QString Dataset::pageSql(const QStringList &ids, const QVector<FieldDef> &fields) const
{
    // Without a direct table the page goes through the statement, as in "select * from (base)
    // where F_ID in (5,9)". With table t and fields F_ID and F_name it reads "select F_ID,F_name
    // from t where F_ID in (5,9)".
    if (m_pageTable.isEmpty())
        return QStringLiteral("select * from (") + m_baseSql + QStringLiteral(") where F_ID in (") +
               ids.join(QLatin1Char(',')) + QStringLiteral(")");
    QStringList cols;
    for (const FieldDef &f : fields)
        cols << f.name;
    return QStringLiteral("select ") + cols.join(QLatin1Char(',')) + QStringLiteral(" from ") + m_pageTable +
           QStringLiteral(" where F_ID in (") + ids.join(QLatin1Char(',')) + QStringLiteral(")");
}

void Dataset::fetchPage(int viewRow)
{
    const int n = int(m_view.size());
    if (!m_keysKnown) {
        // The last page is read by position as the first was; anything between needs the keys.
        if (viewRow >= n - PageRows) {
            fetchLastPage();
            if (m_view[size_t(viewRow)] >= 0)
                return;
        }
        needAllKeys();
        if (m_view[size_t(viewRow)] >= 0)
            return;
    }
    // The rows around the one asked for that are not in memory yet, in one statement.
    const int from = std::max(0, std::min(viewRow - PageRows / 4, n - PageRows));
    const int to = std::min(n, from + PageRows);
    QHash<qint64, int> at;
    QStringList wanted;
    for (int i = from; i < to; ++i) {
        // Rows already in memory are not asked for again.
        if (m_view[size_t(i)] >= 0)
            continue;
        at.insert(m_ids[size_t(i)], i);
        wanted << QString::number(m_ids[size_t(i)]);
    }
    QVector<FieldDef> fields;
    RowStore page;
    m_conn->selectInto(pageSql(wanted, m_fields), m_params, fields, page);
    const int idc = fieldIndex(QStringLiteral("F_ID"));
    // Rows whose key was not asked for, and a page of another shape, are not stored.
    for (int r = 0; r < page.rowCount() && page.columnCount() == m_rows.columnCount(); ++r) {
        const qint64 id = qint64(page.number(r, idc));
        auto it = at.find(id);
        if (it == at.end())
            continue;
        const int stored = m_rows.appendFrom(page, r);
        if (!m_pending.empty())
            m_pending.push_back(Pending{});
        m_rowById.insert(id, stored);
        m_view[size_t(*it)] = stored;
        at.erase(it);
    }
    // Rows deleted by another counter since the keys were read show empty.
    for (auto it = at.cbegin(); it != at.cend(); ++it) {
        // Each missing row gets an empty stored row, so its position is no longer -1 and it is not
        // asked for again.
        const int stored = m_rows.appendRow();
        if (!m_pending.empty())
            m_pending.push_back(Pending{});
        m_view[size_t(it.value())] = stored;
    }
}

void Dataset::sortOnDemand(const QString &fieldName, bool ascending, bool announce)
{
    // An empty field name means the statement's own order, and the keys are reread without
    // sorting.
    const int c = fieldName.isEmpty() ? -1 : fieldIndex(fieldName);
    RowStore keys;
    QVector<FieldDef> keyFields;
    bool sorted = false;
    // The database sorts a plain column. For a computed column, or a sort the database refuses,
    // each key is read with its field value and sorted here.
    if (c >= 0 && IsPlainName(m_fields[c].name)) {
        // Sorted by the database, so an index on the field serves it.
        try {
            m_conn->selectInto(sortedKeysSql(m_baseSql, m_fields[c].name, ascending), m_params, keyFields, keys);
            sorted = true;
        } catch (const DbError &) {
            // An order the wrapping statement cannot name: sorted below instead.
        }
    }
    if (!sorted)
        m_conn->selectInto(QStringLiteral("select F_ID") +
                               (c >= 0 ? QStringLiteral(", ") + m_fields[c].name : QString()) +
                               QStringLiteral(" from (") + m_sql + QStringLiteral(")"),
                           m_params, keyFields, keys);
    const int n = keys.rowCount();
    std::vector<int> order(static_cast<size_t>(n));
    // Descending starts from the statement's order reversed and then sorts stably, so ties come in
    // reverse order, as in rebuildView and sortedKeysSql.
    for (int i = 0; i < n; ++i)
        order[size_t(i)] = c >= 0 && !sorted && !ascending ? n - 1 - i : i; // descending: ascending reversed
    if (c >= 0 && !sorted) {
        // The keys and the sort field in the statement's order, sorted as the rows in
        // memory would be.
        const FieldType t = m_fields[c].type;
        // Nulls sort lowest, as minus infinity for numbers and the empty string for text; text
        // compares case-folded.
        if (t == FieldType::Float || t == FieldType::Integer || t == FieldType::Boolean) {
            std::vector<double> k(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i)
                k[size_t(i)] = keys.isNull(i, 1) ? -std::numeric_limits<double>::infinity() : keys.number(i, 1);
            std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
                return ascending ? k[size_t(a)] < k[size_t(b)] : k[size_t(a)] > k[size_t(b)];
            });
        } else {
            std::vector<QString> k(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i)
                k[size_t(i)] = keys.isNull(i, 1) ? QString() : keys.text(i, 1).toCaseFolded();
            std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
                return ascending ? k[size_t(a)] < k[size_t(b)] : k[size_t(a)] > k[size_t(b)];
            });
        }
    }
    if (announce)
        Q_EMIT aboutToReset();
    // Unlike needAllKeys, the list takes the current number of keys, so rows added or removed
    // since the open show up here.
    m_keysKnown = true;
    m_ids.resize(size_t(n));
    m_view.assign(size_t(n), -1);
    for (int i = 0; i < n; ++i) {
        const qint64 id = qint64(keys.number(order[size_t(i)], 0));
        m_ids[size_t(i)] = id;
        // Rows already in memory keep their stored copy; the others are fetched again as needed.
        m_view[size_t(i)] = m_rowById.value(id, -1);
    }
    if (announce)
        Q_EMIT reset();
}

void Dataset::fetchAll()
{
    if (!m_lazy)
        return;
    // The current record is remembered by its F_ID, so the cursor can return to it once all rows
    // are read.
    const qint64 keep = m_cur >= 0 ? idAt(m_cur) : -1;
    QVector<FieldDef> fields;
    RowStore rows;
    // The full statement is read before any state changes, so a failure leaves the on-demand set
    // as it was.
    m_conn->selectInto(m_sql, m_params, fields, rows);
    Q_EMIT aboutToReset();
    m_lazy = false;
    m_keysKnown = true;
    m_ids.clear();
    m_rowById.clear();
    m_sums.clear();
    m_fields = std::move(fields);
    m_rows = std::move(rows);
    m_pending.clear(); // no edits yet: one slot per row is made on the first
    rebuildView();
    Q_EMIT reset();
    int pos = m_view.empty() ? -1 : 0;
    const int idc = fieldIndex(QStringLiteral("F_ID"));
    // The kept key is found by a linear scan of the F_ID column; if it is gone, or there is no
    // F_ID, the cursor goes to the first row.
    for (int i = 0; keep >= 0 && idc >= 0 && i < int(m_view.size()); ++i) {
        if (!m_rows.isNull(m_view[size_t(i)], idc) && qint64(m_rows.number(m_view[size_t(i)], idc)) == keep) {
            pos = i;
            break;
        }
    }
    m_cur = -1;
    setCurrent(pos, true);
}

void Dataset::fetchForChange()
{
    // Edits, inserts, deletes and filters work on rows in memory, so an on-demand set is first
    // read whole.
    if (m_lazy)
        fetchAll();
}

void Dataset::close()
{
    // Closing a set that is already closed sends no signals.
    if (m_state == State::Inactive)
        return;
    Q_EMIT aboutToReset();
    m_fields.clear();
    m_rows.reset(0);
    m_lazy = false;
    m_keysKnown = true;
    m_ids.clear();
    m_rowById.clear();
    m_sums.clear();
    m_pending.clear();
    m_deletedIds.clear();
    m_deletedRows.clear();
    // The sort field, filter text, parameters and master stay set, so the next open uses them
    // again.
    m_view.clear();
    m_state = State::Inactive;
    m_cur = -1;
    m_bof = m_eof = true;
    Q_EMIT reset();
    Q_EMIT currentChanged(-1);
}

int Dataset::execSql()
{
    if (!m_conn)
        throw DbError(QStringLiteral("查询没有连接"));
    // Returns what the connection reports for the statement, with the set's parameters bound; the
    // set's own rows are not touched.
    return m_conn->exec(m_sql, m_params);
}

int Dataset::fieldIndex(const QString &name) const
{
    // The match is case-insensitive, and the first match wins.
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    // "m.F_code" style names resolve to the bare column.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // Only the part after the last dot is retried: a.b.F_code looks up F_code.
    if (dot >= 0)
        return fieldIndex(name.mid(dot + 1));
    return -1;
}

QStringList Dataset::fieldNames() const
{
    QStringList l;
    for (const FieldDef &f : m_fields)
        l << f.name;
    return l;
}

int Dataset::colOrThrow(const QString &name) const
{
    const int c = fieldIndex(name);
    if (c < 0)
        throw DbError(QStringLiteral("字段不存在：") + name);
    return c;
}

void Dataset::setCurrent(int viewRow, bool emitAlways)
{
    // Without emitAlways, moving to the current row sends no currentChanged.
    if (viewRow == m_cur && !emitAlways)
        return;
    m_cur = viewRow;
    Q_EMIT currentChanged(m_cur);
}

void Dataset::first()
{
    // An edit in progress is posted before the cursor moves, as in each navigation call here
    // except moveBy.
    if (m_state == State::Edit || m_state == State::Insert)
        post();
    setCurrent(m_view.empty() ? -1 : 0);
    m_bof = true;
    m_eof = m_view.empty();
}

void Dataset::last()
{
    if (m_state == State::Edit || m_state == State::Insert)
        post();
    setCurrent(m_view.empty() ? -1 : int(m_view.size()) - 1);
    m_eof = true;
    m_bof = m_view.empty();
}

void Dataset::next()
{
    if (m_state == State::Edit || m_state == State::Insert)
        post();
    if (m_view.empty()) {
        m_bof = m_eof = true;
        return;
    }
    // At the last row next does not move; it only sets eof.
    if (m_cur + 1 >= int(m_view.size())) {
        m_eof = true;
        m_bof = false;
        return;
    }
    setCurrent(m_cur + 1);
    m_bof = m_eof = false;
}

void Dataset::prior()
{
    if (m_state == State::Edit || m_state == State::Insert)
        post();
    if (m_view.empty()) {
        m_bof = m_eof = true;
        return;
    }
    // At the first row, or with no current row, prior sets bof without moving.
    if (m_cur <= 0) {
        m_bof = true;
        m_eof = false;
        return;
    }
    setCurrent(m_cur - 1);
    m_bof = m_eof = false;
}

void Dataset::moveBy(int n)
{
    if (m_view.empty())
        return;
    // bof and eof are set only when a move toward that end reaches it. With 10 rows and the cursor
    // on row 8, moveBy(5) sets eof and lands on row 9; moveBy(0) clears both.
    int target = m_cur + n;
    m_bof = target <= 0 && n < 0;
    m_eof = target >= int(m_view.size()) - 1 && n > 0;
    target = std::clamp(target, 0, int(m_view.size()) - 1);
    setCurrent(target);
}

void Dataset::setRecNo(int viewRow)
{
    if (m_view.empty())
        return;
    if (m_state == State::Edit || m_state == State::Insert)
        post();
    // Positions out of range clamp to the first or the last row.
    setCurrent(std::clamp(viewRow, 0, int(m_view.size()) - 1));
    m_bof = m_eof = false;
}

bool Dataset::locate(const QString &fieldName, const QVariant &value)
{
    const int c = fieldIndex(fieldName);
    if (c < 0)
        return false;
    // A computed column cannot be searched by the database, so all rows are read and searched in
    // memory.
    if (m_lazy && !IsPlainName(m_fields[c].name))
        fetchAll();
    if (m_lazy) {
        // The keys of the matching rows, then the first of them in the shown order.
        const ResultSet hits =
            m_conn->select(QStringLiteral("select F_ID from (") + m_baseSql + QStringLiteral(") where ") +
                               m_fields[c].name + QStringLiteral(" = :locateValue"),
                           [&] {
                               // The value is bound as locateValue in a copy of the parameters, so
                               // the set's own parameters are unchanged.
                               QVariantMap p = m_params;
                               p[QStringLiteral("locateValue")] = value;
                               return p;
                           }());
        QSet<qint64> wanted;
        for (const Row &r : hits.rows)
            wanted.insert(r.value(0).toLongLong());
        if (wanted.isEmpty())
            return false;
        // With a single hit the scan compares keys directly; with several hits, the first matching
        // position in the shown order is taken.
        const qint64 one = wanted.size() == 1 ? *wanted.cbegin() : kUnknownId;
        auto find = [&](int from) {
            for (int i = from; i < int(m_ids.size()); ++i)
                if (one != kUnknownId ? m_ids[size_t(i)] == one : wanted.contains(m_ids[size_t(i)]))
                    return i;
            return -1;
        };
        int at = -1;
        // With the keys still unknown and one hit, the known keys are searched first and then the
        // last page.
        if (!m_keysKnown && one != kUnknownId) {
            // One row, most often a new one at the end: the rows read so far, then the last page.
            at = find(0);
            if (at < 0) {
                fetchLastPage();
                at = find(std::max(0, int(m_ids.size()) - PageRows));
            }
        }
        if (at < 0) {
            needAllKeys();
            at = find(0);
        }
        if (at < 0)
            return false;
        setRecNo(at);
        return true;
    }
    // In memory the match goes through compareValues, so "ab" finds AB and 5 finds 5.0.
    for (int i = 0; i < int(m_view.size()); ++i) {
        if (compareValues(m_rows.value(m_view[i], c), value) == 0) {
            setRecNo(i);
            return true;
        }
    }
    return false;
}

QVariant Dataset::value(const QString &fieldName) const
{
    // With no current row the result is empty even for an unknown field name; an unknown name
    // throws only when there is a current row.
    if (m_cur < 0)
        return {};
    const int c = fieldIndex(fieldName);
    if (c < 0)
        throw DbError(QStringLiteral("字段不存在：") + fieldName);
    return cellAt(m_cur, c);
}

QVariant Dataset::value(int col) const
{
    // A column out of range gives an empty value rather than throwing.
    if (m_cur < 0 || col < 0 || col >= m_fields.size())
        return {};
    return cellAt(m_cur, col);
}

QVariant Dataset::valueAt(int viewRow, int col) const
{
    if (viewRow < 0 || viewRow >= int(m_view.size()) || col < 0 || col >= m_fields.size())
        return {};
    return cellAt(viewRow, col);
}

QString Dataset::asString(const QString &fieldName) const
{
    // Unlike value, an unknown name throws here even when there is no current row.
    const int c = fieldIndex(fieldName);
    if (c < 0)
        throw DbError(QStringLiteral("字段不存在：") + fieldName);
    return displayText(value(c), m_fields[c].type);
}

double Dataset::asFloat(const QString &fieldName) const
{
    const QVariant v = value(fieldName);
    // Null reads as 0.
    return v.isNull() ? 0.0 : v.toDouble();
}

qint64 Dataset::asInteger(const QString &fieldName) const
{
    const QVariant v = value(fieldName);
    if (v.isNull())
        return 0;
    // Doubles round half away from zero: 2.5 gives 3.
    if (v.typeId() == QMetaType::Double)
        return qint64(std::llround(v.toDouble()));
    return v.toLongLong();
}

bool Dataset::asBoolean(const QString &fieldName) const
{
    const QVariant v = value(fieldName);
    if (v.isNull())
        return false;
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString();
        // Text reads as true for "true" in any case or for any nonzero number, so "1" and "2.5"
        // are true while "yes" is false.
        return s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || (s.toDouble() != 0);
    }
    return v.toDouble() != 0 || v.toBool();
}

QDate Dataset::asDate(const QString &fieldName) const { return asDateTime(fieldName).date(); }

QDateTime Dataset::asDateTime(const QString &fieldName) const
{
    const QVariant v = value(fieldName);
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    // Any other value is parsed as date text by DateTimeFromText.
    return DateTimeFromText(v.toString());
}

QString Dataset::displayText(const QVariant &v, FieldType t)
{
    // Null and invalid values show as an empty string in every field type.
    if (v.isNull() || !v.isValid())
        return {};
    switch (t) {
    case FieldType::Float:
    case FieldType::Integer:
        // Numbers held as doubles go through FloatToText, integers are printed whole, and anything
        // else shows as its own text.
        if (v.typeId() == QMetaType::Double)
            return FloatToText(v.toDouble());
        if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
            return QString::number(v.toLongLong());
        return v.toString();
    case FieldType::Boolean:
        // Text in a boolean column is shown as stored; other values show True or False.
        if (v.typeId() == QMetaType::QString)
            return v.toString();
        return v.toBool() || v.toDouble() != 0 ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Date: {
        const QString s = v.toString();
        // A date column that received a date-time shows the day only.
        return s.size() > 10 && s.at(10) == QLatin1Char(' ') ? s.left(10) : s;
    }
    case FieldType::DateTime: {
        const QString s = v.toString();
        // Midnight stands for "date only", as the screens wrote it.
        return s.endsWith(QLatin1String(" 00:00:00")) ? s.left(s.size() - 9) : s;
    }
    case FieldType::Time: {
        const QString s = v.toString();
        // A full date-time text, at least 19 characters long with a blank at index 10, shows only
        // its eight clock characters.
        return s.size() >= 19 && s.at(10) == QLatin1Char(' ') ? s.mid(11, 8) : s;
    }
    case FieldType::String:
        // A double in a text column goes through FloatToText, as numbers do.
        if (v.typeId() == QMetaType::Double)
            return FloatToText(v.toDouble());
        return v.toString();
    }
    return v.toString();
}

double Dataset::sumOf(int col) const { return sumsOf({col}).value(0); }

QVector<double> Dataset::sumsOf(const QList<int> &cols) const
{
    QVector<double> out(cols.size(), 0.0);
    // A computed column can only be summed in memory, so an on-demand set is read whole first.
    for (int c : cols)
        if (m_lazy && c >= 0 && c < m_fields.size() && !IsPlainName(m_fields[c].name))
            const_cast<Dataset *>(this)->fetchAll(); // a computed column is summed in memory
    // On demand, the database sums over the whole base statement and the results are cached in
    // m_sums. Columns summed once are also remembered in m_sumNames, so openCounted sums them
    // along with the count next time.
    if (m_lazy) {
        // The columns not summed yet, in one statement; kept until the next open.
        QStringList sums;
        QList<int> missing;
        for (int c : cols) {
            // Each column is asked for once, even when it is listed twice or already cached.
            if (c >= 0 && c < m_fields.size() && !m_sums.contains(c) && !missing.contains(c)) {
                sums << QStringLiteral("sum(") + m_fields[c].name + QStringLiteral(")");
                missing << c;
                if (!m_sumNames.contains(m_fields[c].name, Qt::CaseInsensitive))
                    m_sumNames << m_fields[c].name;
            }
        }
        if (!missing.isEmpty()) {
            const ResultSet rs = m_conn->select(QStringLiteral("select ") + sums.join(QLatin1Char(',')) +
                                                    QStringLiteral(" from (") + m_baseSql + QStringLiteral(")"),
                                                m_params);
            // An empty result counts every sum as 0.
            for (int i = 0; i < missing.size(); ++i)
                m_sums.insert(missing[i], rs.rows.empty() ? 0.0 : rs.rows.front().value(i).toDouble());
        }
        for (int i = 0; i < cols.size(); ++i)
            out[i] = m_sums.value(cols[i]);
        return out;
    }
    // In memory only the rows in the view are summed, so a filter narrows the total. Nulls are
    // skipped, and integer and boolean cells are added as integers.
    for (int i = 0; i < cols.size(); ++i) {
        const int col = cols[i];
        // A column out of range keeps its 0.
        if (col < 0 || col >= m_fields.size())
            continue;
        AmountSum s; // amounts exactly, as the statement's sum() over the same rows
        for (int r : m_view) {
            switch (m_rows.tag(r, col)) {
            case RowStore::Null: break;
            case RowStore::Int:
            case RowStore::Bool: s.add(qint64(m_rows.number(r, col))); break;
            default: s.add(m_rows.number(r, col));
            }
        }
        out[i] = s.value();
    }
    return out;
}

void Dataset::rebuildView()
{
    m_view.clear();
    m_view.reserve(size_t(m_rows.rowCount()));
    // The filter applies only when it is switched on and has conditions; otherwise every stored
    // row is in the view.
    for (int i = 0; i < m_rows.rowCount(); ++i)
        if (!m_filtered || m_conds.isEmpty() || passesFilter(i))
            m_view.push_back(i);
    if (!m_sortField.isEmpty()) {
        const int c = fieldIndex(m_sortField);
        // A sort field that is not among the fields leaves the rows in store order.
        if (c >= 0) {
            const FieldType t = m_fields[c].type;
            const bool numeric = t == FieldType::Float || t == FieldType::Integer || t == FieldType::Boolean;
            if (numeric) {
                // Keys first: 200 000 rows sort in a few milliseconds this way.
                std::vector<std::pair<double, int>> keys;
                keys.reserve(m_view.size());
                for (int r : m_view) {
                    const double k =
                        m_rows.isNull(r, c) ? -std::numeric_limits<double>::infinity() : m_rows.number(r, c);
                    keys.emplace_back(k, r);
                }
                if (m_sortAsc) {
                    std::stable_sort(keys.begin(), keys.end(),
                                     [](const auto &a, const auto &b) { return a.first < b.first; });
                } else {
                    // Ties keep the reversed order: rows A=1, B=2, C=1 sort ascending as A, C, B
                    // and descending as B, C, A, which is the ascending list reversed.
                    std::reverse(keys.begin(), keys.end()); // descending: the ascending order reversed
                    std::stable_sort(keys.begin(), keys.end(),
                                     [](const auto &a, const auto &b) { return a.first > b.first; });
                }
                for (size_t i = 0; i < keys.size(); ++i)
                    m_view[i] = keys[i].second;
            } else {
                std::vector<std::pair<QString, int>> keys;
                keys.reserve(m_view.size());
                // Nulls become the empty string and text compares case-folded, so abc and ABC tie.
                for (int r : m_view)
                    keys.emplace_back(m_rows.isNull(r, c) ? QString() : m_rows.text(r, c).toCaseFolded(), r);
                if (m_sortAsc) {
                    std::stable_sort(keys.begin(), keys.end(),
                                     [](const auto &a, const auto &b) { return a.first < b.first; });
                } else {
                    std::reverse(keys.begin(), keys.end()); // descending: the ascending order reversed
                    std::stable_sort(keys.begin(), keys.end(),
                                     [](const auto &a, const auto &b) { return a.first > b.first; });
                }
                for (size_t i = 0; i < keys.size(); ++i)
                    m_view[i] = keys[i].second;
            }
        }
    }
}

void Dataset::sortBy(const QString &fieldName, bool ascending)
{
    if (m_state == State::Edit || m_state == State::Insert)
        post();
    // A computed sort field cannot be ordered by the database, so the rows are read whole.
    if (m_lazy && !fieldName.isEmpty() && !IsPlainName(fieldName))
        fetchAll();
    if (m_lazy) {
        // On demand the current record is kept by its key; if the key is not found, the cursor
        // goes to the first row, or to none.
        const qint64 keep = m_cur >= 0 ? idAt(m_cur) : -1;
        m_sortField = fieldName;
        m_sortAsc = ascending;
        sortOnDemand(fieldName, ascending, true);
        const auto it = std::find(m_ids.begin(), m_ids.end(), keep);
        setCurrent(it != m_ids.end() ? int(it - m_ids.begin()) : (m_ids.empty() ? -1 : 0), true);
        return;
    }
    // In memory the current record is kept by its store row, which a sort does not change.
    const int keepRow = m_cur >= 0 ? m_view[m_cur] : -1;
    m_sortField = fieldName;
    m_sortAsc = ascending;
    Q_EMIT aboutToReset();
    rebuildView();
    Q_EMIT reset();
    // The cursor stays on the same record.
    int pos = -1;
    if (keepRow >= 0) {
        auto it = std::find(m_view.begin(), m_view.end(), keepRow);
        if (it != m_view.end())
            pos = int(it - m_view.begin());
    }
    setCurrent(pos >= 0 ? pos : (m_view.empty() ? -1 : 0), true);
}

QVector<Dataset::Cond> Dataset::parseFilter(const QString &expr, bool resolveFields) const
{
    // field op literal [and field op literal]..., each part optionally in brackets. Anything
    // else is refused: a filter that silently matched every row would show the wrong list.
    QVector<Cond> conds;
    const QString e = expr.trimmed();
    if (e.isEmpty())
        return conds;
    static const QRegularExpression andSplit(QStringLiteral("\\s+and\\s+"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression cond(
        QStringLiteral("^\\(*\\s*([A-Za-z_][\\w\\.]*)\\s*(<>|<=|>=|=|<|>)\\s*('(?:[^']|'')*'|\"(?:[^\"]|\"\")*\"|[-+]?"
                       "\\d+(?:\\.\\d+)?|true|false)\\s*\\)*$"),
        QRegularExpression::CaseInsensitiveOption);
    // Example: "F_state = 1 and (F_name <> 'x')" gives two conditions, while "F_qty between 1 and
    // 5" is refused.
    for (const QString &part : e.split(andSplit)) {
        const auto m = cond.match(part.trimmed());
        if (!m.hasMatch())
            throw DbError(QStringLiteral("无法识别的过滤条件：") + part.trimmed());
        int c = -1;
        // Without fields only the form is checked and the column stays -1; takeFields resolves the
        // fields at open.
        if (resolveFields) {
            c = fieldIndex(m.captured(1));
            if (c < 0)
                throw DbError(QStringLiteral("过滤条件中的字段不存在：") + m.captured(1));
        }
        QVariant lit = parseLiteral(m.captured(3));
        // A number compared with a boolean field becomes a bool: 0 is false and anything else is
        // true.
        if (c >= 0 && m_fields[c].type == FieldType::Boolean && lit.typeId() == QMetaType::Double)
            lit = lit.toDouble() != 0;
        conds.push_back({c, m.captured(2), lit});
    }
    return conds;
}

void Dataset::setFilter(const QString &expr)
{
    // Checked before anything changes: a refused filter leaves the old one in force.
    QVector<Cond> conds = parseFilter(expr, !m_fields.isEmpty());
    m_filterText = expr;
    // Before the first open the text is kept, and the conditions wait for the fields.
    m_conds = m_fields.isEmpty() ? QVector<Cond>{} : std::move(conds);
    // The view is rebuilt only while filtering is on and the set is open; an on-demand set with no
    // conditions is left as it is.
    if (m_filtered && m_state != State::Inactive && !(m_lazy && m_conds.isEmpty())) {
        fetchForChange();
        Q_EMIT aboutToReset();
        rebuildView();
        Q_EMIT reset();
        setCurrent(m_view.empty() ? -1 : 0, true);
    }
}

bool Dataset::passesFilter(int storeRow) const
{
    for (const Cond &c : m_conds) {
        const QVariant v = m_rows.value(storeRow, c.col);
        int cmp;
        // A boolean literal compares truth: a null cell counts as false, and a number is true when
        // nonzero.
        if (c.value.typeId() == QMetaType::Bool) {
            const bool b = !v.isNull() && (v.typeId() == QMetaType::Bool ? v.toBool() : v.toDouble() != 0);
            cmp = int(b) - int(c.value.toBool());
        } else {
            // Against any other literal a null cell fails every operator, <> included.
            if (v.isNull())
                return false;
            cmp = compareValues(v, c.value);
        }
        bool ok = c.op == QLatin1String("=")    ? cmp == 0
                  : c.op == QLatin1String("<>") ? cmp != 0
                  : c.op == QLatin1String("<")  ? cmp < 0
                  : c.op == QLatin1String(">")  ? cmp > 0
                  : c.op == QLatin1String("<=") ? cmp <= 0
                                                : cmp >= 0;
        if (!ok)
            return false;
    }
    return true;
}

void Dataset::setFiltered(bool on)
{
    if (m_filtered == on)
        return;
    m_filtered = on;
    // On a closed set only the flag changes; the next open builds the view with it.
    if (m_state == State::Inactive)
        return;
    if (m_state == State::Edit || m_state == State::Insert)
        post();
    if (m_lazy && m_conds.isEmpty())
        return; // nothing to filter by
    fetchForChange();
    // The cursor stays on the same stored row if it still passes; otherwise it goes to the first
    // row.
    const int keepRow = m_cur >= 0 ? m_view[m_cur] : -1;
    Q_EMIT aboutToReset();
    rebuildView();
    Q_EMIT reset();
    int pos = -1;
    if (keepRow >= 0) {
        auto it = std::find(m_view.begin(), m_view.end(), keepRow);
        if (it != m_view.end())
            pos = int(it - m_view.begin());
    }
    setCurrent(pos >= 0 ? pos : (m_view.empty() ? -1 : 0), true);
    m_bof = true;
    m_eof = m_view.empty();
}

void Dataset::append()
{
    if (m_state == State::Inactive)
        throw DbError(QStringLiteral("数据集未打开"));
    if (m_state == State::Edit || m_state == State::Insert)
        post();
    fetchForChange();
    // needPending comes before appendRow, so the new row's slot is pushed at the same index as the
    // row itself.
    needPending();
    const int added = m_rows.appendRow();
    Pending p;
    p.inserted = true;
    m_pending.push_back(p);
    // The new row goes at the end of the view, whatever the sort or filter, until the view is next
    // rebuilt.
    m_view.push_back(added);
    m_state = State::Insert;
    const int vr = int(m_view.size()) - 1;
    Q_EMIT rowInserted(vr);
    setCurrent(vr);
    m_bof = m_eof = false;
}

void Dataset::edit()
{
    if (m_state == State::Inactive || m_cur < 0)
        throw DbError(QStringLiteral("没有可编辑的记录"));
    // When already editing or inserting, the first backup stays.
    if (m_state != State::Browse)
        return;
    fetchForChange();
    // A copy of the row as it was, which cancel restores and post compares against to tell whether
    // anything changed.
    m_editBackup = m_rows.row(m_view[m_cur]);
    m_state = State::Edit;
}

void Dataset::setValue(const QString &fieldName, const QVariant &v) { setValue(colOrThrow(fieldName), v); }

void Dataset::setValue(int col, const QVariant &v)
{
    // Writing in browse state starts an edit; on a closed set, edit throws.
    if (m_state == State::Browse)
        edit();
    if (m_cur < 0 || col < 0 || col >= m_fields.size())
        throw DbError(QStringLiteral("没有可编辑的记录"));
    const int r = m_view[m_cur];
    QVariant stored = v;
    // Keep values in the field's own kind, so sorting, sums and display stay right.
    switch (m_fields[col].type) {
    // Examples: an Integer field given "2.6" stores 3. A Boolean field given "TRUE" or "1" stores
    // true, and given "no" stores false. A Float field given "abc" stores 0.
    case FieldType::Float:
        if (!v.isNull() && v.typeId() != QMetaType::Double)
            stored = v.toDouble();
        break;
    case FieldType::Integer:
        if (!v.isNull() && v.typeId() != QMetaType::LongLong)
            stored = qlonglong(std::llround(v.toDouble()));
        break;
    case FieldType::Boolean:
        if (!v.isNull() && v.typeId() != QMetaType::Bool)
            stored = v.typeId() == QMetaType::QString
                         ? (v.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
                            v.toString().toDouble() != 0)
                         : v.toDouble() != 0;
        break;
    // Dates in the one stored form, whatever form they were given in.
    case FieldType::Date:
    // Values of other kinds, null included, are stored as given in date and time fields.
    case FieldType::DateTime:
        if (v.typeId() == QMetaType::QDateTime)
            stored = StoredDateText(v.toDateTime());
        else if (v.typeId() == QMetaType::QDate)
            stored = DateText(v.toDate());
        else if (v.typeId() == QMetaType::QString)
            stored = CanonicalDateText(v.toString());
        break;
    case FieldType::Time:
        if (v.typeId() == QMetaType::QTime)
            stored = TimeText(v.toTime());
        else if (v.typeId() == QMetaType::QString)
            stored = CanonicalDateText(v.toString(), true);
        break;
    case FieldType::String:
        if (!v.isNull() && v.typeId() != QMetaType::QString)
            stored = v.toString();
        break;
    }
    m_rows.setValue(r, col, stored);
    Q_EMIT rowChanged(m_cur);
}

// Resizes m_pending to one slot per stored row, keeping the existing slots; new slots mark
// nothing.
void Dataset::needPending() { m_pending.resize(size_t(m_rows.rowCount())); }

void Dataset::post()
{
    if (m_state == State::Edit) {
        needPending();
        const int r = m_view[m_cur];
        // A row counts as modified only if it differs from the backup. Its first backup is kept as
        // original across later edits, so applyUpdates checks against the row as read; an inserted
        // row stays marked as inserted.
        if (m_rows.row(r) != m_editBackup && !m_pending[r].inserted) {
            if (!m_pending[r].modified)
                m_pending[r].original = m_editBackup;
            m_pending[r].modified = true;
        }
    }
    if (m_state == State::Edit || m_state == State::Insert)
        m_state = State::Browse;
    m_editBackup.clear();
}

void Dataset::cancel()
{
    if (m_state == State::Edit) {
        // Edit restores the backup; a cancelled insert removes the new row, which leaves no delete
        // behind because the row is marked as inserted.
        m_rows.setRow(m_view[m_cur], m_editBackup);
        m_state = State::Browse;
        Q_EMIT rowChanged(m_cur);
    } else if (m_state == State::Insert) {
        m_state = State::Browse;
        deleteRecord();
    }
    m_editBackup.clear();
}

void Dataset::deleteRecord()
{
    if (m_cur < 0)
        return;
    if (m_state == State::Edit)
        m_state = State::Browse;
    if (m_state == State::Insert)
        m_state = State::Browse;
    fetchForChange();
    needPending();
    const int r = m_view[m_cur];
    // A stored row is remembered as it was read (its original, if modified), so that applyUpdates
    // can delete it with the as-read check; its F_ID is null when the set has no F_ID column.
    if (!m_pending[r].inserted) {
        const int idc = fieldIndex(QStringLiteral("F_ID"));
        const Row orig = m_pending[r].modified ? m_pending[r].original : m_rows.row(r);
        m_deletedIds.push_back(idc >= 0 ? orig[idc] : QVariant());
        m_deletedRows.push_back(orig);
    }
    const int removedView = m_cur;
    m_rows.eraseRow(r);
    m_pending.erase(m_pending.begin() + r);
    m_view.erase(m_view.begin() + removedView);
    // Store indices above the removed row shift down by one, so the view keeps pointing at the
    // same rows.
    for (int &v : m_view)
        if (v > r)
            --v;
    Q_EMIT rowRemoved(removedView);
    m_cur = -1;
    // The cursor stays at the same position, or moves to the last row when the removed row was
    // last.
    setCurrent(m_view.empty() ? -1 : std::min(removedView, int(m_view.size()) - 1), true);
    m_eof = m_view.empty();
    m_bof = m_view.empty();
}

bool Dataset::hasPendingChanges() const
{
    // Every remembered delete counts, even one whose F_ID is null, which applyUpdates then skips.
    if (!m_deletedIds.empty())
        return true;
    for (const Pending &p : m_pending)
        if (p.inserted || p.modified)
            return true;
    return false;
}

int Dataset::applyUpdates(const QString &table)
{
    if (!m_conn)
        throw DbError(QStringLiteral("查询没有连接"));
    if (m_state == State::Edit || m_state == State::Insert)
        post();
    const QStringList tableCols = m_conn->tableColumns(table);
    // An empty column list means the table does not exist.
    if (tableCols.isEmpty())
        throw DbError(QStringLiteral("表不存在：") + table);
    auto inTable = [&](const QString &name) {
        for (const QString &c : tableCols)
            if (c.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    // A field written to the table: its name is a column there, and a joined column of
    // another table does not count.
    auto writable = [&](int c) {
        const FieldDef &f = m_fields[c];
        // F_ID is never written; updates and deletes find their row by it.
        if (f.name.compare(QLatin1String("F_ID"), Qt::CaseInsensitive) == 0)
            return false;
        if (!f.table.isEmpty() && f.table.compare(table, Qt::CaseInsensitive) != 0)
            return false;
        return inTable(f.column.isEmpty() ? f.name : f.column);
    };
    auto colName = [&](int c) { return m_fields[c].column.isEmpty() ? m_fields[c].name : m_fields[c].column; };
    const int idc = fieldIndex(QStringLiteral("F_ID"));
    needPending();
    // Changes and deletes find their row by F_ID; without it nothing may be written back.
    if (idc < 0 && (!m_deletedRows.empty() ||
                    std::any_of(m_pending.begin(), m_pending.end(), [](const Pending &p) { return p.modified; })))
        throw DbError(QStringLiteral("数据集没有 F_ID 字段，修改无法保存：") + table);
    // Until the transaction commits the edits stay pending; a rollback brings them back.
    auto snapRows = std::make_shared<RowStore>(m_rows);
    auto snapPending = std::make_shared<std::vector<Pending>>(m_pending);
    auto snapIds = std::make_shared<std::vector<QVariant>>(m_deletedIds);
    auto snapDeleted = std::make_shared<std::vector<Row>>(m_deletedRows);
    QPointer<Dataset> self(this);
    // settle holds copies of the rows and marks as they were before writing, plus a QPointer, so
    // it does nothing if the set is gone when the transaction ends. On commit it clears every
    // mark; on rollback it restores the copies, unless the row count changed since.
    auto settle = [self, snapRows, snapPending, snapIds, snapDeleted](bool committed) {
        if (!self)
            return;
        if (committed) {
            for (Pending &p : self->m_pending)
                p = Pending{};
            self->m_deletedIds.clear();
            self->m_deletedRows.clear();
            return;
        }
        if (snapRows->rowCount() != self->m_rows.rowCount())
            return; // rows changed since; keep what the screen shows
        self->m_rows = *snapRows;
        self->m_pending = *snapPending;
        self->m_deletedIds = *snapIds;
        self->m_deletedRows = *snapDeleted;
        Q_EMIT self->aboutToReset();
        self->rebuildView();
        Q_EMIT self->reset();
    };
    // Inside a transaction its end settles the edits (a failure below included); outside one
    // each statement stands on its own and the edits settle once all are written.
    const bool inTransaction = m_conn->transactionDepth() > 0;
    if (inTransaction)
        m_conn->onTransactionEnd(settle);
    // A row is written only as it was read: another counter's change or delete since then
    // makes the whole save fail rather than be overwritten or lost without a word.
    auto asRead = [&](int c, const QVariant &original, QVariantMap &params) {
        const QString pn = QStringLiteral("o%1").arg(c);
        // A null original is checked with "is null", because = never matches a null.
        if (original.isNull())
            return colName(c) + QStringLiteral(" is null");
        // Booleans compare by truth, "(col <> 0)" against 0 or 1, so any nonzero stored value
        // matches true.
        if (m_fields[c].type == FieldType::Boolean) {
            params[pn] = original.toBool() ? 1 : 0;
            return QStringLiteral("(") + colName(c) + QStringLiteral(" <> 0) = :") + pn;
        }
        params[pn] = original;
        return colName(c) + QStringLiteral(" = :") + pn;
    };
    int written = 0;
    // Deletes are written first, then inserts and updates in store order.
    for (const Row &orig : m_deletedRows) {
        const QVariant id = orig.value(idc);
        // A deleted row without an F_ID is skipped.
        if (id.isNull())
            continue;
        QVariantMap params{{QStringLiteral("id"), id}};
        QStringList where{QStringLiteral("F_ID = :id")};
        for (int c = 0; c < m_fields.size(); ++c)
            if (writable(c))
                where << asRead(c, orig[c], params);
        // Every writable column must still hold the value it was read with. If no row is affected,
        // another counter changed or removed the row, and the save throws.
        if (m_conn->exec(QStringLiteral("delete from %1 where %2").arg(table, where.join(QStringLiteral(" and "))),
                         params) == 0)
            throw DbError(ChangedByOtherText, 2);
        ++written;
    }
    for (int r = 0; r < m_rows.rowCount(); ++r) {
        Pending &p = m_pending[size_t(r)];
        if (p.inserted) {
            QStringList cols, marks;
            QVariantMap params;
            for (int c = 0; c < m_fields.size(); ++c) {
                // Null cells are left out of the insert, so the table's defaults apply; a row with
                // no values at all uses "default values".
                if (!writable(c) || m_rows.isNull(r, c))
                    continue;
                const QString pn = QStringLiteral("p%1").arg(c);
                cols << colName(c);
                marks << QLatin1Char(':') + pn;
                params[pn] = m_rows.value(r, c);
            }
            if (cols.isEmpty())
                m_conn->exec(QStringLiteral("insert into %1 default values").arg(table));
            else
                m_conn->exec(
                    QStringLiteral("insert into %1(%2) values(%3)").arg(table, cols.join(','), marks.join(',')),
                    params);
            // The new key is written into the row, so it can be changed or deleted again under its
            // real F_ID.
            if (idc >= 0)
                m_rows.setInt(r, idc, m_conn->lastInsertId());
            ++written;
        } else if (p.modified) {
            QStringList sets;
            QVariantMap params;
            for (int c = 0; c < m_fields.size(); ++c) {
                // Only changed writable columns are set, and only those are checked against their
                // read values, so another counter's change to other columns does not fail the
                // save.
                if (!writable(c) || m_rows.value(r, c) == p.original[c])
                    continue;
                const QString pn = QStringLiteral("p%1").arg(c);
                sets << colName(c) + QStringLiteral(" = :") + pn;
                params[pn] = m_rows.value(r, c);
            }
            if (!sets.isEmpty()) {
                // The row is found by its F_ID as it was read.
                params[QStringLiteral("id")] = p.original[idc];
                QStringList where{QStringLiteral("F_ID = :id")};
                for (int c = 0; c < m_fields.size(); ++c)
                    if (writable(c) && m_rows.value(r, c) != p.original[c])
                        where << asRead(c, p.original[c], params);
                if (m_conn->exec(QStringLiteral("update %1 set %2 where %3")
                                     .arg(table, sets.join(','), where.join(QStringLiteral(" and "))),
                                 params) == 0)
                    throw DbError(ChangedByOtherText, 2);
                ++written;
            }
        }
    }
    // Outside a transaction, the edits settle as committed only after every statement has
    // succeeded; a throw leaves all of them pending.
    if (!inTransaction)
        settle(true);
    // The count is of statements that wrote, so a modified row with no writable change is not
    // counted.
    return written;
}

void Dataset::cancelUpdates()
{
    if (m_state == State::Inactive || m_lazy) // rows fetched on demand were never edited
        return;
    m_state = State::Browse;
    needPending();
    Q_EMIT aboutToReset();
    RowStore rows;
    rows.reset(m_fields.size());
    std::vector<Pending> pend;
    for (int r = 0; r < m_rows.rowCount(); ++r) {
        if (m_pending[size_t(r)].inserted)
            continue;
        // Inserted rows are dropped, modified rows return to their originals, and deleted rows
        // come back after the others; rebuildView then reapplies the sort and filter.
        rows.setRow(rows.appendRow(), m_pending[size_t(r)].modified ? m_pending[size_t(r)].original : m_rows.row(r));
        pend.push_back(Pending{});
    }
    for (const Row &r : m_deletedRows) {
        rows.setRow(rows.appendRow(), r);
        pend.push_back(Pending{});
    }
    m_rows = std::move(rows);
    m_deletedRows.clear();
    m_pending = std::move(pend);
    m_deletedIds.clear();
    rebuildView();
    Q_EMIT reset();
    setCurrent(m_view.empty() ? -1 : 0, true);
}

void Dataset::setMaster(Dataset *master, const QString &masterField, const QString &param)
{
    // The old master's two connections are cut first, so only one master drives this set.
    if (m_master) {
        disconnect(m_masterConn1);
        disconnect(m_masterConn2);
    }
    m_master = master;
    m_masterField = masterField;
    m_masterParam = param;
    if (master) {
        // Both a cursor move and a reopen of the master reach onMasterMoved; setting a master does
        // not open this set.
        m_masterConn1 = connect(master, &Dataset::currentChanged, this, &Dataset::onMasterMoved);
        m_masterConn2 = connect(master, &Dataset::reset, this, &Dataset::onMasterMoved);
    }
}

void Dataset::onMasterMoved()
{
    // A closed detail set stays closed until it is opened.
    if (m_state == State::Inactive || !m_master)
        return;
    const QVariant key = m_master->active() && !m_master->isEmpty() ? m_master->value(m_masterField) : QVariant();
    // An unchanged key causes no reopen. An empty QVariant, from a closed or empty master, is
    // never treated as unchanged, so it reopens each time.
    if (m_params.value(m_masterParam) == key && key.isValid())
        return;
    try {
        open();
    } catch (const DbError &) {
        // A failed reopen closes the detail set instead of throwing out of the signal.
        close();
    }
}
