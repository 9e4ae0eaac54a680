#include "OrderStore.h"
#include "Clock.h"
#include "DataDm.h"
#include "Dataset.h"
#include "DateText.h"
#include "DocumentCodes.h"
#include "FormatFloat.h"
#include "MemberStore.h"
#include "PubUnit.h"
#include "SqlQuote.h"
#include <cmath>

int OrderStore::WholeNumber(double v) { return int(std::lround(v)); }

std::optional<int> OrderStore::PointsFor(double amountDue, const QString &rateText)
{
    const QString t = rateText.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    double rate = t.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    if (rate == 0)
        rate = 1;
    return WholeNumber(amountDue / rate);
}

OrderStore::Totals OrderStore::TotalsOf(const Dataset &lines)
{
    Totals t;
    if (!lines.active())
        return t;
    const int a = lines.fieldIndex(QStringLiteral("F_amount"));
    const int p = lines.fieldIndex(QStringLiteral("F_totalprice"));
    for (int r = 0; r < lines.recordCount(); ++r) {
        t.garments += lines.valueAt(r, a).toDouble();
        t.amountDue += lines.valueAt(r, p).toDouble();
    }
    return t;
}

QString OrderStore::MemberSql(const QString &code)
{
    return QStringLiteral("select * from t_Client where F_code = '") + QuoteSql(code) + QStringLiteral("'");
}

bool OrderStore::NumberTaken(const QString &orderNo)
{
    const QString no = orderNo.trimmed();
    return !no.isEmpty() && m_dm.ScalarInt(QStringLiteral("Select F_ID From XYbillM Where F_Code = '") + QuoteSql(no) +
                                           QStringLiteral("' ")) > 0;
}

OrderStore::ReceiveOutcome OrderStore::Receive(ReceiptOrder &order, Dataset &lines)
{
    if (order.name.trimmed().isEmpty())
        return ReceiveOutcome::EmptyName;
    const double cash = order.payLater ? 0 : order.cash;
    const double card = order.payLater ? 0 : order.card;
    const double discount = order.payLater ? 0 : order.discount;
    const double received = order.payLater ? 0 : cash + card;
    try {
        TransactionGuard tx(m_dm.ADOcnn);
        // Drawn under the write lock: no other counter can store the same number first.
        const QString code = ClaimDocumentCode(m_dm, DocumentSeries::Order, order.orderNo.trimmed());
        if (lines.state() != Dataset::State::Browse)
            lines.post();
        // A line without item code is no garment.
        for (int r = lines.recordCount() - 1; r >= 0; --r) {
            lines.setRecNo(r);
            if (lines.asString(QStringLiteral("F_YWcode")).trimmed().isEmpty()) {
                lines.deleteRecord();
                continue;
            }
            lines.edit();
            lines.setValue(QStringLiteral("F_code"), code);
            lines.setValue(QStringLiteral("F_IFqz"), false);
            lines.setValue(QStringLiteral("F_IFpf"), NoCompensation);
            lines.setValue(QStringLiteral("F_IFcx"), NoRewash);
            lines.post();
        }
        lines.applyUpdates(QStringLiteral("XYbillD"));
        const QDateTime now = Clock::now();
        m_dm.Exec(QStringLiteral(
                      "Insert into XYbillM(F_code,F_beginDate,F_endDate,F_KHcode, F_KHname,F_KHphone,F_KHjibie,"
                      "F_KHzhekou,F_JFtype,F_empName,F_YSprice, F_YHprice,F_XJ,F_K,F_SSprice,F_YWnum,F_Jifen,F_IFzf,"
                      "F_IFqz,F_IFpf,F_IFcx, F_memo1,F_flag,F_operName) Values(:code,:beginDate,:endDate,:KHcode,"
                      ":KHname,:KHphone,:KHjibie, :KHzhekou,:JFtype,:empName,:YSprice,:YHprice,:XJ,:K,:SSprice,"
                      ":YWnum,:Jifen, :IFzf,:IFqz,:IFpf,:IFcx,:Memo1,:flag,:operName)"),
                  {{QStringLiteral("code"), code},
                   {QStringLiteral("beginDate"), DateTimeText(QDateTime(now.date(), now.time()))},
                   {QStringLiteral("endDate"), DateText(order.endDate)},
                   {QStringLiteral("KHcode"), order.memberCode.trimmed()},
                   {QStringLiteral("KHname"), order.name.trimmed()},
                   {QStringLiteral("KHphone"), order.phone.trimmed()},
                   {QStringLiteral("KHjibie"), order.level.trimmed()},
                   {QStringLiteral("KHzhekou"), FloatToText(order.discountFigure)},
                   {QStringLiteral("JFtype"), order.pointsRate.trimmed()},
                   {QStringLiteral("empName"), order.empName.trimmed()},
                   {QStringLiteral("YSprice"), order.amountDue},
                   {QStringLiteral("YHprice"), discount},
                   {QStringLiteral("XJ"), cash},
                   {QStringLiteral("K"), card},
                   {QStringLiteral("SSprice"), received},
                   {QStringLiteral("YWnum"), order.garments},
                   {QStringLiteral("Jifen"), order.points},
                   {QStringLiteral("IFzf"), order.payLater ? Unpaid : Paid},
                   {QStringLiteral("IFqz"), false},
                   {QStringLiteral("IFpf"), NoCompensation},
                   {QStringLiteral("IFcx"), NoRewash},
                   {QStringLiteral("Memo1"), order.memo.trimmed()},
                   {QStringLiteral("flag"), 1},
                   {QStringLiteral("operName"), CurOperName}});
        if (!order.payLater) {
            MemberStore members(m_dm);
            members.AddOrderFigures(order.memberCode.trimmed(), order.amountDue, order.points, cash, card);
            // Taken here, so a failed save leaves the balance as it was and a retry charges once.
            if (card != 0)
                members.TakeCardPayment(order.memberCode.trimmed(), card);
        }
        tx.commit();
        order.orderNo = code;
        order.cash = cash;
        order.card = card;
        order.discount = discount;
        order.received = received;
    } catch (const DbError &) {
        return ReceiveOutcome::Failed;
    }
    return ReceiveOutcome::Saved;
}

