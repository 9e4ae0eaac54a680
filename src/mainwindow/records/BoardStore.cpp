/*
 * Holds the datasets behind the main window's board: a member's orders and their lines (QryMain1,
 * QryDetail1), the open orders and their lines (QryMain2, QryDetail2), and QryTemp for member
 * lookups. The detail sets follow their master's current row through the :F_code parameter, except
 * while QryDetail1 is unlinked to show a new order's lines, which RelinkOrderLines undoes.
 * ShowMember records the member code and id that later calls read, and the Total texts format a
 * dataset's current order for the totals row.
 */
#include "BoardStore.h"
#include "Clock.h"
#include "DataDm.h"
#include "Dataset.h"
#include "DateText.h"
#include "DocumentCodes.h"
#include "FormatFloat.h"
#include "SqlQuote.h"

namespace {
// Yuan sign, thousands separators and two decimals, with a minus before the sign for negative
// amounts: 1234.5 shows as ￥1,234.50.
const QString MoneyPattern = QStringLiteral("￥,0.00;-￥,0.00");
const QString LinesOfOrder = QStringLiteral("select * from XYbillD where F_code = :F_code order by F_ID");
} // namespace

// All five datasets share the data module's connection and are children of this object, so they
// are destroyed with it.
BoardStore::BoardStore(TdmData &dm, QObject *parent) : QObject(parent), m_dm(dm)
{
    Connection *connection = &dm.ADOcnn;
    setObjectName(QStringLiteral("BoardStore"));
    QryMain1 = new Dataset(connection, QStringLiteral("QryMain1"), this);
    QryDetail1 = new Dataset(connection, QStringLiteral("QryDetail1"), this);
    QryMain2 = new Dataset(connection, QStringLiteral("QryMain2"), this);
    QryDetail2 = new Dataset(connection, QStringLiteral("QryDetail2"), this);
    QryTemp = new Dataset(connection, QStringLiteral("QryTemp"), this);
    // The walk-in customer collects a third of all orders over the years: those lists read
    // only the rows shown.
    QryMain1->setFetchOnDemand(true);
    QryMain2->setFetchOnDemand(true);
    QryMain1->setReadByPosition(true); // in number order, which an index serves
    QryMain2->setReadByPosition(true);
    QryDetail1->setMaster(QryMain1);
    QryDetail2->setMaster(QryMain2);
    QryDetail1->setSql(QStringLiteral("select * from XYbillD where F_code = :F_code order by F_code"));
    QryDetail2->setSql(LinesOfOrder);
}

// Reads the member row into the panel texts, giving empty texts and zeros when the query is
// inactive. The walk-in code gets fixed points, balance and discount, and a label in place of a
// start date. It then sets m_memberId and reopens the member's orders.
MemberPanel BoardStore::ShowMember(const QString &code)
{
    m_memberCode = code;
    m_dm.Open(*QryTemp,
              QStringLiteral("select * from t_Client where F_code = '") + QuoteSql(code) + QStringLiteral("'"));
    const Dataset *q = QryTemp;
    auto text = [q](const char *field) { return q->active() ? q->asString(QString::fromLatin1(field)) : QString(); };
    auto number = [q](const char *field) { return q->active() ? q->asFloat(QString::fromLatin1(field)) : 0.0; };

    MemberPanel p;
    p.code = code;
    p.name = text("F_name");
    p.type = text("F_type");
    p.level = text("F_HYjibie");
    p.consumption = FormatFloat(MoneyPattern, number("F_XFprice"));
    p.count = text("F_XFnum");
    p.phone = text("F_phone");
    // Compared after trimming, so a padded code still counts as the walk-in customer.
    if (code.trimmed() != WalkInCode()) {
        p.points = text("F_HYjifen");
        p.balance = FormatFloat(MoneyPattern, number("F_YEprice"));
        p.discount = FormatFloat(QStringLiteral(",0.##;-,0.##"), number("F_HYzhekou"));
        p.beginDate = q->active() && !q->isEmpty() ? DateText(q->asDate(QStringLiteral("F_beginDate"))) : QString();
    } else {
        p.points = QStringLiteral("0");
        p.balance = FormatFloat(MoneyPattern, 0);
        p.discount = FormatFloat(QStringLiteral(",0.##;-,0.##"), 0);
        p.beginDate = QStringLiteral("初始日期");
    }
    // 0 stands for "no stored member" in StoredCodeOfShownMember.
    m_memberId = q->active() && !q->isEmpty() ? q->value(QStringLiteral("F_ID")).toLongLong() : 0;
    p.status = q->active() && q->asBoolean(QStringLiteral("F_flag")) ? QStringLiteral("停用") : QStringLiteral("可用");
    p.memo = text("F_memo1");
    // The newest order gives the last consumption date.
    p.lastDate = m_dm.ScalarText(QStringLiteral("select max(F_beginDate) from XYbillM where F_KHcode = '") +
                                 QuoteSql(code) + QStringLiteral("' "))
                     .left(10);
    OpenMemberOrders();
    return p;
}

