// The pick-up save of OrderStore.
#include "DataDm.h"
#include "Dataset.h"
#include "DateText.h"
#include "MemberStore.h"
#include "OrderStore.h"
#include "RowCheck.h"
#include <QHash>

// Whether this pick-up collects the money: never for an order already paid, always when every
// remaining garment is ticked, and for some ticked only when payment is not deferred to the last
// pick-up. An unpaid order with two of three garments ticked and settleAtEnd false pays now.
bool OrderStore::PaymentDue(bool paid, TickState ticks, bool settleAtEnd)
{
    if (paid)
        return false;
    return ticks == TickState::All || (ticks == TickState::Some && !settleAtEnd);
}

OrderStore::PickUpOutcome OrderStore::PickUp(const PickUpOrder &order, Dataset &lines)
{
    // Posts a pending tick edit so the tick state below sees the clerk's last click.
    if (lines.state() != Dataset::State::Browse && lines.state() != Dataset::State::Inactive)
        lines.post();
    const TickState ticks = TickStateOf(lines);
    if (ticks == TickState::None)
        return PickUpOutcome::NothingTicked;
    // A paid order has nothing to defer.
    const bool settleAtEnd = order.settleAtEnd && !order.paid;
    const bool takesPayment = PaymentDue(order.paid, ticks, settleAtEnd);
    // Ticking every remaining garment closes the order.
    const bool closes = ticks == TickState::All;
    const QString memberCode = order.memberCode.trimmed();
    // Amounts are checked only when money is taken; a pick-up that pays nothing ignores them.
    if (takesPayment && (order.discount.isNegative() || order.cash.isNegative() || order.card.isNegative() ||
                         order.discount > order.amountDue))
        return PickUpOutcome::Failed;
    try {
        TransactionGuard tx(m_dm.ADOcnn);
        // Another counter may have closed, cancelled, settled or renumbered the order since
        // it was read, or handed some of its garments back: then this pick-up would take
        // garments or money twice. The header is held until the save ends.
        const QVariantMap h = LockRow(m_dm, QStringLiteral("XYbillM"), order.id,
                                      {QStringLiteral("F_code"), QStringLiteral("F_KHcode"), QStringLiteral("F_IFqz"),
                                       QStringLiteral("F_useFlag"), QStringLiteral("F_IFzf")});
        // Any difference from what the window read, such as the paid flag or member code, is
        // raised as a DbError, which the catch below turns into Failed like any database error.
        if (h.isEmpty() || h.value(QStringLiteral("F_IFqz")).toBool() ||
            h.value(QStringLiteral("F_useFlag")).toBool() ||
            h.value(QStringLiteral("F_IFzf")).toString().trimmed() != (order.paid ? Paid : Unpaid) ||
            h.value(QStringLiteral("F_KHcode")).toString().trimmed() != memberCode)
            throw DbError(ChangedByOtherText, 2);
        // Uses the stored order number, not the one the window holds.
        RequireLinesInShop(m_dm, h.value(QStringLiteral("F_code")).toString().trimmed(), lines);
        // The lines with their ticks go to XYbillD before the header; a stored tick marks a
        // garment as taken.
        lines.applyUpdates(QStringLiteral("XYbillD"));
        // F_IFzf stays unpaid only when payment is deferred and garments remain: an unpaid order
        // with some ticked and settleAtEnd stays unpaid, while the same order with all ticked is
        // marked paid, since takesPayment is true then.
        m_dm.Exec(QStringLiteral("Update XYbillM set F_endDate = :endDate,F_BFzfFlag = :BFzfFlag, F_memo2 = :memo2,"
                                 "F_YHprice = :YHprice,F_XJ = :XJ,F_K = :K,F_SSprice = :SSprice, F_empName = :empName,"
                                 "F_IFzf = :IFzf,F_IFqz = :IFqz Where F_ID = :ID "),
                  {{QStringLiteral("endDate"), DateText(order.endDate)},
                   {QStringLiteral("BFzfFlag"), settleAtEnd},
                   {QStringLiteral("memo2"), order.memo.trimmed()},
                   {QStringLiteral("YHprice"), order.discount.toDouble()},
                   {QStringLiteral("XJ"), order.cash.toDouble()},
                   {QStringLiteral("K"), order.card.toDouble()},
                   {QStringLiteral("SSprice"), order.received.toDouble()},
                   {QStringLiteral("empName"), order.empName},
                   {QStringLiteral("IFzf"), !closes && settleAtEnd ? Unpaid : Paid},
                   {QStringLiteral("IFqz"), closes},
                   {QStringLiteral("ID"), order.id}});
        // Counted once: when the order is paid, here or at receipt, never again.
        if (takesPayment) {
            MemberStore members(m_dm);
            // A known member id is used as it is; otherwise the member is looked up by code.
            const MemberRef member =
                order.memberId > 0 ? MemberRef{order.memberId, memberCode} : members.RefOf(memberCode);
            members.AddOrderFigures(member, order.amountDue, order.points, order.cash, order.card);
            if (!order.card.isZero()) {
                // A walk-in paying by card aborts the whole save, header and lines included.
                if (MemberStore::IsWalkIn(memberCode))
                    throw DbError(PaymentCheckText(PaymentCheck::NoCard), 2);
                members.TakeCardPayment(member, order.card, true);
            }
        }
        tx.commit();
    } catch (const DbError &) {
        return PickUpOutcome::Failed;
    }
    return PickUpOutcome::Saved;
}

void OrderStore::RequireLinesInShop(TdmData &dm, const QString &orderNo, const Dataset &lines)
{
    // The window listed the order's garments still in the shop; each must still be there as
    // listed (not taken, compensated or re-washed by another counter), and no other left.
    const ResultSet rs = dm.ADOcnn.select(
        QStringLiteral("select F_ID,F_IFcx,F_IFpf from XYbillD where F_code = :code and F_IFqz = false"),
        {{QStringLiteral("code"), orderNo}});
    // A different count means a line was added, taken or removed since the window listed them.
    if (int(rs.rows.size()) != lines.recordCount())
        throw DbError(ChangedByOtherText, 2);
    QHash<qint64, std::pair<QString, QString>> stored;
    for (const Row &r : rs.rows)
        stored.insert(r.value(0).toLongLong(), {r.value(1).toString().trimmed(), r.value(2).toString().trimmed()});
    const int id = lines.fieldIndex(QStringLiteral("F_ID")), cx = lines.fieldIndex(QStringLiteral("F_IFcx")),
              pf = lines.fieldIndex(QStringLiteral("F_IFpf"));
    for (int r = 0; r < lines.recordCount(); ++r) {
        // A window row whose id is not among the stored in-shop lines, or whose marks differ,
        // fails the save.
        const auto it = stored.constFind(lines.valueAt(r, id).toLongLong());
        if (it == stored.constEnd() || it->first != lines.valueAt(r, cx).toString().trimmed() ||
            it->second != lines.valueAt(r, pf).toString().trimmed())
            throw DbError(ChangedByOtherText, 2);
    }
}