void OrderStore::OpenScratch()
{
    // Temporary tables shadow the shared ones of the same name on this connection only.
    m_dm.ADOcnn.execScript(
        QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS tempBillD (F_ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "F_YWcode TEXT COLLATE NOCASE, F_YWname TEXT COLLATE NOCASE, F_YWguahao TEXT COLLATE NOCASE, "
                       "F_FWtype TEXT COLLATE NOCASE, F_pinPai TEXT COLLATE NOCASE, F_fujian TEXT COLLATE NOCASE, "
                       "F_xiaci TEXT COLLATE NOCASE, F_yanse TEXT COLLATE NOCASE, F_price DOUBLE DEFAULT 0, "
                       "F_rate DOUBLE DEFAULT 0, F_amount DOUBLE DEFAULT 0, F_totalprice DOUBLE DEFAULT 0, "
                       "F_memo1 TEXT COLLATE NOCASE);"
                       "CREATE TEMP TABLE IF NOT EXISTS tempCode (F_ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "F_code TEXT COLLATE NOCASE);"));
    m_dm.Exec(QStringLiteral("delete from tempCode"));
    m_dm.Exec(QStringLiteral("delete from tempBillD"));
}

void OrderStore::MarkChosen(const QString &itemCode)
{
    m_dm.Exec(QStringLiteral("insert into tempCode(F_code) values(:code)"), {{QStringLiteral("code"), itemCode}});
}

QString OrderStore::CatalogueSql(const CatalogueFilter &f)
{
    QString sql = QStringLiteral("select * from t_FWprice where not(F_code in (select F_code from tempCode)) ");
    auto like = [&sql](const char *column, const QString &value) {
        const QString v = value.trimmed();
        if (!v.isEmpty())
            sql += QStringLiteral("and ") + QLatin1String(column) + QStringLiteral(" Like '%") + QuoteSql(v) +
                   QStringLiteral("%' ");
    };
    like("F_code", f.code);
    like("F_Name", f.name);
    like("F_memo1", f.memo);
    if (!f.type.isEmpty())
        sql += QStringLiteral("and F_type = '") + QuoteSql(f.type) + QStringLiteral("' ");
    return sql + QStringLiteral("order by f_code ");
}
