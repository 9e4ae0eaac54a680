/*
 * Reads and writes the chain of shift handovers in t_JBrec through the data module. CurrentStart
 * finds where the running shift began, Sums totals the period's takings, Save appends one record,
 * and HistoryStatement builds the query for past records. The dialog calls them in that order, so
 * each stored record's end date becomes the next shift's start.
 */
#include "HandoverStore.h"
#include "DataDm.h"
#include "DateText.h"
#include "Money.h"
#include "SqlQuote.h"

ShiftStart HandoverStore::CurrentStart(const QDateTime &loginTime)
{
    ShiftStart s;
    const ResultSet r =
        m_dm.ADOcnn.select(QStringLiteral("select top 1 F_endDate,F_end from t_JBrec order by F_ID Desc "));
    if (!r.rows.empty()) {
        // An end text that does not parse gives an invalid moment, handled below, while previous
        // and chained still come from that row.
        s.start = DateTimeFromText(r.rows.front().value(0).toString());
        s.previous = r.rows.front().value(1).toDouble();
        s.chained = true;
    }
    // The first handover of a database (or one stored without its end) starts at the login.
    if (!s.start.isValid())
        s.start = loginTime;
    return s;
}

ShiftSums HandoverStore::Sums(const QDateTime &from, const QDateTime &to)
{
    const QVariantMap bounds{{QStringLiteral("a"), StoredDateText(from)}, {QStringLiteral("b"), StoredDateText(to)}};
    ShiftSums s;
    // Cash adds the orders' F_XJ to the recharges' F_SJprice; both sums are turned into Money
    // before they are added, then back to double.
    const Money orders = Money::fromDouble(m_dm.ScalarFloat(
        QStringLiteral("select sum(F_XJ) from XYbillM where (F_beginDate >= :a And F_beginDate <= :b) "), bounds));
    const Money recharges = Money::fromDouble(m_dm.ScalarFloat(
        QStringLiteral("select sum(F_SJprice) from t_CZrec where (F_date >= :a And F_date <= :b) "), bounds));
    s.cash = (orders + recharges).toDouble();
    // Card takings come from F_K of the same orders, summed as a plain double.
    s.card = m_dm.ScalarFloat(
        QStringLiteral("select sum(F_K) from XYbillM where (F_beginDate >= :a And F_beginDate <= :b) "), bounds);
    return s;
}

void HandoverStore::Save(const HandoverRecord &r)
{
    // The commit below is reached only when the insert did not throw.
    TransactionGuard tx(m_dm.ADOcnn);
    m_dm.Exec(
        QStringLiteral("insert into t_JBrec(F_editDate,F_beginDate,F_endDate,F_begin, F_enter,F_out,F_end,F_XJ,F_K,"
                       "F_YY,F_beginEmp,F_endEmp)Values(:editDate,:beginDate,:endDate,:begin,:enter,:out,:end,:XJ,"
                       ":K, :YY,:beginEmp,:endEmp)"),
        {{QStringLiteral("editDate"), DateTimeText(r.editDate)},
         {QStringLiteral("beginDate"), StoredDateText(r.beginDate)},
         {QStringLiteral("endDate"), StoredDateText(r.endDate)},
         {QStringLiteral("begin"), r.begin},
         {QStringLiteral("enter"), r.enter},
         {QStringLiteral("out"), r.out},
         {QStringLiteral("end"), r.end},
         {QStringLiteral("XJ"), r.cash},
         {QStringLiteral("K"), r.card},
         {QStringLiteral("YY"), r.takings},
         {QStringLiteral("beginEmp"), r.beginEmp},
         {QStringLiteral("endEmp"), r.endEmp}});
    tx.commit();
}

QString HandoverStore::HistoryStatement(const QDateTime &from, const QDateTime &to)
{
    // F_editdate is always written in full, "yyyy-MM-dd hh:mm:ss".
    return QStringLiteral("select * from t_JBrec where (F_editDate >= '%1' And F_editDate <= '%2') ")
               .arg(QuoteSql(DateTimeText(from)), QuoteSql(DateTimeText(to))) +
           QStringLiteral(" order by F_editDate desc ");
}
