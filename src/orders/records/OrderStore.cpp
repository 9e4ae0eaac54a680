/*
 * Holds the receipt side of OrderStore and the payment rules its windows share. Pure helpers turn
 * a points rate into points, sum an order's lines, and check and split a payment state without
 * touching the database. Receive checks a new order, then in one write transaction claims its
 * number, stamps and stores its lines, inserts the header, and either books the payment on the
 * member or confirms the member exists. OpenScratch, MarkChosen and CatalogueSql share this
 * connection's temporary tables, so that a catalogue pick hides the items already chosen.
 */
#include "OrderStore.h"
#include "Clock.h"
#include "DataDm.h"
#include "Dataset.h"
#include "DateText.h"
#include "DocumentCodes.h"
#include "FormatFloat.h"
#include "MemberStore.h"
#include "PubUnit.h"
#include "RowCheck.h"
#include "SqlQuote.h"
#include <cmath>

// std::lround rounds halves away from zero: 2.5 gives 3, -2.5 gives -3.
int OrderStore::WholeNumber(double v) { return int(std::lround(v)); }

std::optional<int> OrderStore::PointsFor(double amountDue, const QString &rateText)
{
    const QString t = rateText.trimmed();
    // An empty rate, like a non-numeric one below, gives no value rather than zero points.
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    double rate = t.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    // A zero rate counts one point per unit instead of dividing by zero.
    if (rate == 0)
        rate = 1;
    // For example, 157.5 due at rate 10 gives 15.75, rounded to 16 points.
    return WholeNumber(amountDue / rate);
}