// If the lines were unlinked for a new order, relinking reopens them by order. Otherwise the
// linked set is reopened with its own SQL, so it follows the refreshed master.
void BoardStore::OpenMemberOrders()
{
    m_dm.Open(*QryMain1, QStringLiteral("select * from XYbillM where (F_KHcode = '") + QuoteSql(m_memberCode) +
                             QStringLiteral("') order by F_code"));
    if (!QryDetail1->master())
        RelinkOrderLines();
    else
        m_dm.Open(*QryDetail1, QryDetail1->sql());
}

// Unlinks the lines from the member's orders and clears the master parameter, so the set shows the
// lines of one given number, even one that is not in QryMain1.
void BoardStore::OpenNewOrderLines(const QString &orderNo)
{
    QryDetail1->setMaster(nullptr);
    QryDetail1->clearParams();
    m_dm.Open(*QryDetail1, QStringLiteral("select * from XYbillD where F_code = '") + QuoteSql(orderNo) +
                               QStringLiteral("' order by F_ID"));
}

void BoardStore::RelinkOrderLines()
{
    QryDetail1->setMaster(QryMain1);
    m_dm.Open(*QryDetail1, LinesOfOrder);
}

bool BoardStore::OrderLinesLinked() const { return QryDetail1->master() == QryMain1; }

// Lists orders still in the shop (F_IFqz false). Non-empty search text filters by substring on
// code, name or phone, and the text goes through QuoteSql before it is placed inside the quoted
// literals.
void BoardStore::OpenOpenOrders(const QString &searchText)
{
    QString sql = QStringLiteral("select * from XYbillM where (F_IFqz = false) ");
    const QString t = QuoteSql(searchText.trimmed());
    if (!t.isEmpty())
        sql += QStringLiteral("and (F_KHcode Like '%") + t + QStringLiteral("%' or F_KHname Like '%") + t +
               QStringLiteral("%' or F_KHphone LIke '%") + t + QStringLiteral("%') ");
    sql += QStringLiteral("order by F_code");
    m_dm.Open(*QryMain2, sql);
    m_dm.Open(*QryDetail2, QryDetail2->sql());
}

// The list switches only when exactly one open order has that number. Zero matches, or more than
// one, leave QryMain2 as it was and return false.
bool BoardStore::OpenScannedOrder(const QString &text)
{
    const QString no = text.trimmed();
    if (no.isEmpty() || m_dm.ScalarInt(QStringLiteral("select count(*) from XYbillM where (F_IFqz = false) and "
                                                      "(F_code = :code)"),
                                       {{QStringLiteral("code"), no}}) != 1)
        return false;
    m_dm.Open(*QryMain2, QStringLiteral("select * from XYbillM where (F_IFqz = false) and (F_code = '") + QuoteSql(no) +
                             QStringLiteral("') order by F_code"));
    m_dm.Open(*QryDetail2, QryDetail2->sql());
    return true;
}

// True only for an order already collected; an unknown number gives false, just like an open one.
bool BoardStore::IsClosedOrder(const QString &text) const
{
    const QString no = text.trimmed();
    return !no.isEmpty() && m_dm.ScalarInt(QStringLiteral("select count(*) from XYbillM where (F_IFqz = true) and "
                                                          "(F_code = :code)"),
                                           {{QStringLiteral("code"), no}}) > 0;
}

// The walk-in code is returned as held. Any other member's code is read back by id, so it reflects
// the current row. An empty string comes back when ShowMember found no row.
QString BoardStore::StoredCodeOfShownMember() const
{
    if (m_memberCode.trimmed() == WalkInCode())
        return m_memberCode;
    if (m_memberId <= 0)
        return QString();
    return m_dm.ScalarText(QStringLiteral("select F_code from t_client where F_ID = :id"),
                           {{QStringLiteral("id"), m_memberId}});
}

