/*
 * Builds the rows the receiving receipt prints. OpenUnsavedHeader opens an empty result over the
 * order header table and appends one row filled from the window's order, with the payment figures
 * at zero and the state unpaid. OpenSavedHeader and OpenSavedLines reopen the stored header and
 * its lines by order number once the save has run.
 */
#include "ReceiptData.h"
#include "Clock.h"
#include "DataDm.h"
#include "Dataset.h"
#include "OrderStore.h"
#include "PubUnit.h"

namespace ReceiptData {

void OpenUnsavedHeader(TdmData &dm, Dataset &header, const ReceiptOrder &order)
{
    // The condition matches no row, so the query only supplies the header's field layout and the
    // appended row is the only one in the dataset.
    dm.Open(header, QStringLiteral("select * from XYbillM where 1 = 0"));
    // Text fields are trimmed as they are copied; the begin date is the current time, and the
    // operator is the one logged in.
    header.append();
    auto set = [&header](const char *field, const QVariant &v) { header.setValue(QLatin1String(field), v); };
    set("F_code", order.orderNo.trimmed());
    set("F_beginDate", Clock::now());
    set("F_endDate", order.endDate);
    set("F_KHcode", order.memberCode.trimmed());
    set("F_KHname", order.name.trimmed());
    set("F_KHphone", order.phone.trimmed());
    set("F_KHjibie", order.level.trimmed());
    set("F_KHzhekou", order.discountFigure);
    set("F_JFtype", order.pointsRate.trimmed());
    set("F_empName", order.empName.trimmed());
    set("F_YSprice", order.amountDue.toDouble());
    set("F_YHprice", 0.0);
    set("F_XJ", 0.0);
    set("F_K", 0.0);
    set("F_SSprice", 0.0);
    set("F_YWnum", order.garments);
    set("F_Jifen", order.points);
    // Nothing is paid before the save takes the payment.
    set("F_IFzf", OrderStore::Unpaid);
    set("F_IFqz", false);
    set("F_IFpf", OrderStore::NoCompensation);
    set("F_IFcx", OrderStore::NoRewash);
    set("F_memo1", order.memo.trimmed());
    set("F_operName", CurOperName);
    header.post();
}

void OpenSavedHeader(TdmData &dm, Dataset &header, const QString &code)
{
    header.setParam(QStringLiteral("code"), code);
    dm.Open(header, QStringLiteral("select * from XYbillM where F_code = :code"));
}

// The lines come back in F_ID order under the same order number the header was opened with.
void OpenSavedLines(TdmData &dm, Dataset &lines, const QString &code)
{
    lines.setParam(QStringLiteral("code"), code);
    dm.Open(lines, QStringLiteral("select * from XYbillD where F_code = :code order by F_ID"));
}

} // namespace ReceiptData
