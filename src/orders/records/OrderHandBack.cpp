/*
 * Saves the ways an order's garments, or the order itself, are handed back at the counter:
 * re-wash, compensation and cancellation. Each save runs in one write transaction that first locks
 * and reads the order header and refuses a missing, cancelled or closed order. The two line-based
 * saves also check that the lines the window listed still match the store before they write.
 * LineMarks records each value these two saves put into the lines dataset, so a database error
 * restores the window's rows as they were.
 */
#include "Connection.h"
#include "DataDm.h"
#include "Dataset.h"
#include "DateText.h"
#include "DocumentCodes.h"
#include "FormatFloat.h"
#include "MemberStore.h"
#include "OrderStore.h"
#include "RowCheck.h"
#include "TickState.h"
#include <vector>

namespace {
// Marks lines and remembers what they held, so a failed save puts every value back.
class LineMarks {
public:
    // The cursor row at construction is where undo leaves the dataset.
    explicit LineMarks(Dataset &lines) : m_lines(lines), m_cursor(lines.recNo()) {}
    void set(int row, const QString &field, const QVariant &value)
    {
        m_lines.setRecNo(row);
        // The value is recorded before it is overwritten; a field marked twice gets two records.
        m_old.push_back({row, field, m_lines.value(field)});
        m_lines.setValue(field, value);
        m_lines.post();
    }
    void undo()
    {
        // Newest first, so a field marked twice ends with the value it held before its first mark;
        // a tick set true and then false returns to its original state.
        for (auto it = m_old.rbegin(); it != m_old.rend(); ++it) {
            m_lines.setRecNo(it->row);
            m_lines.setValue(it->field, it->value);
            m_lines.post();
        }
        m_old.clear();
        m_lines.setRecNo(m_cursor);
    }

private:
    struct Old {
        int row;
        QString field;
        QVariant value;
    };
    Dataset &m_lines;
    int m_cursor;
    std::vector<Old> m_old;
};

const QString Tick = QStringLiteral("F_IFqz");

// Reads the tick by index without moving the cursor; rows come back in ascending order.
std::vector<int> tickedRows(const Dataset &lines)
{
    std::vector<int> rows;
    const int c = lines.fieldIndex(Tick);
    for (int r = 0; r < lines.recordCount(); ++r)
        if (lines.valueAt(r, c).toBool())
            rows.push_back(r);
    return rows;
}

void finishEdit(Dataset &lines)
{
    // A tick the clerk has just clicked may still sit in an unposted edit; posting it first lets
    // TickStateOf and tickedRows see it.
    if (lines.state() == Dataset::State::Edit || lines.state() == Dataset::State::Insert)
        lines.post();
}

// The header as it is stored now, read inside the save's write transaction and held until
// the save ends, so two saves on one order run one after the other.
struct Header {
    bool found = false;
    bool closed = false, cancelled = false;
    QString code, member, paid;
    Money due, cash, card;
    int points = 0;
};

Header readHeader(TdmData &dm, int orderId)
{
    // An empty map from LockRow leaves found false, which refusal turns into Failed.
    const QVariantMap q = LockRow(dm, QStringLiteral("XYbillM"), orderId,
                                  {QStringLiteral("F_code"), QStringLiteral("F_KHcode"), QStringLiteral("F_IFzf"),
                                   QStringLiteral("F_IFqz"), QStringLiteral("F_useFlag"), QStringLiteral("F_YSprice"),
                                   QStringLiteral("F_Jifen"), QStringLiteral("F_XJ"), QStringLiteral("F_K")});
    Header h;
    if (q.isEmpty())
        return h;
    auto v = [&q](const char *f) { return q.value(QLatin1String(f)); };
    h.found = true;
    h.closed = v("F_IFqz").toBool();
    h.cancelled = v("F_useFlag").toBool();
    h.code = v("F_code").toString().trimmed();
    h.member = v("F_KHcode").toString().trimmed();
    h.paid = v("F_IFzf").toString().trimmed();
    h.due = Money::fromVariant(v("F_YSprice"));
    h.cash = Money::fromVariant(v("F_XJ"));
    h.card = Money::fromVariant(v("F_K"));
    h.points = v("F_Jifen").toInt();
    return h;
}

// Why an order may not be changed any more, or Saved when it may.
OrderStore::HandBackOutcome refusal(const Header &h)
{
    // Cancelled is tested before closed, so an order that is both reports Cancelled.
    if (!h.found)
        return OrderStore::HandBackOutcome::Failed;
    if (h.cancelled)
        return OrderStore::HandBackOutcome::Cancelled;
    if (h.closed)
        return OrderStore::HandBackOutcome::Closed;
    return OrderStore::HandBackOutcome::Saved;
}
} // namespace

