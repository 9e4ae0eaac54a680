/*
 * Builds the SQL text of the statistics lists and of the overdue reminder by string concatenation
 * from a Filter. The small helpers each produce a condition that begins with "and " and ends with
 * a space, so conditions can be appended one after another without further joining. range produces
 * a parenthesised pair of inclusive date comparisons with '#'-delimited literals. Text values are
 * trimmed and passed through QuoteSql, and a blank value adds nothing. The order lists share
 * ordersOf and orderFilters, while the garment-line, recharge, compensation and cancelled lists
 * write their own select and reuse only the helpers.
 */
#include "StatQueries.h"
#include "SqlQuote.h"

namespace StatQueries {

namespace {

QString like(const QString &column, const QString &text)
{
    return QStringLiteral("and ") + column + QStringLiteral(" Like '%") + QuoteSql(text) + QStringLiteral("%' ");
}

// Starts-with match, used for the service type so that a chosen type matches values beginning with
// it rather than merely containing it.
QString prefix(const QString &column, const QString &text)
{
    return QStringLiteral("and ") + column + QStringLiteral(" Like '") + QuoteSql(text) + QStringLiteral("%' ");
}

// A garment condition on an order: a correlated exists, so the database stops at the first
// matching line of each order.
QString anyLine(const QString &order, const QString &condition)
{
    // The subquery ties each line to the outer row through `order`, so the caller must pass the
    // same alias or table name that the outer from clause uses. The condition refers to the line
    // as d.
    return QStringLiteral("and exists (select 1 from XYbillD as d where d.F_code = ") + order +
           QStringLiteral(".F_code and ") + condition + QStringLiteral(") ");
}

// fromStart false gives '%text%' and true gives 'text%'. An order qualifies as soon as any one of
// its lines matches.
QString lineLike(const QString &order, const QString &column, const QString &text, bool fromStart)
{
    return anyLine(order, QStringLiteral("d.") + column + QStringLiteral(" like '") + (fromStart ? QString() : "%") +
                              QuoteSql(text) + QStringLiteral("%'"));
}

QString flag(const QString &column, Flag f, const char *yes, const char *no)
{
    // Flag::All adds no condition. Yes and No compare the column with the matching stored text,
    // passed as UTF-8 literals.
    if (f == Flag::All)
        return {};
    return QStringLiteral("and ") + column + QStringLiteral(" = '") + QString::fromUtf8(f == Flag::Yes ? yes : no) +
           QStringLiteral("' ");
}

QString range(const QString &column, const QString &from, const QString &to)
{
    // Both bounds are inclusive. The dates are spliced in unquoted between '#' signs, so they must
    // already be 'yyyy-mm-dd' text, as the Filter's fields and OpenFrom/OpenTo hold them.
    return QStringLiteral("(") + column + QStringLiteral(" >= #") + from + QStringLiteral("# And ") + column +
           QStringLiteral(" <= #") + to + QStringLiteral("#)");
}

// Member and garment filters of the order lists, in their fixed order; `order` is the alias
// (or table) of XYbillM.
QString orderFilters(const Filter &f, const QString &order, bool flags)
{
    // p qualifies the order's own columns. The garment conditions get the bare alias instead,
    // because anyLine builds "order.F_code" itself.
    const QString p = order + QLatin1Char('.');
    QString s;
    if (const QString t = f.khCode.trimmed(); !t.isEmpty())
        s += like(p + QStringLiteral("F_KHcode"), t);
    if (const QString t = f.khName.trimmed(); !t.isEmpty())
        s += like(p + QStringLiteral("F_KHname"), t);
    if (const QString t = f.ywCode.trimmed(); !t.isEmpty())
        s += lineLike(order, QStringLiteral("F_YWcode"), t, false);
    if (const QString t = f.ywName.trimmed(); !t.isEmpty())
        s += lineLike(order, QStringLiteral("F_YWname"), t, false);
    if (const QString t = f.ywGuahao.trimmed(); !t.isEmpty())
        s += lineLike(order, QStringLiteral("F_YWguahao"), t, false);
    if (const QString t = f.fwType.trimmed(); !t.isEmpty())
        s += lineLike(order, QStringLiteral("F_FWtype"), t, true);
    // Only callers passing flags true filter compensation and rewash here: OrderSummary,
    // Consumption and Cancelled. Rewashed, Overdue and Compensations pass false.
    if (flags) {
        s += flag(p + QStringLiteral("F_IFpf"), f.compensated, "有赔付", "无赔付");
        s += flag(p + QStringLiteral("F_IFcx"), f.rewashed, "有重洗", "无重洗");
    }
    return s;
}

QString ordersOf(const QString &condition, const Filter &f)
{
    // condition is appended directly after the closing parenthesis and must begin with "and". An
    // empty condition leaves only the not-cancelled check. Both the registration range and the
    // free pair apply, so with both left open every live order passes.
    return QStringLiteral("select * from XYbillM as m where (m.F_UseFlag = false)") + condition +
           QStringLiteral("and") + range(QStringLiteral("m.F_beginDate"), f.fromDate, f.toDate) +
           QStringLiteral("and ") + range(QStringLiteral("m.F_endDate"), f.fromDate1, f.toDate1);
}

} // namespace

// Example: any day in 2026 gives 2026-01-01 here and 2026-12-31 from YearEnd.
QString YearStart(const QDate &day) { return QString::number(day.year()) + QStringLiteral("-01-01"); }
QString YearEnd(const QDate &day) { return QString::number(day.year()) + QStringLiteral("-12-31"); }

QString GarmentLines(const Filter &f, bool takenCondition)
{
    // d.F_ID last: the grid does not show it, and a long result is read page by page by it.
    QString s = QStringLiteral(
                    "select m.F_code,m.F_beginDate,m.F_endDate,m.F_KHcode,m.F_KHname, m.F_KHphone,d.F_YWcode,"
                    "d.F_YWname,d.F_YWguahao,d.F_FWtype,d.F_pinPai, d.F_fuJian,d.F_XiaCi,d.F_yanSE,d.F_price,"
                    "d.F_rate,d.F_amount, d.F_totalPrice,d.F_memo1,d.F_IFqz,d.F_IFpf,d.F_IFcx,d.F_ID from XYbillD as "
                    "d Left join XYbillM as m on d.F_code = m.F_code where (m.F_UseFlag = false)and") +
                range(QStringLiteral("m.F_beginDate"), f.fromDate, f.toDate) + QStringLiteral("and ") +
                range(QStringLiteral("m.F_endDate"), f.fromDate1, f.toDate1);
    // With the taken box clear, lines already taken are dropped. When takenCondition is false this
    // test is left out entirely, and taken lines stay in whatever the box says.
    if (takenCondition && !f.includeTaken)
        s += QStringLiteral("and d.F_IFqz = false ");
    if (const QString t = f.khCode.trimmed(); !t.isEmpty())
        s += like(QStringLiteral("m.F_KHcode"), t);
    if (const QString t = f.khName.trimmed(); !t.isEmpty())
        s += like(QStringLiteral("m.F_KHname"), t);
    // Unlike orderFilters, the garment filters test the line itself. Only the matching lines are
    // listed, not every line of a matching order.
    if (const QString t = f.ywCode.trimmed(); !t.isEmpty())
        s += like(QStringLiteral("d.F_YWcode"), t);
    if (const QString t = f.ywName.trimmed(); !t.isEmpty())
        s += like(QStringLiteral("d.F_YWname"), t);
    if (const QString t = f.ywGuahao.trimmed(); !t.isEmpty())
        s += like(QStringLiteral("d.F_YWguahao"), t);
    // The service type matches from the start, as it does in orderFilters.
    if (const QString t = f.fwType.trimmed(); !t.isEmpty())
        s += prefix(QStringLiteral("d.F_FWtype"), t);
    // Here the flags are read from the line's columns, and they are applied on every call, with no
    // option to leave them out.
    s += flag(QStringLiteral("d.F_IFpf"), f.compensated, "有赔付", "无赔付");
    s += flag(QStringLiteral("d.F_IFcx"), f.rewashed, "有重洗", "无重洗");
    return s + QStringLiteral("Order By m.F_beginDate ");
}

QString OrderSummary(const Filter &f)
{
    // There are two taken tests. The order itself must not be marked taken, and, unless
    // includeTaken is set, at least one of its lines must still be untaken.
    QString s = ordersOf(QStringLiteral("and(m.F_IFqz = false)"), f);
    if (!f.includeTaken)
        s += anyLine(QStringLiteral("m"), QStringLiteral("d.F_IFqz = false"));
    return s + orderFilters(f, QStringLiteral("m"), true) + QStringLiteral("Order By m.F_beginDate ");
}

QString Consumption(const Filter &f)
{
    return ordersOf(QString(), f) + orderFilters(f, QStringLiteral("m"), true) +
           QStringLiteral("Order By m.F_beginDate ");
}

QString Rewashed(const Filter &f)
{
    // The rewash condition is fixed here, so orderFilters gets flags false and no second F_IFcx
    // test is added.
    return ordersOf(QStringLiteral("and(m.F_IFcx = '有重洗')"), f) + orderFilters(f, QStringLiteral("m"), false) +
           QStringLiteral("Order By m.F_beginDate ");
}

QString Overdue(const Filter &f)
{
    // The ranges are swapped relative to ordersOf: fromDate/toDate bound the pick-up date, and
    // fromDate1/toDate1 bound registration.
    return QStringLiteral("select * from XYbillM as m where (m.F_UseFlag = false)and") +
           range(QStringLiteral("m.F_endDate"), f.fromDate, f.toDate) + QStringLiteral("and ") +
           range(QStringLiteral("m.F_beginDate"), f.fromDate1, f.toDate1) +
           orderFilters(f, QStringLiteral("m"), false) + QStringLiteral("Order By m.F_beginDate ");
}

QString Recharges(const Filter &f)
{
    // Joins each recharge record to its member through F_mainID. Only the first range is used,
    // together with this list's own text filters (code, name, phone, member type, memo); the
    // garment filters and the flags are ignored.
    QString s = QStringLiteral("select d.F_code,d.F_name,d.F_date,d.F_SKprice,d.F_SJprice,d.F_memo1, "
                               "d.F_operName,m.F_type,m.F_phone,m.F_flag,d.F_ID from t_CZrec as d Left join t_client "
                               "as m on d.F_mainID = m.F_ID where ") +
                range(QStringLiteral("d.F_date"), f.fromDate, f.toDate) + QStringLiteral(" ");
    if (const QString t = f.khCode.trimmed(); !t.isEmpty())
        s += like(QStringLiteral("d.F_code"), t);
    if (const QString t = f.khName.trimmed(); !t.isEmpty())
        s += like(QStringLiteral("d.F_name"), t);
    if (const QString t = f.phone.trimmed(); !t.isEmpty())
        s += like(QStringLiteral("m.F_phone"), t);
    if (const QString t = f.memberType.trimmed(); !t.isEmpty())
        s += like(QStringLiteral("m.F_type"), t);
    if (const QString t = f.memo.trimmed(); !t.isEmpty())
        s += like(QStringLiteral("d.F_memo1"), t);
    return s + QStringLiteral("Order By d.F_code ");
}

QString Compensations(const Filter &f)
{
    // Although this is a left join, the where clause requires m.F_UseFlag = false. A compensation
    // record without a matching live order therefore yields no row.
    return QStringLiteral("select tp.F_TPcode,tp.F_TPdate,tp.F_TPprice,tp.F_memo1,tp.F_TPemp, m.F_code,m.F_KHcode,"
                          "m.F_KHname,m.F_KHphone,m.F_IFpf,tp.F_ID from t_TPrec as tp left join XYbillM as m on "
                          "tp.F_Mcode = m.F_code where (m.F_UseFlag = false)and") +
           range(QStringLiteral("tp.F_TPdate"), f.fromDate, f.toDate) + QStringLiteral(" ") +
           orderFilters(f, QStringLiteral("m"), false) + QStringLiteral("Order By tp.F_TPdate ");
}

QString Cancelled(const Filter &f)
{
    // Cancelled orders (F_useFlag true) are selected by cancellation date. There is no alias here,
    // so the table name itself is passed to orderFilters as the qualifier.
    return QStringLiteral("select F_CXdate,F_code,F_beginDate,F_endDate,F_KHcode,F_KHname, F_CXmem,F_CXemp,"
                          "F_useFlag,F_ID from XYbillM where (F_useFlag = true)and") +
           range(QStringLiteral("F_CXdate"), f.fromDate, f.toDate) + QStringLiteral(" ") +
           orderFilters(f, QStringLiteral("XYbillM"), true) + QStringLiteral("Order By F_CXdate ");
}

// :F_code is bound from the current master row, and the lines come back in F_ID order.
QString OrderLines() { return QStringLiteral("select * from XYbillD where F_code = :F_code order by F_ID"); }

QString Reminder(const QString &from, const QString &to)
{
    // f_num is the DateDiff from today to the pick-up date. 0 means due today, which the reminder
    // grid colours, and the sign tells earlier pick-up dates from later ones.
    return QStringLiteral("select F_code,F_beginDate,F_endDate,F_KHcode,F_KHname,F_YSprice,F_YWnum,F_XJ, F_K,"
                          "F_SSprice,F_memo1,F_memo2,F_IFcx,F_IFzf,DateDiff(\"y\",date(),F_endDate)  as f_num from "
                          "XYbillM where (F_UseFlag = false) and") +
           range(QStringLiteral("F_endDate"), from, to) + QStringLiteral(" order by F_endDate");
}

QString ServiceTypesSql()
{
    // Distinct non-empty names of code type fwtype, used to fill the service type drop-down.
    return QStringLiteral("select distinct F_name from t_code where (F_name <> '') and F_type = 'fwtype' ");
}

QString MemberTypesSql()
{
    return QStringLiteral("select distinct F_name from t_code where (F_name <> '') and F_type = 'hytype' ");
}

} // namespace StatQueries
