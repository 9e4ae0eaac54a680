#include "OptionStore.h"
#include "DataDm.h"
#include "Dataset.h"
#include "SqlQuote.h"

const QString OptionStore::PointsRateType = QStringLiteral("xiaofeijifen");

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

void OptionStore::SaveBatch(Dataset &query, const QString &type)
{
    if (query.state() == Dataset::State::Edit || query.state() == Dataset::State::Insert)
        query.post();
    const int col = query.fieldIndex(QStringLiteral("F_type"));
    for (int r = 0; r < query.recordCount(); ++r) {
        if (query.valueAt(r, col).toString() == type)
            continue;
        query.setRecNo(r);
        query.setValue(col, type);
        query.post();
    }
    TransactionGuard tx(m_dm.ADOcnn);
    query.applyUpdates(QStringLiteral("t_code"));
    tx.commit();
}

void OptionStore::Add(const QString &type, const QString &text)
{
    m_dm.Exec(QStringLiteral("insert into t_code(F_name,F_type) values(:name,:type)"),
              {{QStringLiteral("name"), text}, {QStringLiteral("type"), type}});
}

QStringList OptionStore::Texts(const QString &type) { return m_dm.TextColumn(DistinctSql(type)); }

QList<double> OptionStore::PointsRates()
{
    QList<double> rates;
    Dataset q(&m_dm.ADOcnn, QString());
    m_dm.Open(q, QStringLiteral("select F_rate from t_code where F_type = 'xiaofeijifen' order by F_ID "));
    for (q.first(); !q.eof(); q.next())
        rates << q.asFloat(QStringLiteral("F_rate"));
    return rates;
}

namespace CheckText {
bool HasItem(const QString &text, const QString &name)
{
    QString t = text;
    t.replace(QStringLiteral("，"), QStringLiteral(","));
    return (QLatin1Char(',') + t + QLatin1Char(',')).contains(QLatin1Char(',') + name + QLatin1Char(','));
}

QString Join(const QStringList &names) { return names.join(QLatin1Char(',')); }
} // namespace CheckText
