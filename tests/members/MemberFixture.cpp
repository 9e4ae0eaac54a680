/*
 * Builds member test data on a TempDb with the clock fixed at 2026-12-12 15:30:05. The walk-in
 * member 000000 is backdated to 2020. Added members share the birthday 08-14 and get phone 139
 * plus the code's last three characters, so HY001 gives 139001.
 */
#include "MemberFixture.h"
#include "Clock.h"
#include "Dataset.h"

MemberShop::MemberShop()
{
    Clock::setFixed(QDateTime(QDate(2026, 12, 12), QTime(15, 30, 5)));
    exec("update t_client set F_beginDate = '2020-01-01' where F_code = '000000'");
}

void MemberShop::member(const QString &code, const QString &name, const QString &beginDate, const QString &extra)
{
    Fixture::addMember(*this, code, name, "139" + code.right(3),
                       "F_beginDate = '" + beginDate + "', F_CSdate = '1900-08-14'" +
                           (extra.isEmpty() ? QString() : ", " + extra));
}

void MemberShop::recharge(const QString &code, double amount, const QString &date)
{
    // %2 appears twice, so the amount fills both price columns, and F_mainID takes the member's
    // F_ID.
    exec(QStringLiteral("insert into t_CZrec(F_code,F_name,F_mainID,F_date,F_SKprice,F_SJprice) "
                        "select F_code,F_name,F_ID,'%3',%2,%2 from t_client where F_code = '%1'")
             .arg(code)
             .arg(amount)
             .arg(date));
}

int MemberShop::idOf(const QString &code)
{
    return dm().ScalarInt("select F_ID from t_client where F_code = '" + code + "'");
}

QStringList codes(const Dataset *q) { return column(q, QStringLiteral("F_code")); }
