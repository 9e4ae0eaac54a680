#include "DocumentCodes.h"
#include "Clock.h"
#include "DataDm.h"

namespace {
struct Series {
    const char *field;
    const char *table;
    const char *prefix;
};

Series seriesOf(DocumentSeries s)
{
    switch (s) {
    case DocumentSeries::Member: return {"F_code", "t_client", "HY"};
    case DocumentSeries::Compensation: return {"F_TPcode", "t_TPrec", "TP"};
    case DocumentSeries::Order: break;
    }
    return {"F_code", "XYbillM", "XY"};
}

QString todayHead(const Series &s)
{
    return QLatin1String(s.prefix) + Clock::today().toString(QStringLiteral("yyyyMMdd"));
}
} // namespace

QString NextDocumentCode(TdmData &dm, DocumentSeries series)
{
    const Series s = seriesOf(series);
    return dm.NextDatedCode(QStringLiteral("select max(%1) from %2 where %1 Like '%3%' ")
                                .arg(QLatin1String(s.field), QLatin1String(s.table), todayHead(s)),
                            QLatin1String(s.prefix), 3);
}

QString NextOrderCode(TdmData &dm) { return NextDocumentCode(dm, DocumentSeries::Order); }
QString NextMemberCode(TdmData &dm) { return NextDocumentCode(dm, DocumentSeries::Member); }
QString NextCompensationCode(TdmData &dm) { return NextDocumentCode(dm, DocumentSeries::Compensation); }

QString ClaimDocumentCode(TdmData &dm, DocumentSeries series, const QString &provisional)
{
    // BEGIN IMMEDIATE holds the file's write lock from here to the commit.
    if (dm.ADOcnn.transactionDepth() == 0)
        throw DbError(QStringLiteral("单据编号只能在保存的事务中生成"));
    const Series s = seriesOf(series);
    // On the server only the drawers of one series wait for each other: the lock is held
    // until this save's transaction ends, so the next drawer sees this number stored.
    if (dm.ADOcnn.isServer())
        dm.ADOcnn.execNative(QStringLiteral("SELECT pg_advisory_xact_lock(%1, %2)")
                                 .arg(0x436f7276) // the program's own lock space
                                 .arg(int(series)));
    const QString head = todayHead(s);
    if (provisional.size() == head.size() + 3 && provisional.startsWith(head, Qt::CaseInsensitive) &&
        dm.ScalarInt(QStringLiteral("select count(*) from %1 where %2 = :c").arg(QLatin1String(s.table),
                                                                               QLatin1String(s.field)),
                     {{QStringLiteral("c"), provisional}}) == 0)
        return provisional;
    return NextDocumentCode(dm, series);
}
