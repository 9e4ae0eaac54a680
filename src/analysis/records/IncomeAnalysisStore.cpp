/*
 * Turns each of the five income analyses into rows of a scratch table and supplies the captions
 * that the chart and list show. Fill clears tempFXsr and inserts unsummed rows with F_flag 0 from
 * the chosen source. Then group folds rows of the same name into one F_flag 1 row each and drops
 * the rest. ReadStatement reads the result in F_ID order, while the static helpers only map list
 * rows to analyses and give their titles, with no database work.
 */
#include "IncomeAnalysisStore.h"
#include "DataDm.h"
#include "SqlQuote.h"

namespace {
// Item names in chart order: Fill uses the first for recharges and the other four, one to one, for
// the order conditions.
const char *const kItems[] = {"会员充值金额", "洗衣收入金额", "客户已付金额", "客户未付金额", "赔付客户金额"};
}

QStringList IncomeAnalysisStore::Names()
{
    return {QStringLiteral("收入(日常发生)分析"), QStringLiteral("收入(日)分析"), QStringLiteral("收入(月)分析"),
            QStringLiteral("收入(年)分析"), QStringLiteral("收入(洗衣类型)分析")};
}

// A value outside the list gives an empty name, as QStringList::value returns for an index out of
// range.
QString IncomeAnalysisStore::Name(Analysis a) { return Names().value(int(a)); }

IncomeAnalysisStore::Analysis IncomeAnalysisStore::At(int row)
{
    // Rows outside 0 to 4, such as -1 for no selection, fall back to Items.
    return row >= 0 && row <= int(Analysis::ServiceTypes) ? Analysis(row) : Analysis::Items;
}

QString IncomeAnalysisStore::PointTitle(Analysis a)
{
    switch (a) {
    case Analysis::Items: return QStringLiteral("收入项目");
    case Analysis::Days: return QStringLiteral("日期");
    case Analysis::Months: return QStringLiteral("月份");
    case Analysis::Years: return QStringLiteral("年份");
    case Analysis::ServiceTypes: return QStringLiteral("洗衣类型");
    }
    // Reached only for a value outside the enum.
    return QString();
}

QString IncomeAnalysisStore::SecondKindCaption(Analysis a)
{
    return a == Analysis::ServiceTypes ? QStringLiteral("饼状图") : QStringLiteral("线状图");
}

QStringList IncomeAnalysisStore::TitleLines(Analysis a, const QString &from, const QString &to)
{
    // An empty bound is shown with a fixed caption instead of a date.
    const QString f = from.isEmpty() ? QStringLiteral("启用系统") : from;
    const QString t = to.isEmpty() ? QStringLiteral("当前日期") : to;
    return {QString(), QString(),
            Name(a) + QStringLiteral("/    日期：") + f + QStringLiteral(" 至 ") + t + QStringLiteral(" "), QString()};
}

void IncomeAnalysisStore::ensureTable()
{
    // A temporary table shadows the file's table of the same name on this connection only.
    m_dm.ADOcnn.execScript(
        QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS tempFXsr (F_ID INTEGER PRIMARY KEY "
                       "AUTOINCREMENT, F_name TEXT COLLATE NOCASE, F_date DATETIME, F_price CURRENCY "
                       "DEFAULT 0, F_flag INTEGER DEFAULT 0)"));
}

void IncomeAnalysisStore::group()
{
    // Keeps the order in which the source rows came, so the chart reads left to right.
    m_dm.Exec(QStringLiteral("insert into tempFXsr(F_name,F_price,F_flag) select F_name,sum(F_price) as F_price,1 from "
                             "tempFXsr group by F_name order by min(F_ID)"));
    // Dropping the F_flag 0 rows leaves only the grouped ones, so this must run after all source
    // rows are in.
    m_dm.Exec(QStringLiteral("delete from tempFXsr where F_flag = 0"));
}