// Narrows the open-order lines to those not yet collected; OpenAllLines brings back every line of
// the order.
void BoardStore::OpenLinesInShop()
{
    m_dm.Open(*QryDetail2,
              QStringLiteral("select * from XYbillD where (F_IFqz = false and F_code = :F_code) order by F_ID"));
}

void BoardStore::OpenAllLines() { m_dm.Open(*QryDetail2, LinesOfOrder); }

// Returns the number of members whose code or name contains the trimmed text; empty text lists
// every member.
int BoardStore::SearchMembers(const QString &text)
{
    QString sql = QStringLiteral("select * from t_client where (1=1) ");
    const QString t = QuoteSql(text.trimmed());
    if (!t.isEmpty())
        sql += QStringLiteral("and (F_code Like '%") + t + QStringLiteral("%' Or F_name Like '%") + t +
               QStringLiteral("%') ");
    sql += QStringLiteral(" order by F_code");
    m_dm.Open(*QryTemp, sql);
    return QryTemp->recordCount();
}

// With the panel hidden every member is listed; otherwise only members whose code contains the
// trimmed text.
void BoardStore::FilterMemberList(const QString &codeText, bool panelVisible)
{
    QString sql = QStringLiteral("select * from t_client where (1=1) ");
    if (panelVisible)
        sql += QStringLiteral("and F_code Like '%") + QuoteSql(codeText.trimmed()) + QStringLiteral("%' ");
    sql += QStringLiteral(" order by F_code");
    m_dm.Open(*QryTemp, sql);
}

QString BoardStore::NextOrderNumber() { return NextOrderCode(m_dm); }

// A line counts as still in the shop when F_IFqz is null or zero. An inactive set, or one without
// that column, gives false.
bool BoardStore::AnyLineInShop() const
{
    const int c = QryDetail2->fieldIndex(QStringLiteral("F_IFqz"));
    if (!QryDetail2->active() || c < 0)
        return false;
    for (int r = 0; r < QryDetail2->recordCount(); ++r) {
        const QVariant v = QryDetail2->valueAt(r, c);
        if (v.isNull() || v.toDouble() == 0)
            return true;
    }
    return false;
}

// A collected order refuses every action, with its own text for cancelling (309), and a cancelled
// order refuses them all. After that, 302 needs a line still in the shop, 307 needs lines with one
// still in the shop, and any other action needs at least one line. An empty text with false means
// a silent refusal.
BoardStore::OrderCheck BoardStore::CheckOrderAction(int code) const
{
    const bool hasOrder = QryMain2->active() && !QryMain2->isEmpty();
    if (hasOrder && QryMain2->asBoolean(QStringLiteral("F_IFqz")))
        return {false, code == 309 ? QStringLiteral("此订单已经取走，不能撤消！") : QStringLiteral("此订单已经取走！")};
    // A cancelled order stays listed, but nothing more may happen to it.
    if (hasOrder && QryMain2->asBoolean(QStringLiteral("F_useFlag")))
        return {false, QStringLiteral("此订单已经撤消！")};
    const bool hasLines = QryDetail2->active() && !QryDetail2->isEmpty();
    switch (code) {
    case 302: return {AnyLineInShop(), QString()};
    case 307: return {hasLines && AnyLineInShop(), QString()};
    default: return {hasLines, QString()};
    }
}

// Each Total text reads the current row and falls back to an empty code or a zero amount when the
// set is closed or empty.
QString BoardStore::TotalCodeText(const Dataset *q)
{
    return QStringLiteral("交易单号：") +
           (q->active() && !q->isEmpty() ? q->asString(QStringLiteral("F_code")) : QString());
}

QString BoardStore::TotalDueText(const Dataset *q)
{
    return QStringLiteral("应收金额：") +
           FormatFloat(MoneyPattern, q->active() && !q->isEmpty() ? q->asFloat(QStringLiteral("F_YSprice")) : 0.0) +
           QStringLiteral("元");
}

QString BoardStore::TotalPaidText(const Dataset *q)
{
    return QStringLiteral("实收金额：") +
           FormatFloat(MoneyPattern, q->active() && !q->isEmpty() ? q->asFloat(QStringLiteral("F_SSprice")) : 0.0) +
           QStringLiteral("元");
}
