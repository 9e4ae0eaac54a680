#pragma once
#include <QObject>
#include <QString>

class Dataset;
class TdmData;

// The texts of the member panel on the receiving tab.
struct MemberPanel {
    QString code, name, type, level, consumption, points, count, balance, phone, discount, beginDate, status, memo,
        lastDate;
};

// The counter board's queries and the statements around them. The window binds its grids
// to the five queries and shows what these operations return; the order windows read and
// write the two line queries. Operations that read throw DbError; the window reports it.
class BoardStore : public QObject {
    Q_OBJECT
public:
    explicit BoardStore(TdmData &dm, QObject *parent = nullptr);

    Dataset *QryMain1 = nullptr;   // the current customer's orders
    Dataset *QryDetail1 = nullptr; // lines of the selected order, or of the order being received
    Dataset *QryMain2 = nullptr;   // orders not closed
    Dataset *QryDetail2 = nullptr; // lines of the selected open order
    Dataset *QryTemp = nullptr;    // member search list

    static QString WalkInCode() { return QStringLiteral("000000"); }

    // The member shown on the receiving tab.
    QString MemberCode() const { return m_memberCode; }
    MemberPanel ShowMember(const QString &code);
    // The shown member's code as stored now: changed by a new card, empty when the member was
    // deleted meanwhile; the walk-in's code always.
    QString StoredCodeOfShownMember() const;
    void OpenMemberOrders();
    void OpenNewOrderLines(const QString &orderNo);
    void RelinkOrderLines();
    bool OrderLinesLinked() const;
    void OpenOpenOrders(const QString &searchText);
    // A scanned receipt: when the text is exactly the number of one order not closed, the list
    // holds that order alone and true is returned; otherwise nothing is read into the lists.
    bool OpenScannedOrder(const QString &text);
    // True when the text is exactly the number of a closed order.
    bool IsClosedOrder(const QString &text) const;
    // Lines of the current open order still in the shop, or all of them again.
    void OpenLinesInShop();
    void OpenAllLines();

    // Opens the search list; returns its row count.
    int SearchMembers(const QString &text);
    void FilterMemberList(const QString &codeText, bool panelVisible);

    // The next order number of today (throws DbError, as the numbering does).
    QString NextOrderNumber();

    // What the board says before an order window opens. Codes 302, 307, 308, 309.
    struct OrderCheck {
        bool proceed = false;
        QString message; // kind 0, empty when the action just stops
    };
    OrderCheck CheckOrderAction(int code) const;
    bool AnyLineInShop() const;

    // Totals line of an order query's current row.
    static QString TotalCodeText(const Dataset *q);
    static QString TotalDueText(const Dataset *q);
    static QString TotalPaidText(const Dataset *q);

private:
    TdmData &m_dm;
    QString m_memberCode = WalkInCode();
    qint64 m_memberId = 0; // of the shown member, 0 when the code has no row
};
