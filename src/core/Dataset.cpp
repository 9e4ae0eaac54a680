#include "Dataset.h"
#include "DateText.h"
#include "FormatFloat.h"
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace {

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
    if (m_master) {
        m_params[m_masterParam] =
            m_master->active() && !m_master->isEmpty() ? m_master->value(m_masterField) : QVariant();
    }
    ResultSet rs = m_conn->select(m_sql, m_params);
    // A filter names fields; it must still fit the new field list, or the open fails.
    QVector<FieldDef> oldFields = std::move(m_fields);
    m_fields = std::move(rs.fields);
    QVector<Cond> conds;
    try {
        conds = parseFilter(m_filterText, true);
    } catch (...) {
        m_fields = std::move(oldFields);
        throw;
    }
    Q_EMIT aboutToReset();
    m_conds = std::move(conds);
    m_rows = std::move(rs.rows);
    m_pending.assign(m_rows.size(), Pending{});
    m_deletedIds.clear();
    m_deletedRows.clear();
    m_state = State::Browse;
    m_editBackup.clear();
    m_cur = -1;
    rebuildView();
    Q_EMIT reset();
    setCurrent(m_view.empty() ? -1 : 0, true);
    m_bof = true;
    m_eof = m_view.empty();
}

void Dataset::close()
{
    if (m_state == State::Inactive)
        return;
    Q_EMIT aboutToReset();
    m_fields.clear();
    m_rows.clear();
    m_pending.clear();
    m_deletedIds.clear();
    m_deletedRows.clear();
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
    return m_conn->exec(m_sql, m_params);
}

int Dataset::fieldIndex(const QString &name) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    // "m.F_code" style names resolve to the bare column.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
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
    if (viewRow == m_cur && !emitAlways)
        return;
    m_cur = viewRow;
    Q_EMIT currentChanged(m_cur);
}

void Dataset::first()
{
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
    setCurrent(std::clamp(viewRow, 0, int(m_view.size()) - 1));
    m_bof = m_eof = false;
}

bool Dataset::locate(const QString &fieldName, const QVariant &value)
{
    const int c = fieldIndex(fieldName);
    if (c < 0)
        return false;
    for (int i = 0; i < int(m_view.size()); ++i) {
        if (compareValues(m_rows[m_view[i]][c], value) == 0) {
            setRecNo(i);
            return true;
        }
    }
    return false;
}

QVariant Dataset::value(const QString &fieldName) const
{
    if (m_cur < 0)
        return {};
    const int c = fieldIndex(fieldName);
    if (c < 0)
        throw DbError(QStringLiteral("字段不存在：") + fieldName);
    return m_rows[m_view[m_cur]][c];
}

QVariant Dataset::value(int col) const
{
    if (m_cur < 0 || col < 0 || col >= m_fields.size())
        return {};
    return m_rows[m_view[m_cur]][col];
}

QVariant Dataset::valueAt(int viewRow, int col) const
{
    if (viewRow < 0 || viewRow >= int(m_view.size()) || col < 0 || col >= m_fields.size())
        return {};
    return m_rows[m_view[viewRow]][col];
}

QString Dataset::asString(const QString &fieldName) const
{
    const int c = fieldIndex(fieldName);
    if (c < 0)
        throw DbError(QStringLiteral("字段不存在：") + fieldName);
    return displayText(value(c), m_fields[c].type);
}

double Dataset::asFloat(const QString &fieldName) const
{
    const QVariant v = value(fieldName);
    return v.isNull() ? 0.0 : v.toDouble();
}

qint64 Dataset::asInteger(const QString &fieldName) const
{
    const QVariant v = value(fieldName);
    if (v.isNull())
        return 0;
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
    return DateTimeFromText(v.toString());
}

