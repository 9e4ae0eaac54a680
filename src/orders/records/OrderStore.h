#pragma once
#include "Money.h"
#include "TickState.h"
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

class Dataset;
class TdmData;

// An order as the receiving window saves it. The payment part is what the payment window
// recorded; the card part is taken off the balance by the save, not before.
struct ReceiptOrder {
    QString orderNo;     // the number shown; after a save the number stored
    qint64 memberId = 0; // the member row the window shows (its F_ID)
    QString memberCode, name, phone, level;
    double discountFigure = 0;
    QString pointsRate;
    QString empName, memo;
    QDate endDate;
    Money amountDue, discount, cash, card, received;
    int garments = 0, points = 0;
    bool payLater = false;
};

// The payment window's figures. The store decides them; the window only shows them.
struct PaymentState {
    enum Mode { Receipt = 0, PickUp = 1 };
    Mode mode = Receipt;
    Money due;      // amount due
    Money discount; // granted (pick-up: the order's stored discount to start with)
    Money handed;   // handed over by the customer
    bool card = false;
    // Read when the window opens.
    bool walkIn = false; // the walk-in customer has no card
    Money balance;       // the member's card balance (receipt)

    Money toPay() const { return due - discount; }
    Money change() const { return handed - toPay(); }
};

// Conditions of the garment picker's catalogue.
struct CatalogueFilter {
    QString code, name, memo;
    QString type; // empty for "全部"
};

// The orders: their rules, the receiving save and the picker's scratch lists. Reads and the
// statements inside a save throw DbError; the saves return an outcome and roll back on failure.
class OrderStore {
public:
    explicit OrderStore(TdmData &dm) : m_dm(dm) {}

    static inline const QString Paid = QStringLiteral("已付款");
    static inline const QString Unpaid = QStringLiteral("未付款");
    static inline const QString NoRewash = QStringLiteral("无重洗");
    static inline const QString NoCompensation = QStringLiteral("无赔付");

    // A line's amount: price × quantity × rate, to the currency's four decimals.
    static Money LineAmount(Money price, double rate, double quantity) { return price.times(quantity * rate); }
    static double LineAmount(double price, double rate, double quantity)
    {
        return LineAmount(Money::fromDouble(price), rate, quantity).toDouble();
    }

    // The payment window. Opening: which method is offered and chosen. The card is never
    // offered to the walk-in customer; at receipt only when the balance covers more than the
    // order costs; at pick-up whatever the balance (it may go below zero there).
    static void OpenPayment(PaymentState &p);
    static bool CardOffered(const PaymentState &p);
    enum class PaymentCheck { Ok, NegativeDue, NegativeDiscount, DiscountOverDue, NegativeHanded, HandedShort, NoCard };
    // Confirming: the refusals in the order the clerk meets them.
    static PaymentCheck CheckPayment(const PaymentState &p);
    static QString PaymentCheckText(PaymentCheck c);
    // The parts a confirmed payment records: wholly cash or wholly card.
    struct PaymentParts {
        Money discount, cash, card, received;
    };
    static PaymentParts PartsOf(const PaymentState &p);
    // Garment counts and points are whole numbers, halves away from zero.
    static int WholeNumber(double v);
    // Points earned by an amount at a points rate (the amount that earns one point; 0 counts
    // as 1). Nothing when the rate text is empty or no number.
    static std::optional<int> PointsFor(double amountDue, const QString &rateText);

    struct Totals {
        double garments = 0;
        Money amountDue;
    };
    // Sum of F_amount and F_totalprice over the visible lines.
    static Totals TotalsOf(const Dataset &lines);

    static QString PointsRatesSql()
    {
        return QStringLiteral("select F_rate from t_code where F_type = 'xiaofeijifen' order by F_ID ");
    }
    static QString EmployeesSql() { return QStringLiteral("select F_name from t_code where f_type = 'empname' "); }
    static QString MemberSql(const QString &code);

    // True when a header already carries this number.
    bool NumberTaken(const QString &orderNo);

    enum class ReceiveOutcome { Saved, EmptyName, NegativeAmount, CardShort, Failed };
    // The receiving save, in one transaction: the number claimed (order.orderNo tells the one
    // stored), the lines stamped and written (a line without item code is dropped), the header
    // inserted, and for an order paid now the member's figures and the card payment. On
    // failure nothing is written and the lines stay pending for another try. A negative
    // price, quantity or amount is refused before anything is written; a card payment
    // larger than the balance the save finds is refused with CardShort.
    ReceiveOutcome Receive(ReceiptOrder &order, Dataset &lines);
    static inline const QString NegativeAmountText = QStringLiteral("衣物的单价、数量和金额不能为负数，请查正！");

