#include "DocumentCodes.h"
#include "Clock.h"
#include "DataDm.h"
#include <algorithm>
#include <vector>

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
    dm.LockNumbering(QLatin1String(s.table));
    // Only codes of the series' own shape count: prefix, today, three digits. A card number a
    // clerk typed in a similar shape ("HY20261213abc") is no serial to continue.
    const QString head = todayHead(s);
    std::vector<bool> used(1000, false);
    int highest = 0;
    for (const QString &c : dm.TextColumn(QStringLiteral("select %1 from %2 where %1 Like '%3%' ")
                                              .arg(QLatin1String(s.field), QLatin1String(s.table), head))) {
        const QString code = c.trimmed();
        if (code.size() != head.size() + 3 || !code.startsWith(head, Qt::CaseInsensitive))
            continue;
        bool digits = true;
        for (int i = head.size(); i < code.size(); ++i)
            digits = digits && code[i] >= QLatin1Char('0') && code[i] <= QLatin1Char('9');
        if (!digits)
            continue;
        const int n = code.right(3).toInt();
        used[size_t(n)] = true;
        highest = std::max(highest, n);
    }
    // The serial after the highest; when a typed "…999" stands at the end of the day's
    // series, the lowest one still free.
    int next = highest + 1;
    if (next > 999) {
        next = 1;
        while (next <= 999 && used[size_t(next)])
            ++next;
        if (next > 999)
            throw DbError(DmText::SerialExhausted);
    }
    return head + QStringLiteral("%1").arg(next, 3, 10, QLatin1Char('0'));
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
    dm.LockNumbering(QLatin1String(s.table));
    const QString head = todayHead(s);
    bool shaped = provisional.size() == head.size() + 3 && provisional.startsWith(head, Qt::CaseInsensitive);
    for (int i = head.size(); shaped && i < provisional.size(); ++i)
        shaped = provisional[i] >= QLatin1Char('0') && provisional[i] <= QLatin1Char('9');
    if (shaped && dm.ScalarInt(QStringLiteral("select count(*) from %1 where %2 = :c")
                                   .arg(QLatin1String(s.table), QLatin1String(s.field)),
                               {{QStringLiteral("c"), provisional}}) == 0)
        return provisional;
    return NextDocumentCode(dm, series);
}