QString Dataset::displayText(const QVariant &v, FieldType t)
{
    if (v.isNull() || !v.isValid())
        return {};
    switch (t) {
    case FieldType::Float:
    case FieldType::Integer:
        if (v.typeId() == QMetaType::Double)
            return FloatToText(v.toDouble());
        if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
            return QString::number(v.toLongLong());
        return v.toString();
    case FieldType::Boolean:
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
        return s.size() >= 19 && s.at(10) == QLatin1Char(' ') ? s.mid(11, 8) : s;
    }
    case FieldType::String:
        if (v.typeId() == QMetaType::Double)
            return FloatToText(v.toDouble());
        return v.toString();
    }
    return v.toString();
}

double Dataset::sumOf(int col) const
{
    double s = 0;
    if (col < 0 || col >= m_fields.size())
        return 0;
    for (int r : m_view) {
        const QVariant &v = m_rows[r][col];
        if (!v.isNull())
            s += v.toDouble();
    }
    return s;
}

void Dataset::rebuildView()
{
    m_view.clear();
    m_view.reserve(m_rows.size());
    for (int i = 0; i < int(m_rows.size()); ++i)
        if (!m_filtered || m_conds.isEmpty() || passesFilter(m_rows[i]))
            m_view.push_back(i);
    if (!m_sortField.isEmpty()) {
        const int c = fieldIndex(m_sortField);
        if (c >= 0) {
            const FieldType t = m_fields[c].type;
            const bool numeric = t == FieldType::Float || t == FieldType::Integer || t == FieldType::Boolean;
            if (numeric) {
                // Keys first: 200 000 rows sort in a few milliseconds this way.
                std::vector<std::pair<double, int>> keys;
                keys.reserve(m_view.size());
                for (int r : m_view) {
                    const QVariant &v = m_rows[r][c];
                    const double k = v.isNull() ? -std::numeric_limits<double>::infinity() : v.toDouble();
                    keys.emplace_back(k, r);
                }
                if (m_sortAsc)
                    std::stable_sort(keys.begin(), keys.end(),
                                     [](const auto &a, const auto &b) { return a.first < b.first; });
                else
                    std::stable_sort(keys.begin(), keys.end(),
                                     [](const auto &a, const auto &b) { return a.first > b.first; });
                for (size_t i = 0; i < keys.size(); ++i)
                    m_view[i] = keys[i].second;
            } else {
                std::vector<std::pair<QString, int>> keys;
                keys.reserve(m_view.size());
                for (int r : m_view) {
                    const QVariant &v = m_rows[r][c];
                    keys.emplace_back(v.isNull() ? QString() : v.toString().toCaseFolded(), r);
                }
                if (m_sortAsc)
                    std::stable_sort(keys.begin(), keys.end(),
                                     [](const auto &a, const auto &b) { return a.first < b.first; });
                else
                    std::stable_sort(keys.begin(), keys.end(),
                                     [](const auto &a, const auto &b) { return a.first > b.first; });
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
    for (const QString &part : e.split(andSplit)) {
        const auto m = cond.match(part.trimmed());
        if (!m.hasMatch())
            throw DbError(QStringLiteral("无法识别的过滤条件：") + part.trimmed());
        int c = -1;
        if (resolveFields) {
            c = fieldIndex(m.captured(1));
            if (c < 0)
                throw DbError(QStringLiteral("过滤条件中的字段不存在：") + m.captured(1));
        }
        QVariant lit = parseLiteral(m.captured(3));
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
    m_conds = m_fields.isEmpty() ? QVector<Cond>{} : std::move(conds);
    if (m_filtered && m_state != State::Inactive) {
        Q_EMIT aboutToReset();
        rebuildView();
        Q_EMIT reset();
        setCurrent(m_view.empty() ? -1 : 0, true);
    }
}

bool Dataset::passesFilter(const Row &r) const
{
    for (const Cond &c : m_conds) {
        const QVariant &v = r[c.col];
        int cmp;
        if (c.value.typeId() == QMetaType::Bool) {
            const bool b = !v.isNull() && (v.typeId() == QMetaType::Bool ? v.toBool() : v.toDouble() != 0);
            cmp = int(b) - int(c.value.toBool());
        } else {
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
    if (m_state == State::Inactive)
        return;
    if (m_state == State::Edit || m_state == State::Insert)
        post();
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
    m_rows.push_back(Row(m_fields.size()));
    Pending p;
    p.inserted = true;
    m_pending.push_back(p);
    m_view.push_back(int(m_rows.size()) - 1);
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
    if (m_state != State::Browse)
        return;
    m_editBackup = m_rows[m_view[m_cur]];
    m_state = State::Edit;
}

void Dataset::setValue(const QString &fieldName, const QVariant &v) { setValue(colOrThrow(fieldName), v); }

void Dataset::setValue(int col, const QVariant &v)
{
    if (m_state == State::Browse)
        edit();
    if (m_cur < 0 || col < 0 || col >= m_fields.size())
        throw DbError(QStringLiteral("没有可编辑的记录"));
    const int r = m_view[m_cur];
    QVariant stored = v;
    // Keep values in the field's own kind, so sorting, sums and display stay right.
    switch (m_fields[col].type) {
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
    m_rows[r][col] = stored;
    Q_EMIT rowChanged(m_cur);
}

void Dataset::post()
{
    if (m_state == State::Edit) {
        const int r = m_view[m_cur];
        if (m_rows[r] != m_editBackup && !m_pending[r].inserted) {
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
        m_rows[m_view[m_cur]] = m_editBackup;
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
    const int r = m_view[m_cur];
    if (!m_pending[r].inserted) {
        const int idc = fieldIndex(QStringLiteral("F_ID"));
        const Row &orig = m_pending[r].modified ? m_pending[r].original : m_rows[r];
        m_deletedIds.push_back(idc >= 0 ? orig[idc] : QVariant());
        m_deletedRows.push_back(orig);
    }
    const int removedView = m_cur;
    m_rows.erase(m_rows.begin() + r);
    m_pending.erase(m_pending.begin() + r);
    m_view.erase(m_view.begin() + removedView);
    for (int &v : m_view)
        if (v > r)
            --v;
    Q_EMIT rowRemoved(removedView);
    m_cur = -1;
    setCurrent(m_view.empty() ? -1 : std::min(removedView, int(m_view.size()) - 1), true);
    m_eof = m_view.empty();
    m_bof = m_view.empty();
}

bool Dataset::hasPendingChanges() const
{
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
        if (f.name.compare(QLatin1String("F_ID"), Qt::CaseInsensitive) == 0)
            return false;
        if (!f.table.isEmpty() && f.table.compare(table, Qt::CaseInsensitive) != 0)
            return false;
        return inTable(f.column.isEmpty() ? f.name : f.column);
    };
    auto colName = [&](int c) { return m_fields[c].column.isEmpty() ? m_fields[c].name : m_fields[c].column; };
    const int idc = fieldIndex(QStringLiteral("F_ID"));
    // Changes and deletes find their row by F_ID; without it nothing may be written back.
    if (idc < 0 && (!m_deletedRows.empty() ||
                    std::any_of(m_pending.begin(), m_pending.end(), [](const Pending &p) { return p.modified; })))
        throw DbError(QStringLiteral("数据集没有 F_ID 字段，修改无法保存：") + table);
    // Until the transaction commits the edits stay pending; a rollback brings them back.
    auto snapRows = std::make_shared<std::vector<Row>>(m_rows);
    auto snapPending = std::make_shared<std::vector<Pending>>(m_pending);
    auto snapIds = std::make_shared<std::vector<QVariant>>(m_deletedIds);
    auto snapDeleted = std::make_shared<std::vector<Row>>(m_deletedRows);
    QPointer<Dataset> self(this);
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
        if (snapRows->size() != self->m_rows.size())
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
        if (original.isNull())
            return colName(c) + QStringLiteral(" is null");
        if (m_fields[c].type == FieldType::Boolean) {
            params[pn] = original.toBool() ? 1 : 0;
            return QStringLiteral("(") + colName(c) + QStringLiteral(" <> 0) = :") + pn;
        }
        params[pn] = original;
        return colName(c) + QStringLiteral(" = :") + pn;
    };
    int written = 0;
    for (const Row &orig : m_deletedRows) {
        const QVariant id = orig.value(idc);
        if (id.isNull())
            continue;
        QVariantMap params{{QStringLiteral("id"), id}};
        QStringList where{QStringLiteral("F_ID = :id")};
        for (int c = 0; c < m_fields.size(); ++c)
            if (writable(c))
                where << asRead(c, orig[c], params);
        if (m_conn->exec(QStringLiteral("delete from %1 where %2").arg(table, where.join(QStringLiteral(" and "))),
                         params) == 0)
            throw DbError(ChangedByOtherText, 2);
        ++written;
    }
    for (size_t r = 0; r < m_rows.size(); ++r) {
        Pending &p = m_pending[r];
        if (p.inserted) {
            QStringList cols, marks;
            QVariantMap params;
            for (int c = 0; c < m_fields.size(); ++c) {
                if (!writable(c) || m_rows[r][c].isNull())
                    continue;
                const QString pn = QStringLiteral("p%1").arg(c);
                cols << colName(c);
                marks << QLatin1Char(':') + pn;
                params[pn] = m_rows[r][c];
            }
            if (cols.isEmpty())
                m_conn->exec(QStringLiteral("insert into %1 default values").arg(table));
            else
                m_conn->exec(
                    QStringLiteral("insert into %1(%2) values(%3)").arg(table, cols.join(','), marks.join(',')),
                    params);
            if (idc >= 0)
                m_rows[r][idc] = qlonglong(m_conn->lastInsertId());
            ++written;
        } else if (p.modified) {
            QStringList sets;
            QVariantMap params;
            for (int c = 0; c < m_fields.size(); ++c) {
                if (!writable(c) || m_rows[r][c] == p.original[c])
                    continue;
                const QString pn = QStringLiteral("p%1").arg(c);
                sets << colName(c) + QStringLiteral(" = :") + pn;
                params[pn] = m_rows[r][c];
            }
            if (!sets.isEmpty()) {
                params[QStringLiteral("id")] = p.original[idc];
                QStringList where{QStringLiteral("F_ID = :id")};
                for (int c = 0; c < m_fields.size(); ++c)
                    if (writable(c) && m_rows[r][c] != p.original[c])
                        where << asRead(c, p.original[c], params);
                if (m_conn->exec(QStringLiteral("update %1 set %2 where %3")
                                     .arg(table, sets.join(','), where.join(QStringLiteral(" and "))),
                                 params) == 0)
                    throw DbError(ChangedByOtherText, 2);
                ++written;
            }
        }
    }
    if (!inTransaction)
        settle(true);
    return written;
}

void Dataset::cancelUpdates()
{
    if (m_state == State::Inactive)
        return;
    m_state = State::Browse;
    Q_EMIT aboutToReset();
    std::vector<Row> rows;
    std::vector<Pending> pend;
    for (size_t r = 0; r < m_rows.size(); ++r) {
        if (m_pending[r].inserted)
            continue;
        rows.push_back(m_pending[r].modified ? m_pending[r].original : m_rows[r]);
        pend.push_back(Pending{});
    }
    for (Row &r : m_deletedRows) {
        rows.push_back(std::move(r));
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
    if (m_master) {
        disconnect(m_masterConn1);
        disconnect(m_masterConn2);
    }
    m_master = master;
    m_masterField = masterField;
    m_masterParam = param;
    if (master) {
        m_masterConn1 = connect(master, &Dataset::currentChanged, this, &Dataset::onMasterMoved);
        m_masterConn2 = connect(master, &Dataset::reset, this, &Dataset::onMasterMoved);
    }
}

void Dataset::onMasterMoved()
{
    if (m_state == State::Inactive || !m_master)
        return;
    const QVariant key = m_master->active() && !m_master->isEmpty() ? m_master->value(m_masterField) : QVariant();
    if (m_params.value(m_masterParam) == key && key.isValid())
        return;
    try {
        open();
    } catch (const DbError &) {
        close();
    }
}