OrderStore::HandBackOutcome OrderStore::Rewash(int orderId, Dataset &lines, const QDate &endDate, const QString &reason)
{
    finishEdit(lines);
    if (TickStateOf(lines) == TickState::None)
        return HandBackOutcome::NoTick;
    LineMarks marks(lines);
    try {
        TransactionGuard tx(m_dm.ADOcnn);
        const Header h = readHeader(m_dm, orderId);
        const HandBackOutcome refused = refusal(h);
        // A refusal returns from inside the try before any mark is set, so the dataset needs no
        // undo.
        if (refused != HandBackOutcome::Saved)
            return refused;
        // Must run before the marks: it compares the dataset's F_IFcx and F_IFpf with the stored
        // ones, which the marks are about to change.
        RequireLinesInShop(m_dm, h.code, lines);
        // The ticked lines stay in the shop.
        for (int r : tickedRows(lines)) {
            marks.set(r, QStringLiteral("F_IFcx"), Rewashed);
            // Clearing the tick keeps the stored F_IFqz false, which is what RequireLinesInShop
            // counts as still in the shop.
            marks.set(r, Tick, false);
        }
        // The marked rows are written inside the transaction, ahead of the header update, so both
        // commit together.
        lines.applyUpdates(QStringLiteral("XYbillD"));
        m_dm.Exec(QStringLiteral("Update XYbillM set F_endDate = :endDate,F_memo3 = :memo3, F_IFcx = '有重洗' "
                                 "Where F_ID = :ID "),
                  {{QStringLiteral("endDate"), DateText(endDate)},
                   {QStringLiteral("memo3"), reason.trimmed()},
                   {QStringLiteral("ID"), orderId}});
        tx.commit();
    } catch (const DbError &) {
        // Any database error, including a changed-lines refusal thrown by RequireLinesInShop, puts
        // back every value the marks changed.
        marks.undo();
        return HandBackOutcome::Failed;
    }
    return HandBackOutcome::Saved;
}

