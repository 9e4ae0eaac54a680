/*
 * Seeds the shop tables with members and orders for screen tests, and reads one field of a dataset
 * back as text. Members get fixed flags, level and balances. An order copies the member's code,
 * name and phone from t_client, so addMember must run first for that code.
 */
#include "ShopRows.h"
#include "Dataset.h"
#include "SqlQuote.h"

namespace Fixture {

void addMember(TempDb &db, const QString &code, const QString &name, const QString &phone, const QString &extra)
{
    db.exec(QStringLiteral("insert into t_client(F_code,F_name,F_type,F_phone,F_beginDate,F_flag,F_HYjibie,"
                           "F_HYzhekou,F_HYjifen,F_XFprice,F_XFnum,F_YEprice,F_memo1) values('%1','%2','普通会员','%3',"
                           "'2023-03-08',0,'金卡',9.5,120,1234.5,7,300,'')")
                .arg(QuoteSql(code), QuoteSql(name), QuoteSql(phone)));
    // extra is a ready SET list applied after the insert, for fields the fixed insert leaves
    // alone.
    if (!extra.isEmpty())
        db.exec(QStringLiteral("update t_client set %1 where F_code = '%2'").arg(extra, code));
}

void addOrder(TempDb &db, const QString &code, const QString &member, const QString &lines, bool paid, bool closed,
              bool cancelled, const QString &beginDate)
{
    // Totals follow from the line count at 24 a line: lines "oot" give F_YSprice 72, F_YWnum 3,
    // and F_SSprice 72 when paid or 0 when not. No row is inserted when no member has that code.
    db.exec(
        QStringLiteral("insert into XYbillM(F_code,F_beginDate,F_endDate,F_KHcode,F_KHname,F_KHphone,F_YSprice,"
                       "F_YWnum,F_SSprice,F_YHprice,F_IFzf,F_IFqz,F_useFlag,F_IFcx,F_IFpf,F_flag) "
                       "select '%1','%2','2024-01-08',F_code,F_name,F_phone,%3,%4,%5,0,'%6',%7,%8,'无重洗','无赔付',1 "
                       "from t_client where F_code = '%9'")
            .arg(code, beginDate)
            .arg(24.0 * lines.size())
            .arg(lines.size())
            .arg(paid ? 24.0 * lines.size() : 0.0)
            .arg(paid ? QStringLiteral("已付款") : QStringLiteral("未付款"))
            .arg(closed ? 1 : 0)
            .arg(cancelled ? 1 : 0)
            .arg(member));
    // Line codes come from the order code's last three characters: XY20240105001 gives 001-1,
    // 001-2 and so on. 't' sets F_IFqz to 1.
    for (int i = 0; i < lines.size(); ++i)
        db.exec(QStringLiteral("insert into XYbillD(F_code,F_YWcode,F_YWname,F_price,F_rate,F_amount,F_totalprice,"
                               "F_IFqz,F_IFpf,F_IFcx) values('%1','%2','衬衫',30,0.8,1,24,%3,'无赔付','无重洗')")
                    .arg(code, code.right(3) + QLatin1Char('-') + QString::number(i + 1))
                    .arg(lines[i] == QLatin1Char('t') ? 1 : 0));
}

} // namespace Fixture

QStringList column(const Dataset *q, const QString &field)
{
    QStringList l;
    const int c = q->fieldIndex(field);
    // An inactive dataset yields an empty list.
    for (int r = 0; q->active() && r < q->recordCount(); ++r)
        l << q->textAt(r, c);
    return l;
}
