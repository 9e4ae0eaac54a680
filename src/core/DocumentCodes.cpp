#include "DocumentCodes.h"
#include "Clock.h"
#include "DataDm.h"

namespace {
QString nextCode(TdmData &dm, const char *field, const char *table, const QString &prefix)
{
    const QString day = prefix + Clock::today().toString(QStringLiteral("yyyyMMdd"));
    return dm.NextDatedCode(QStringLiteral("select max(%1) from %2 where %1 Like '%3%' ")
                                .arg(QLatin1String(field), QLatin1String(table), day),
                            prefix, 3);
}
} // namespace

QString NextOrderCode(TdmData &dm) { return nextCode(dm, "F_code", "XYbillM", QStringLiteral("XY")); }
QString NextMemberCode(TdmData &dm) { return nextCode(dm, "F_code", "t_client", QStringLiteral("HY")); }
QString NextCompensationCode(TdmData &dm) { return nextCode(dm, "F_TPcode", "t_TPrec", QStringLiteral("TP")); }
