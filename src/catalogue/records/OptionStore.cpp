/*
 * Keeps the free-text options of t_code, each row tagged in F_type with its page's type. Pages
 * gives the screen its tabs, and the SQL builders serve grids, drop-downs and the chooser. Page
 * editing runs OpenPage, then RowsAsRead right after opening, then SaveBatch with that capture, so
 * rows another counter changed meanwhile are refused. Add, Texts and PointsRates read or write
 * directly through TdmData, and CheckText holds the comma-list test for multiple choices.
 */
#include "OptionStore.h"
#include "DataDm.h"
#include "Dataset.h"
#include "RowCheck.h"
#include "SqlQuote.h"

const QString OptionStore::PointsRateType = QStringLiteral("xiaofeijifen");

namespace {
// The columns the option screen writes.
const QStringList &pageColumns()
{
    // These are the columns RowsAsRead captures and SaveBatch compares, so a change to a column
    // left out here would go unnoticed.
    static const QStringList columns{QStringLiteral("F_Name"), QStringLiteral("F_type"), QStringLiteral("F_rate")};
    return columns;
}
} // namespace

const QList<OptionPage> &OptionStore::Pages()
{
    static const QList<OptionPage> pages = {
        {QStringLiteral("fwtype"), QStringLiteral(" 服务类型 ")},
        {QStringLiteral("empname"), QStringLiteral(" 经 手 人 ")},
        {QStringLiteral("xiaofeijifen"), QStringLiteral(" 消费积分 ")},
        {QStringLiteral("unit"), QStringLiteral(" 计量单位 ")},
        {QStringLiteral("hytype"), QStringLiteral(" 会员类型 ")},
        {QStringLiteral("YWguahao"), QStringLiteral(" 衣物挂号 ")},
    };
    return pages;
}

QString OptionStore::PageSql(const QString &type)
{
    return QStringLiteral("Select * From t_code where F_type = '") + QuoteSql(type) + QStringLiteral("' ");
}

QString OptionStore::DistinctSql(const QString &type)
{
    return QStringLiteral("select distinct F_name from t_code where (F_name <> '') and F_type = '") + QuoteSql(type) +
           QStringLiteral("' ");
}

QString OptionStore::ChooserSql(const QString &type)
{
    return QStringLiteral("select F_name,F_type from t_code where (F_name <> '') and F_type = '") + QuoteSql(type) +
           QStringLiteral("' order by F_name ");
}

QString OptionStore::ChooserFilterSql(const QString &type, const QString &text)
{
    QString sql =
        QStringLiteral("select F_name,F_type from t_code where F_type = '") + QuoteSql(type) + QStringLiteral("' ");
    const QString t = text.trimmed();
    if (!t.isEmpty())
        sql += QStringLiteral("and F_name like '%") + QuoteSql(t) + QStringLiteral("%' ");
    return sql;
}

void OptionStore::OpenPage(Dataset &query, const QString &type) { m_dm.Open(query, PageSql(type)); }

OptionRowsRead OptionStore::RowsAsRead(const Dataset &query)
{
    OptionRowsRead rows;
    if (!query.active())
        return rows;
    const int idc = query.fieldIndex(QStringLiteral("F_ID"));
    for (int r = 0; r < query.recordCount(); ++r) {
        QVariantMap row;
        for (const QString &c : pageColumns())
            row.insert(c, query.valueAt(r, query.fieldIndex(c)));
        rows.insert(query.valueAt(r, idc).toLongLong(), row);
    }
    return rows;
}

void OptionStore::SaveBatch(Dataset &query, const QString &type, const OptionRowsRead &asRead)
{
    // A row still being typed is posted first, so it is included in the type pass and in the write
    // below.
    if (query.state() == Dataset::State::Edit || query.state() == Dataset::State::Insert)
        query.post();
    const int col = query.fieldIndex(QStringLiteral("F_type"));
    for (int r = 0; r < query.recordCount(); ++r) {
        // Each row whose F_type differs from the page's, such as a row just added on the page,
        // gets the page's type and is posted.
        if (query.valueAt(r, col).toString() == type)
            continue;
        query.setRecNo(r);
        query.setValue(col, type);
        query.post();
    }
    // The rows as they are now on the page, by F_ID (new rows have none yet).
    QMap<qint64, int> shown;
    const int idc = query.fieldIndex(QStringLiteral("F_ID"));
    for (int r = 0; r < query.recordCount(); ++r)
        if (!query.valueAt(r, idc).isNull())
            shown.insert(query.valueAt(r, idc).toLongLong(), r);
    TransactionGuard tx(m_dm.ADOcnn);
    // Each row changed or deleted on the page, in F_ID order (so two counters lock rows in
    // the same order on the server), must be as it was read, whatever column changed.
    for (auto it = asRead.cbegin(); it != asRead.cend(); ++it) {
        // A read row that is missing from the page was deleted there. Otherwise it counts as
        // changed once any captured column differs under SameStoredValue. Unchanged rows are not
        // checked, so they are neither locked nor able to fail the save.
        bool changed = !shown.contains(it.key());
        for (auto c = it.value().cbegin(); !changed && c != it.value().cend(); ++c)
            changed = !SameStoredValue(query.valueAt(shown.value(it.key()), query.fieldIndex(c.key())), c.value());
        if (changed)
            RequireRowAsRead(m_dm, QStringLiteral("t_code"), it.key(), it.value());
    }
    // This runs only after every changed row has passed its check, because a DbError from a check
    // skips both the write and the commit.
    query.applyUpdates(QStringLiteral("t_code"));
    tx.commit();
}

void OptionStore::Add(const QString &type, const QString &text)
{
    // The text is stored as given, neither trimmed nor checked for blanks.
    m_dm.Exec(QStringLiteral("insert into t_code(F_name,F_type) values(:name,:type)"),
              {{QStringLiteral("name"), text}, {QStringLiteral("type"), type}});
}

QStringList OptionStore::Texts(const QString &type) { return m_dm.TextColumn(DistinctSql(type)); }

QList<double> OptionStore::PointsRates()
{
    QList<double> rates;
    Dataset q(&m_dm.ADOcnn, QString());
    m_dm.Open(q, QStringLiteral("select F_rate from t_code where F_type = 'xiaofeijifen' order by F_ID "));
    // The result is an empty list when no points rate is stored.
    for (q.first(); !q.eof(); q.next())
        rates << q.asFloat(QStringLiteral("F_rate"));
    return rates;
}

namespace CheckText {
bool HasItem(const QString &text, const QString &name)
{
    QString t = text;
    t.replace(QStringLiteral("，"), QStringLiteral(","));
    // Wrapping both in commas makes only whole items match: with the text "collar，cuff", the name
    // "cuff" is found in ",collar,cuff," but "uff" is not.
    return (QLatin1Char(',') + t + QLatin1Char(',')).contains(QLatin1Char(',') + name + QLatin1Char(','));
}

QString Join(const QStringList &names) { return names.join(QLatin1Char(',')); }
} // namespace CheckText