OrderStore::Totals OrderStore::TotalsOf(const Dataset &lines)
{
    Totals t;
    // An inactive dataset returns the Totals as default-constructed.
    if (!lines.active())
        return t;
    const int a = lines.fieldIndex(QStringLiteral("F_amount"));
    const int p = lines.fieldIndex(QStringLiteral("F_totalprice"));
    for (int r = 0; r < lines.recordCount(); ++r) {
        // F_amount quantities add up as doubles; two lines of 2 and 1 give 3 garments.
        t.garments += lines.valueAt(r, a).toDouble();
        t.amountDue += Money::fromVariant(lines.valueAt(r, p));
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
    // An empty number is never taken; otherwise any header with that number and a positive F_ID
    // counts.
    return !no.isEmpty() && m_dm.ScalarInt(QStringLiteral("Select F_ID From XYbillM Where F_Code = '") + QuoteSql(no) +
                                           QStringLiteral("' ")) > 0;
}

void OrderStore::OpenPayment(PaymentState &p)
{
    // Only a receipt starts with no discount; a pick-up keeps the discount it brought.
    if (p.mode == PaymentState::Receipt)
        p.discount = Money();
    p.handed = Money();
    // The card is preselected only at receipt, and only when it is offered; a pick-up always
    // starts without card.
    p.card = p.mode == PaymentState::Receipt && CardOffered(p);
}

bool OrderStore::CardOffered(const PaymentState &p)
{
    if (p.walkIn)
        return false;
    // At pick-up a member may always use the card; at receipt only when the balance strictly
    // exceeds the amount due, so a balance of 100 against 100 due offers no card.
    return p.mode == PaymentState::PickUp || p.balance > p.due;
}

OrderStore::PaymentCheck OrderStore::CheckPayment(const PaymentState &p)
{
    // The checks run in this order and the first that fails is reported.
    if (p.due.isNegative())
        return PaymentCheck::NegativeDue;
    if (p.discount.isNegative())
        return PaymentCheck::NegativeDiscount;
    if (p.discount > p.due)
        return PaymentCheck::DiscountOverDue;
    if (p.handed.isNegative())
        return PaymentCheck::NegativeHanded;
    // Only a short payment is refused; handing over more than toPay passes.
    if (p.handed < p.toPay())
        return PaymentCheck::HandedShort;
    if (p.card && !CardOffered(p))
        return PaymentCheck::NoCard;
    return PaymentCheck::Ok;
}

QString OrderStore::PaymentCheckText(PaymentCheck c)
{
    switch (c) {
    case PaymentCheck::Ok: return {};
    case PaymentCheck::NegativeDue: return QStringLiteral("应收金额不能为负数，请查正！");
    case PaymentCheck::NegativeDiscount: return QStringLiteral("优惠金额不能为负数，请查正！");
    case PaymentCheck::DiscountOverDue: return QStringLiteral("优惠金额不能大于应收金额，请查正！");
    case PaymentCheck::NegativeHanded: return QStringLiteral("收款金额不能为负数，请查正！");
    case PaymentCheck::HandedShort: return QStringLiteral("收款金额不等于实收金额，请查正！");
    case PaymentCheck::NoCard: return QStringLiteral("散客不能使用储值卡付款！");
    }
    return {};
}

OrderStore::PaymentParts OrderStore::PartsOf(const PaymentState &p)
{
    PaymentParts parts;
    parts.discount = p.discount;
    // Received is the payable sum, and the whole of it goes to one part, card or cash, never
    // split; the other part keeps its default.
    parts.received = p.toPay();
    (p.card ? parts.card : parts.cash) = p.toPay();
    return parts;
}

namespace {
// A garment line with a negative price, quantity or amount would pay money out.
bool negativeLine(Dataset &lines)
{
    // Every row and all three money fields are checked; a single negative value anywhere rejects
    // the order.
    for (int r = 0; r < lines.recordCount(); ++r)
        for (const char *f : {"F_price", "F_amount", "F_totalprice"})
            if (lines.valueAt(r, lines.fieldIndex(QLatin1String(f))).toDouble() < 0)
                return true;
    return false;
}
} // namespace

OrderStore::ReceiveOutcome OrderStore::Receive(ReceiptOrder &order, Dataset &lines)
{
    // An empty name is refused before anything is posted or locked.
    if (order.name.trimmed().isEmpty())
        return ReceiveOutcome::EmptyName;
    if (lines.state() != Dataset::State::Browse && lines.state() != Dataset::State::Inactive)
        lines.post();
    // Paying later stores no cash, card, discount or received amount, whatever the window held.
    const Money cash = order.payLater ? Money() : order.cash;
    const Money card = order.payLater ? Money() : order.card;
    const Money discount = order.payLater ? Money() : order.discount;
    const Money received = order.payLater ? Money() : cash + card;
    // The discount may equal the amount due but not exceed it.
    if (order.amountDue.isNegative() || discount.isNegative() || cash.isNegative() || card.isNegative() ||
        discount > order.amountDue || negativeLine(lines))
        return ReceiveOutcome::NegativeAmount;
    const MemberRef member{order.memberId, order.memberCode.trimmed()};
    try {
        TransactionGuard tx(m_dm.ADOcnn);
        // Drawn under the write lock: no other counter can store the same number first.
        const QString code = ClaimDocumentCode(m_dm, DocumentSeries::Order, order.orderNo.trimmed());
        // Posted again inside the transaction, so no edit is pending while rows are deleted and
        // stamped.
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
            // Every kept line gets the claimed number and starts untaken, uncompensated and not
            // re-washed.
            lines.setValue(QStringLiteral("F_code"), code);
            lines.setValue(QStringLiteral("F_IFqz"), false);
            lines.setValue(QStringLiteral("F_IFpf"), NoCompensation);
            lines.setValue(QStringLiteral("F_IFcx"), NoRewash);
            lines.post();
        }
        lines.applyUpdates(QStringLiteral("XYbillD"));
        // The order's begin time is taken when it is saved, not when the window opened.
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
                   {QStringLiteral("YSprice"), order.amountDue.toDouble()},
                   {QStringLiteral("YHprice"), discount.toDouble()},
                   {QStringLiteral("XJ"), cash.toDouble()},
                   {QStringLiteral("K"), card.toDouble()},
                   {QStringLiteral("SSprice"), received.toDouble()},
                   {QStringLiteral("YWnum"), order.garments},
                   {QStringLiteral("Jifen"), order.points},
                   {QStringLiteral("IFzf"), order.payLater ? Unpaid : Paid},
                   {QStringLiteral("IFqz"), false},
                   {QStringLiteral("IFpf"), NoCompensation},
                   {QStringLiteral("IFcx"), NoRewash},
                   {QStringLiteral("Memo1"), order.memo.trimmed()},
                   {QStringLiteral("flag"), 1},
                   {QStringLiteral("operName"), CurOperName}});
        // Member figures are added only for a paid order; a pay-later order is counted when its
        // payment is taken at pick-up.
        if (!order.payLater) {
            MemberStore members(m_dm);
            members.AddOrderFigures(member, order.amountDue, order.points, cash, card);
            // Taken here, so a failed save leaves the balance as it was and a retry charges
            // once; the balance is the one this save finds, not the one the window showed.
            if (!card.isZero()) {
                if (MemberStore::IsWalkIn(member.code))
                    throw DbError(PaymentCheckText(PaymentCheck::NoCard), 2);
                members.TakeCardPayment(member, card, false);
            }
        } else {
            // The member the window shows is still there under that number.
            MemberStore(m_dm).RequireMember(member);
        }
        tx.commit();
        // The order is updated only after the commit, so the caller sees the claimed number and
        // the amounts as stored, such as zeros for a pay-later order.
        order.orderNo = code;
        order.cash = cash;
        order.card = card;
        order.discount = discount;
        order.received = received;
    } catch (const DbError &e) {
        // A short card balance is told apart by its message text; every other error is Failed.
        return e.text() == MemberStore::CardShortText ? ReceiveOutcome::CardShort : ReceiveOutcome::Failed;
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
                       "F_xiaci TEXT COLLATE NOCASE, F_yanse TEXT COLLATE NOCASE, F_price CURRENCY DEFAULT 0, "
                       "F_rate DOUBLE DEFAULT 0, F_amount DOUBLE DEFAULT 0, F_totalprice CURRENCY DEFAULT 0, "
                       "F_memo1 TEXT COLLATE NOCASE);"
                       "CREATE TEMP TABLE IF NOT EXISTS tempCode (F_ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "F_code TEXT COLLATE NOCASE);"));
    // Emptied on each call, so every picking session starts with no chosen codes and no draft
    // lines.
    m_dm.Exec(QStringLiteral("delete from tempCode"));
    m_dm.Exec(QStringLiteral("delete from tempBillD"));
}