    // Pick-up. The payment window is due when an unpaid order is settled now: every listed
    // line taken, or some taken without deferring the payment to the last pick-up.
    static bool PaymentDue(bool paid, TickState ticks, bool settleAtEnd);
    struct PickUpOrder {
        qint64 id = 0;       // the header's F_ID
        qint64 memberId = 0; // the member row as the window read it (0: found by memberCode)
        QString memberCode;
        bool paid = false;        // the payment state as loaded
        bool settleAtEnd = false; // take some garments now, pay at the last pick-up
        QDate endDate;
        QString memo, empName;
        // As loaded, or the payment taken now.
        Money amountDue, discount, cash, card, received;
        int points = 0;
    };
    enum class PickUpOutcome { Saved, NothingTicked, Failed };
    // The pick-up save, in one transaction: the ticked lines marked taken, the header's date,
    // payment and state by the tick state, and when this pick-up takes the payment, the
    // member's figures and the card part. The header must still be as loaded (not closed,
    // cancelled, paid or renumbered meanwhile, every listed line still in the shop as read).
    // On failure nothing is written and the ticks stay pending.
    PickUpOutcome PickUp(const PickUpOrder &order, Dataset &lines);

    // The picker's scratch lists. They are the program's own (temporary tables on its
    // connection), so two counters picking at once never see each other's lines.
    void OpenScratch();
    void MarkChosen(const QString &itemCode);
    static QString ChosenLinesSql() { return QStringLiteral("select * from tempBillD "); }
    static QString CatalogueSql(const CatalogueFilter &f);
    static QString TypesSql()
    {
        return QStringLiteral("select distinct F_type as F_name from t_FWprice where (F_type <> '') group by F_type ");
    }
    // Pick lists of the line dialog.
    static QString ColoursSql()
    {
        return QStringLiteral("select distinct F_name from t_YWcode where (F_name <> '') and F_flag = 4 ");
    }
    static QString BrandsSql()
    {
        return QStringLiteral("select distinct F_name from t_YWcode where (F_name <> '') and F_flag = 2 ");
    }
    static QString HangersSql()
    {
        return QStringLiteral("select distinct F_name from t_code where (F_name <> '') and F_type = 'YWguahao' ");
    }

    // Re-wash, compensation and cancellation of an open order, addressed by its header's F_ID.
    // The lines are the order's lines still in the shop, ticked in F_IFqz. Each save is one
    // transaction; when it fails nothing is written and the lines are exactly as before the
    // attempt, ticks included, so another try starts from the same place.
    static inline const QString Rewashed = QStringLiteral("有重洗");
    static inline const QString Compensated = QStringLiteral("有赔付");
    static inline const QString CompensatedRemark = QStringLiteral("对该衣物已经赔付，已退赔");
    // NoTick: nothing ticked, nothing done. Closed, Cancelled: another counter closed or
    // cancelled the order since the board listed it.
    enum class HandBackOutcome { Saved, NoTick, Closed, Cancelled, Failed };

    // The ticked lines go back for washing and stay in the shop; the order gets the new
    // pick-up date and the reason.
    HandBackOutcome Rewash(int orderId, Dataset &lines, const QDate &endDate, const QString &reason);

    struct CompensationEntry {
        QString code; // the number shown; after a save the number stored
        Money amount;
        QDate date;
        QString employee, memo;
    };
    // The ticked lines leave the shop compensated, one t_TPrec row records the compensation
    // under a number claimed inside the save, and the order is closed when every listed line
    // was ticked.
    HandBackOutcome Compensate(int orderId, Dataset &lines, CompensationEntry &entry);

    struct CancelEntry {
        QDate date;
        QString employee, reason;
    };
    // What a cancellation gave back: for an order counted in the member's figures (paid), its
    // points, and the card part back on the card or else the cash part; nothing for an unpaid one.
    struct CancelResult {
        QString orderNo;
        bool counted = false;
        bool toCard = false;
        Money refund;
        int points = 0;
    };
    // Marks the order cancelled and takes it off the member's figures exactly as it was added.
    HandBackOutcome Cancel(int orderId, const CancelEntry &entry, CancelResult &result);
    static QString CancelMessage(const CancelResult &result);

    // Inside a save on an order whose header this save holds: the listed lines are exactly the
    // order's lines still in the shop, re-wash and compensation marks as listed; else the
    // conflict is thrown.
    static void RequireLinesInShop(TdmData &dm, const QString &orderNo, const Dataset &lines);

private:
    TdmData &m_dm;
};