void IncomeAnalysisStore::Fill(Analysis a, const QString &fromBound, const QString &toBound)
{
    ensureTable();
    // Both bounds are escaped once and reused in every statement below.
    const QString from = QuoteSql(fromBound), to = QuoteSql(toBound);
    const QString period = QStringLiteral("(F_endDate >= #%1# and F_endDate <= #%2#) ").arg(from, to);
    // Clearing first keeps rows of a previous refresh or analysis out of the grouping.
    m_dm.Exec(QStringLiteral("delete from tempFXsr"));
    switch (a) {
    case Analysis::Items: {
        // Every item is listed, with 0, whenever a recharge record exists: one seed row each.
        for (const char *item : kItems)
            m_dm.Exec(QStringLiteral("insert into tempFXsr(F_name,F_price,F_flag) select top 1 '%1',0,0 from t_CZrec ")
                          .arg(QString::fromUtf8(item)));
        // Each source adds one summed row, and only when it has rows in the period.
        const QString head = QStringLiteral("insert into tempFXsr(F_name,F_price,F_flag) select '%1',sum(%2),0 from ");
        // A sum over no rows still yields one row with a null total; the having clause drops it.
        m_dm.Exec(
            head.arg(QString::fromUtf8(kItems[0]), QStringLiteral("F_SJprice")) +
            QStringLiteral("t_CZrec where (F_date >= #%1# and F_date <= #%2#) having count(*) > 0").arg(from, to));
        // Orders that are not cancelled, by their pick-up date.
        const QString conds[] = {QString(), QStringLiteral("(F_IFzf = '已付款')and"),
                                 QStringLiteral("(F_IFzf = '未付款')and"), QStringLiteral("(F_IFpf = '有赔付')and")};
        for (int i = 0; i < 4; ++i)
            m_dm.Exec(head.arg(QString::fromUtf8(kItems[i + 1]), QStringLiteral("F_YSprice")) +
                      QStringLiteral("XYbillM where (F_useFlag = false)and") + conds[i] + period +
                      QStringLiteral("having count(*) > 0"));
        break;
    }
    case Analysis::Days:
    case Analysis::Months:
    case Analysis::Years: {
        // Stored dates begin with "yyyy-MM-dd": the leading characters name the day, month or year.
        const int width = a == Analysis::Days ? 10 : a == Analysis::Months ? 7 : 4;
        const QString pattern = a == Analysis::Days     ? QStringLiteral("yyyy年mm月dd日")
                                : a == Analysis::Months ? QStringLiteral("yyyy年mm月")
                                                        : QStringLiteral("yyyy年");
        // Every row of a group shares its prefix, so min(F_endDate) serves only to print the
        // group's label in the pattern.
        m_dm.Exec(QStringLiteral("insert into tempFXsr(F_name,F_price,F_flag) select Format(min(F_endDate),'%1'),"
                                 "sum(F_YSprice),0 from XYbillM where (F_useFlag = false)and")
                      .arg(pattern) +
                  period + QStringLiteral("group by mid(F_endDate,1,%1) order by mid(F_endDate,1,%1)").arg(width));
        break;
    }
    case Analysis::ServiceTypes:
        // The conditions on m keep only detail lines whose order exists, is not cancelled and
        // ended in the period.
        m_dm.Exec(QStringLiteral("insert into tempFXsr(F_name,F_price,F_flag) select d.F_FWtype,sum(d.F_totalPrice),0 "
                                 "from XYbillD as d Left join XYbillM as m on d.F_code = m.F_code where "
                                 "(m.F_useFlag = false)and(m.F_endDate >= #%1# and m.F_endDate <= #%2#) "
                                 "group by d.F_FWtype order by d.F_FWtype")
                      .arg(from, to));
        break;
    }
    // Every branch ends here, so each analysis leaves only F_flag 1 rows.
    group();
}

QString IncomeAnalysisStore::ReadStatement() { return QStringLiteral("select * from tempFXsr order by F_ID"); }
