/*
 * Deletes whole groups of business data. statements maps each group to the SQL that empties it,
 * and Clear runs the statements of the chosen groups inside one TransactionGuard, committing only
 * after every statement has run.
 */
#include "ClearStore.h"
#include "Connection.h"
#include "DataDm.h"
#include <QStringList>

namespace ClearStore {

namespace {
// Order inside a group matters: XYbillD rows are found through a subquery on XYbillM, so they must
// be deleted before their master rows, or the subquery would find none.
QStringList statements(Group g)
{
    switch (g) {
    case Members:
        // The walk-in member stays; the reset then finds no row, and his totals are his own.
        return {QStringLiteral("delete from t_client where F_code <> '000000' "),
                QStringLiteral("update t_client set F_XFnum = 0,F_XFprice = 0,F_HYjifen = 0, F_XJ = 0,F_K = 0,"
                               "F_type = '折扣卡',F_HYjibie = '普通会员', F_YEprice = 0 where F_code <> '000000' ")};
    case Recharges: return {QStringLiteral("delete from t_CZrec")};
    case OpenOrders:
        return {
            QStringLiteral("delete from XYbillD where F_code in (select F_code from XYbillM where (F_IFqz = false))"),
            QStringLiteral("delete from XYbillM where (F_IFqz = false)")};
    case ClosedOrders:
        return {
            QStringLiteral("delete from XYbillD where F_code in (select F_code from XYbillM where (F_IFqz = true))"),
            QStringLiteral("delete from XYbillM where (F_IFqz = true)")};
    case Characteristics:
        return {QStringLiteral("delete from t_YWcode where (F_flag = 1 or F_flag = 2 or F_flag = 3 or F_flag = 4) ")};
    case Prices: return {QStringLiteral("delete from t_FWprice ")};
    case Levels: return {QStringLiteral("delete from t_zheKou")};
    case Options: return {QStringLiteral("delete from t_code")};
    }
    // Reached only for a value outside the enum; it yields no statements, so Clear runs nothing
    // for it.
    return {};
}
} // namespace

void Clear(TdmData &dm, const QList<Group> &groups)
{
    TransactionGuard tx(dm.ADOcnn);
    // The groups are walked in this fixed list, not in the caller's list, so the order of groups
    // and any duplicates in it change neither what runs nor how often.
    for (Group g : {Members, Recharges, OpenOrders, ClosedOrders, Characteristics, Prices, Levels, Options})
        if (groups.contains(g))
            for (const QString &sql : statements(g))
                dm.Exec(sql);
    // Reached only if no dm.Exec call threw.
    tx.commit();
}

} // namespace ClearStore