OrderStore::HandBackOutcome OrderStore::Compensate(int orderId, Dataset &lines, CompensationEntry &entry)
{
    finishEdit(lines);
    const TickState ticks = TickStateOf(lines);
    if (ticks == TickState::None)
        return HandBackOutcome::NoTick;
    LineMarks marks(lines);
    try {
        TransactionGuard tx(m_dm.ADOcnn);
        const Header h = readHeader(m_dm, orderId);
        const HandBackOutcome refused = refusal(h);
        if (refused != HandBackOutcome::Saved)
            return refused;
        RequireLinesInShop(m_dm, h.code, lines);
        // Claimed under the write lock, as the order number is at receipt; entry.code takes the
        // claimed number only after the commit.
        const QString code = ClaimDocumentCode(m_dm, DocumentSeries::Compensation, entry.code.trimmed());
        // Compensated garments have left the shop; the tick already says so.
        for (int r : tickedRows(lines)) {
            lines.setRecNo(r);
            // The memo is read before its mark, so the remark is appended to what the line already
            // held.
            const QString memo = lines.asString(QStringLiteral("F_memo1"));
            marks.set(r, QStringLiteral("F_IFpf"), Compensated);
            marks.set(r, QStringLiteral("F_memo1"), memo + CompensatedRemark);
        }
        lines.applyUpdates(QStringLiteral("XYbillD"));
        // One compensation record per save, holding the whole amount for all ticked lines
        // together.
        m_dm.Exec(QStringLiteral("insert into t_TPrec(F_Mcode,F_TPcode,F_TPprice,F_TPdate,F_TPemp, F_memo1) "
                                 "Values(:Mcode,:TPcode,:TPprice,:TPdate,:TPemp,:memo1)"),
                  {{QStringLiteral("Mcode"), h.code},
                   {QStringLiteral("TPcode"), code},
                   {QStringLiteral("TPprice"), entry.amount.toDouble()},
                   {QStringLiteral("TPdate"), DateText(entry.date)},
                   {QStringLiteral("TPemp"), entry.employee.trimmed()},
                   {QStringLiteral("memo1"), entry.memo.trimmed()}});
        // Every line still in the shop compensated: the order is closed.
        m_dm.Exec(ticks == TickState::All
                      ? QStringLiteral("update XYbillM set F_IFpf = '有赔付',F_IFqz = true where F_ID = :ID ")
                      : QStringLiteral("update XYbillM set F_IFpf = '有赔付' where F_ID = :ID "),
                  {{QStringLiteral("ID"), orderId}});
        tx.commit();
        // Set after the commit only, so a failed save leaves the clerk's entry as typed.
        entry.code = code;
    } catch (const DbError &) {
        marks.undo();
        return HandBackOutcome::Failed;
    }
    return HandBackOutcome::Saved;
}

OrderStore::HandBackOutcome OrderStore::Cancel(int orderId, const CancelEntry &entry, CancelResult &result)
{
    try {
        TransactionGuard tx(m_dm.ADOcnn);
        const Header h = readHeader(m_dm, orderId);
        const HandBackOutcome refused = refusal(h);
        if (refused != HandBackOutcome::Saved)
            return refused;
        CancelResult r;
        r.orderNo = h.code;
        // Only a paid order was added to the member's figures; it comes off as it went on.
        r.counted = h.paid == Paid;
        if (r.counted) {
            MemberStore members(m_dm);
            const MemberRef member = members.RefOf(h.member);
            members.TakeOrderFigures(member, h.due, h.points);
            r.points = h.points;
            r.toCard = !h.card.isZero();
            // When any card amount was paid, the refund named is the card part, which goes back to
            // the balance; otherwise it is the cash part, which is only reported.
            r.refund = r.toCard ? h.card : h.cash;
            if (r.toCard)
                members.ReturnCardPayment(member, h.card);
        }
        m_dm.Exec(QStringLiteral("Update XYbillM set F_CXdate = :CXdate,F_CXemp = :CXemp, F_CXmem = :CXmem,"
                                 "F_useFlag = true Where F_ID = :ID "),
                  {{QStringLiteral("CXdate"), DateText(entry.date)},
                   {QStringLiteral("CXemp"), entry.employee.trimmed()},
                   {QStringLiteral("CXmem"), entry.reason.trimmed()},
                   {QStringLiteral("ID"), orderId}});
        tx.commit();
        // result is written only after the commit; a refused or failed cancel leaves it untouched.
        result = r;
    } catch (const DbError &) {
        return HandBackOutcome::Failed;
    }
    return HandBackOutcome::Saved;
}

QString OrderStore::CancelMessage(const CancelResult &r)
{
    return QStringLiteral("撤消交易单 ") + r.orderNo + QStringLiteral(" 成功！\n") +
           (r.toCard ? QStringLiteral("返还储值卡金额") : QStringLiteral("返还现金")) + r.refund.toText() +
           QStringLiteral("!\n减少积分") + QString::number(r.points) + QStringLiteral("!");
}
