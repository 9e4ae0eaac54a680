/*
 * Builds the SQL of the operation-log viewer: log rows between two dates, with optional operator
 * and operation filters, and the distinct values for its two drop-downs.
 */
#include "LogStore.h"
#include "DataDm.h"
#include "SqlQuote.h"

QString LogStore::QueryText(const Filter &f)
{
    // Both date bounds are inclusive and go between # marks as given, without quoting.
    QString sql = QStringLiteral("select * from LogREC Where (F_operDate >= #") + f.fromDate +
                  QStringLiteral("# And F_operDate <= #") + f.toDate + QStringLiteral("#) ");
    const QString emp = f.operatorName.trimmed();
    if (!emp.isEmpty())
        sql += QStringLiteral("And F_empName Like '%") + QuoteSql(emp) + QStringLiteral("%' ");
    const QString oper = f.operation.trimmed();
    if (!oper.isEmpty())
        sql += QStringLiteral("And F_operType Like '") + QuoteSql(oper) + QStringLiteral("%' ");
    // Rows come back in time order, by date and then time.
    sql += QStringLiteral("Order By F_operDate,F_operTime ");
    return sql;
}

void LogStore::Open(Dataset &query, const Filter &f) { m_dm.Open(query, QueryText(f)); }

QString LogStore::OperationsSql()
{
    return QStringLiteral("select distinct F_operType from LogRec where F_operType <> '' ");
}

QString LogStore::OperatorsSql()
{
    return QStringLiteral("select distinct F_empName from LogRec where F_EmpName <> '' ");
}
