// The pick-up save of OrderStore.
#include "DataDm.h"
#include "Dataset.h"
#include "DateText.h"
#include "MemberStore.h"
#include "OrderStore.h"

bool OrderStore::PaymentDue(bool paid, TickState ticks, bool settleAtEnd)
{
    if (paid)
        return false;
    return ticks == TickState::All || (ticks == TickState::Some && !settleAtEnd);
}

OrderStore::PickUpOutcome OrderStore::PickUp(const PickUpOrder &order, Dataset &lines)
{
    if (lines.state() != Dataset::State::Browse && lines.state() != Dataset::State::Inactive)
        lines.post();
    const TickState ticks = TickStateOf(lines);
    if (ticks == TickState::None)
        return PickUpOutcome::NothingTicked;
    // A paid order has nothing to defer.
    const bool settleAtEnd = order.settleAtEnd && !order.paid;
    const bool takesPayment = PaymentDue(order.paid, ticks, settleAtEnd);
    const bool closes = ticks == TickState::All;
    const QString memberCode = order.memberCode.trimmed();
    try {
        TransactionGuard tx(m_dm.ADOcnn);
        // Another counter may have closed, cancelled or settled the order since it was read:
        // then this pick-up would take garments or money twice.
        if (m_dm.ScalarInt(QStringLiteral("select count(*) from XYbillM where F_ID = :ID and F_IFqz = false and "
                                          "F_useFlag = false and F_IFzf = :IFzf"),
                           {{QStringLiteral("ID"), order.id}, {QStringLiteral("IFzf"), order.paid ? Paid : Unpaid}}) !=
            1)
            throw DbError(QStringLiteral("交易单已被修改：") + QString::number(order.id));
        lines.applyUpdates(QStringLiteral("XYbillD"));
        m_dm.Exec(QStringLiteral("Update XYbillM set F_endDate = :endDate,F_BFzfFlag = :BFzfFlag, F_memo2 = :memo2,"
                                 "F_YHprice = :YHprice,F_XJ = :XJ,F_K = :K,F_SSprice = :SSprice, F_empName = :empName,"
                                 "F_IFzf = :IFzf,F_IFqz = :IFqz Where F_ID = :ID "),
                  {{QStringLiteral("endDate"), DateText(order.endDate)},
                   {QStringLiteral("BFzfFlag"), settleAtEnd},
                   {QStringLiteral("memo2"), order.memo.trimmed()},
                   {QStringLiteral("YHprice"), order.discount},
                   {QStringLiteral("XJ"), order.cash},
                   {QStringLiteral("K"), order.card},
                   {QStringLiteral("SSprice"), order.received},
                   {QStringLiteral("empName"), order.empName},
                   {QStringLiteral("IFzf"), !closes && settleAtEnd ? Unpaid : Paid},
                   {QStringLiteral("IFqz"), closes},
                   {QStringLiteral("ID"), order.id}});
        // Counted once: when the order is paid, here or at receipt, never again.
        if (takesPayment) {
            MemberStore members(m_dm);
            members.AddOrderFigures(memberCode, order.amountDue, order.points, order.cash, order.card);
            if (order.card != 0)
                members.TakeCardPayment(memberCode, order.card);
        }
        tx.commit();
    } catch (const DbError &) {
        return PickUpOutcome::Failed;
    }
    return PickUpOutcome::Saved;
}
