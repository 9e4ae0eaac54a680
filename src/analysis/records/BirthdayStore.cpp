/*
 * Builds the two birthday SQL statements over the client table; both share one column list and
 * differ only in how they compute F_num and select the members.
 */
#include "BirthdayStore.h"

namespace {
const QString kColumns = QStringLiteral("select F_CSdate,F_code,F_name,F_sex,F_phone,F_HYjibie, F_HYjifen,F_XFprice,"
                                        "F_XFnum,F_YEprice,F_type,F_memo1, ");
}

namespace BirthdayStore {

QString MonthStatement(int month)
{
    // Example: for month 3 with today the 10th, a member born on the 25th gets F_num 15.
    return kColumns + QStringLiteral("(day(F_CSdate)-day(date())) as F_num from T_client where (month(F_CSdate)= ") +
           QString::number(month) + QStringLiteral(")and F_CSdate > #1901-08-14# ");
}

QStringList DayTexts(int days, const QDate &today)
{
    QStringList l;
    // Example: 3 days starting on 12-30 give 12-30, 12-31 and 01-01.
    for (int i = 0; i < days; ++i)
        l << today.addDays(i).toString(QStringLiteral("MM-dd"));
    return l;
}

QString DayStatement(int days, const QDate &today)
{
    QStringList quoted;
    // Only characters 6 to 10 of the stored date, its month and day, are compared, so the birth
    // year does not matter.
    for (const QString &d : DayTexts(days, today))
        quoted << QLatin1Char('\'') + d + QLatin1Char('\'');
    return kColumns +
           QStringLiteral("DateDiff(\"y\",mid(date(),6,5),mid(F_CSdate,6,5)) as F_num FROM t_Client where "
                          "(mid(F_CSdate,6,5) in (") +
           quoted.join(QLatin1Char(',')) + QStringLiteral("))and F_CSdate > #1901-08-14# ");
}

} // namespace BirthdayStore