void OrderStore::MarkChosen(const QString &itemCode)
{
    // A chosen code is left out of later CatalogueSql results until OpenScratch empties the table.
    m_dm.Exec(QStringLiteral("insert into tempCode(F_code) values(:code)"), {{QStringLiteral("code"), itemCode}});
}

QString OrderStore::CatalogueSql(const CatalogueFilter &f)
{
    QString sql = QStringLiteral("select * from t_FWprice where not(F_code in (select F_code from tempCode)) ");
    auto like = [&sql](const char *column, const QString &value) {
        // Code, name and memo match anywhere in the column after trimming, and an empty value adds
        // no condition; a code of "A1" adds "and F_code Like '%A1%' ".
        const QString v = value.trimmed();
        if (!v.isEmpty())
            sql += QStringLiteral("and ") + QLatin1String(column) + QStringLiteral(" Like '%") + QuoteSql(v) +
                   QStringLiteral("%' ");
    };
    like("F_code", f.code);
    like("F_Name", f.name);
    like("F_memo1", f.memo);
    // The type is matched exactly and untrimmed; an empty one adds no condition.
    if (!f.type.isEmpty())
        sql += QStringLiteral("and F_type = '") + QuoteSql(f.type) + QStringLiteral("' ");
    return sql + QStringLiteral("order by f_code ");
}
