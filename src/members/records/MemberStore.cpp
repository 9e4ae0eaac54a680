/*
 * Builds the member and level list queries and carries out the writes to members (t_client), their
 * recharges (t_CZrec), the order headers that follow a card number, and levels (t_zheKou), all
 * through the TdmData each store holds. RecordOf turns a dataset's current row into an editor
 * record and keeps the compared columns as read. Save and Delete then open a TransactionGuard and
 * first require the row to still hold those values, so a change made on another counter shows up
 * as the conflict text and becomes a Changed outcome. The order-screen methods run inside the
 * caller's transaction. Each one first reads and holds the member row through lockedMember, then
 * works out new money figures in Money from that row.
 */
#include "MemberStore.h"
#include "Clock.h"
#include "DataDm.h"
#include "DateText.h"
#include "DocumentCodes.h"
#include "FormatFloat.h"
#include "PubUnit.h"
#include "RowCheck.h"
#include "SqlQuote.h"

namespace {
// The text is escaped by QuoteSql and wrapped in % on both sides, so it matches anywhere in the
// field. The trailing space lets the next clause or "order by" follow directly: field F_name and
// text "Li" give "and F_name Like '%Li%' ".
QString likeCondition(const QString &field, const QString &text)
{
    return QStringLiteral("and ") + field + QStringLiteral(" Like '%") + QuoteSql(text) + QStringLiteral("%' ");
}

// List type 1 filters on the level column F_HYjibie, and any other type filters on the member type
// F_type. An empty value adds no clause, so the list is not narrowed.
QString sideCondition(int listType, const QString &value)
{
    if (value.isEmpty())
        return {};
    return (listType == 1 ? QStringLiteral("and F_HYjibie = '") : QStringLiteral("and F_type = '")) + QuoteSql(value) +
           QStringLiteral("' ");
}

// Accepts the forms a driver may return for a date column. Null gives an invalid QDate, QDate and
// QDateTime are used directly, and anything else is parsed from its text by DateTimeFromText.
QDate storedDate(const QVariant &v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    return DateTimeFromText(v.toString()).date();
}

// The columns the member editor writes; the balance, points and totals move with payments
// on other counters and are no conflict for it.
const QStringList &editorColumns()
{
    // Built once on first use. RecordOf captures these columns into asRead, and Save's LockRow
    // rereads the same set after the write, so both sides of the later comparison cover identical
    // columns.
    static const QStringList columns{
        QStringLiteral("F_code"),      QStringLiteral("F_name"),     QStringLiteral("F_sex"),
        QStringLiteral("F_type"),      QStringLiteral("F_CSdate"),   QStringLiteral("F_phone"),
        QStringLiteral("F_beginDate"), QStringLiteral("F_memo1"),    QStringLiteral("F_flag"),
        QStringLiteral("F_HYjibie"),   QStringLiteral("F_HYzhekou"), QStringLiteral("F_HYpass"),
        QStringLiteral("F_editDate")};
    return columns;
}

// Unlike members, every column a level save writes is in the compared set, so any edit made
// elsewhere counts as a conflict.
const QStringList &levelColumns()
{
    static const QStringList columns{QStringLiteral("F_code"), QStringLiteral("F_name"), QStringLiteral("F_rate"),
                                     QStringLiteral("F_begin"), QStringLiteral("F_end")};
    return columns;
}

// Only a DbError whose save-failure text equals ChangedByOtherText, such as the one lockedMember
// throws, counts as a conflict. Every other DbError maps to a Failed outcome.
bool isConflict(const DbError &e) { return SaveFailureText(e) == ChangedByOtherText; }
} // namespace

// Always bounds F_beginDate inclusively. An empty from date becomes NoDate and an empty to date
// the far literal, so an empty filter lists every member whose begin date lies between them. The
// dates are pasted between # signs without quoting, so they must already be "yyyy-MM-dd".
QString MemberStore::ListQueryText(const MemberListFilter &f)
{
    QString sql = QStringLiteral("select * from t_client where (F_beginDate >= #") +
                  (f.fromDate.isEmpty() ? NoDate : f.fromDate) + QStringLiteral("# and F_beginDate <= #") +
                  (f.toDate.isEmpty() ? QStringLiteral("3000-08-14") : f.toDate) + QStringLiteral("#) ");
    static const char *fields[] = {"F_code", "F_name", "F_phone", "F_memo1"};
    // searchType indexes fields. Any value outside 0..3, including the default -1, adds no text
    // search even when searchText is filled. Example: type 2 with " 138 " adds "and F_phone Like
    // '%138%' ".
    if (f.searchType >= 0 && f.searchType < 4)
        sql += likeCondition(QLatin1String(fields[f.searchType]), f.searchText.trimmed());
    sql += sideCondition(f.listType, f.sideValue);
    return sql + QStringLiteral("order by F_ID");
}

QString MemberStore::PickerQueryText(const MemberPickFilter &f)
{
    // Only members whose F_flag is false can be picked. Each non-blank box adds its own Like
    // clause, so several filled boxes must all match.
    QString sql = QStringLiteral("select * from t_client where (F_flag = false) ");
    if (!f.code.trimmed().isEmpty())
        sql += likeCondition(QStringLiteral("F_code"), f.code.trimmed());
    if (!f.name.trimmed().isEmpty())
        sql += likeCondition(QStringLiteral("F_name"), f.name.trimmed());
    if (!f.phone.trimmed().isEmpty())
        sql += likeCondition(QStringLiteral("F_phone"), f.phone.trimmed());
    sql += sideCondition(f.listType, f.sideValue);
    return sql + QStringLiteral("order by F_ID ");
}

// Both variants rename the column to F_name, so the side list reads the same column name whichever
// list type is shown.
QString MemberStore::SideListSql(int listType)
{
    return listType == 1 ? QStringLiteral("select distinct F_HYjibie as F_name from t_client where (F_HYjibie <> '') "
                                          "group by F_HYjibie ")
                         : QStringLiteral("select distinct F_type as F_name from t_client where (F_type <> '') "
                                          "group by F_type");
}

QStringList MemberStore::SideListValues(int listType) { return m_dm.TextColumn(SideListSql(listType)); }

QString MemberStore::NewCode() { return NextMemberCode(m_dm); }

// The name is trimmed before it is quoted in, so surrounding spaces in the given name do not
// affect the match.
double MemberStore::LevelRate(const QString &levelName)
{
    return m_dm.ScalarFloat(QStringLiteral("select F_rate from t_zheKou where F_name = '") +
                            QuoteSql(levelName.trimmed()) + QStringLiteral("' "));
}

QStringList MemberStore::LevelNames() { return m_dm.TextColumn(LevelNamesSql()); }

// An inactive or empty dataset gives a default record with id 0, which Save treats as a new
// member.
MemberRecord MemberStore::RecordOf(const Dataset &q)
{
    MemberRecord r;
    if (!q.active() || q.isEmpty())
        return r;
    r.id = int(q.asInteger(QStringLiteral("F_ID")));
    r.code = q.asString(QStringLiteral("F_code"));
    r.name = q.asString(QStringLiteral("F_name"));
    // Any stored value other than "女", including an empty one, is shown as "男". Save applies the
    // same rule, so a blank column is written back as "男".
    r.sex = q.asString(QStringLiteral("F_sex")) == QStringLiteral("女") ? QStringLiteral("女") : QStringLiteral("男");
    r.type = q.asString(QStringLiteral("F_type"));
    r.phone = q.asString(QStringLiteral("F_phone"));
    const QDate birthday = storedDate(q.value(QStringLiteral("F_CSdate")));
    // A birthday before ShownFrom, such as the NoDate placeholder Save stores for none, becomes
    // invalid, so the editor shows no birthday. Example: NoDate 1900-08-14 is before 1901-08-14.
    r.birthday = ShowsDate(birthday) ? birthday : QDate();
    r.beginDate = storedDate(q.value(QStringLiteral("F_beginDate")));
    r.memo = q.asString(QStringLiteral("F_memo1"));
    r.disabled = q.asBoolean(QStringLiteral("F_flag"));
    r.level = q.asString(QStringLiteral("F_HYjibie"));
    r.discount = q.asFloat(QStringLiteral("F_HYzhekou"));
    r.password = q.asString(QStringLiteral("F_HYpass"));
    // These values are what Save later hands to RequireRowAsRead, so they must come from the same
    // row as the fields above.
    r.asRead = ColumnsAsRead(q, editorColumns());
    return r;
}

// An id with no row leaves the dataset empty, and RecordOf then returns the id-0 record.
MemberRecord MemberStore::Load(int id)
{
    Dataset q(&m_dm.ADOcnn, QString());
    m_dm.Open(q, QStringLiteral("select * from t_client where F_ID = ") + QString::number(id));
    return RecordOf(q);
}

// Copies only identity, consumption, count and balance. The level, discount and points that Find
// also selects are not carried over.
MemberFigures MemberStore::FiguresOf(const Dataset &q)
{
    MemberFigures m;
    if (!q.active() || q.isEmpty())
        return m;
    m.id = int(q.asInteger(QStringLiteral("F_ID")));
    m.code = q.asString(QStringLiteral("F_code"));
    m.name = q.asString(QStringLiteral("F_name"));
    m.phone = q.asString(QStringLiteral("F_phone"));
    m.consumption = Money::fromVariant(q.value(QStringLiteral("F_XFprice")));
    m.consumptions = int(q.asInteger(QStringLiteral("F_XFnum")));
    m.balance = Money::fromVariant(q.value(QStringLiteral("F_YEprice")));
    return m;
}

MemberFigures MemberStore::Find(const QString &code)
{
    Dataset q(&m_dm.ADOcnn, QString());
    m_dm.Open(q, QStringLiteral("select F_ID,F_code,F_name,F_phone,F_HYjibie,F_HYzhekou,F_HYjifen, "
                                "F_XFprice,F_XFnum,F_YEprice from t_Client where F_code = '") +
                     QuoteSql(code) + QStringLiteral("' "));
    return FiguresOf(q);
}

// Both checks run before any database access. The passwords are compared trimmed, so two blank
// passwords pass.
MemberStore::SaveOutcome MemberStore::Save(MemberRecord &rec, const QString &confirm)
{
    if (rec.name.trimmed().isEmpty())
        return SaveOutcome::EmptyName;
    if (rec.password.trimmed() != confirm.trimmed())
        return SaveOutcome::PasswordMismatch;
    try {
        // id takes the new row's F_ID after an insert. rec itself is only updated after the
        // commit, so a failed save leaves the caller's record as it was.
        int id = rec.id;
        TransactionGuard tx(m_dm.ADOcnn);
        // Before anything else: on the server this locks the member until the commit.
        if (rec.id != 0)
            RequireRowAsRead(m_dm, QStringLiteral("t_client"), rec.id, rec.asRead);
        // Drawn inside the write transaction, so no other counter stores the same code.
        QString code = rec.code.trimmed();
        // For a new member, ClaimDocumentCode decides the code to store for the Member series,
        // starting from the typed one.
        if (rec.id == 0) {
            code = ClaimDocumentCode(m_dm, DocumentSeries::Member, code);
        } else {
            // Looks up which row holds the code. If another row does, NewCode replaces it.
            // Example: editing member 7 whose code is held by member 3 gives holder 3, which is
            // not 7, so a new code is stored. A holder of 0 or 7 keeps the code.
            const int holder = m_dm.ScalarInt(QStringLiteral("Select F_ID From t_client Where F_code = '") +
                                              QuoteSql(code) + QStringLiteral("' "));
            if (holder > 0 && holder != rec.id)
                code = NewCode();
        }
        // Text fields are trimmed, sex is normalised as in RecordOf, and an invalid birthday is
        // stored as NoDate text. editDate is stamped with today on every save.
        QVariantMap p{{QStringLiteral("code"), code},
                      {QStringLiteral("name"), rec.name.trimmed()},
                      {QStringLiteral("sex"), rec.sex == QStringLiteral("女") ? rec.sex : QStringLiteral("男")},
                      {QStringLiteral("type"), rec.type.trimmed()},
                      {QStringLiteral("CSdate"), rec.birthday.isValid() ? DateText(rec.birthday) : NoDate},
                      {QStringLiteral("phone"), rec.phone.trimmed()},
                      {QStringLiteral("beginDate"), DateText(rec.beginDate)},
                      {QStringLiteral("memo1"), rec.memo},
                      {QStringLiteral("flag"), rec.disabled},
                      {QStringLiteral("HYjibie"), rec.level.trimmed()},
                      {QStringLiteral("HYzhekou"), rec.discount},
                      {QStringLiteral("HYpass"), rec.password.trimmed()},
                      {QStringLiteral("editDate"), DateText(Clock::today())}};
        // A new member starts with zero points, consumption, count and balance. The update branch
        // never writes these four, so payments recorded on other counters are not overwritten by
        // an editor save.
        if (rec.id == 0) {
            p.insert(QStringLiteral("HYjifen"), 0.0);
            p.insert(QStringLiteral("XFprice"), 0.0);
            p.insert(QStringLiteral("XFnum"), 0);
            p.insert(QStringLiteral("YEprice"), 0.0);
            m_dm.Exec(QStringLiteral("Insert into t_client(F_code,F_name,F_sex,F_type,F_CSdate,F_phone, F_beginDate,"
                                     "F_memo1,F_flag,F_HYjibie,F_HYzhekou,F_HYpass,F_editDate, F_HYjifen,F_XFprice,"
                                     "F_XFnum,F_YEprice) Values(:code,:name,:sex,:type,:CSdate,:phone,:beginDate,"
                                     ":memo1,:flag, :HYjibie,:HYzhekou,:HYpass,:editDate,:HYjifen,:XFprice,:XFnum,"
                                     ":YEprice)"),
                      p);
            // The id is read straight after the insert, before LockRow rereads the row by it.
            id = int(m_dm.ADOcnn.lastInsertId());
        } else {
            p.insert(QStringLiteral("ID"), rec.id);
            RequireOneRow(m_dm.Exec(
                QStringLiteral("Update t_client Set F_code = :code,F_name = :name,F_sex = :sex, F_type   = :type,"
                               "F_CSdate = :CSdate,F_phone = :phone,F_beginDate = :beginDate, F_memo1  = :memo1,"
                               "F_flag = :flag,F_HYjibie = :HYjibie,F_HYzhekou = :HYzhekou, F_HYpass = :HYpass,"
                               "F_editDate = :editDate Where F_ID = :ID"),
                p));
        }
        // The row as stored, for a further save of the same record.
        const QVariantMap stored = LockRow(m_dm, QStringLiteral("t_client"), id, editorColumns());
        tx.commit();
        rec.id = id;
        rec.code = code;
        rec.asRead = stored;
    } catch (const DbError &e) {
        // A conflict becomes Changed and any other DbError becomes Failed. Exceptions of other
        // types are not caught here.
        return isConflict(e) ? SaveOutcome::Changed : SaveOutcome::Failed;
    }
    return SaveOutcome::Saved;
}

MemberStore::DeleteOutcome MemberStore::Delete(const MemberRef &member)
{
    const QString code = member.code.trimmed();
    // The code is trimmed before the walk-in test, and the refusal comes before any transaction is
    // opened.
    if (IsWalkIn(code))
        return DeleteOutcome::WalkIn;
    const QVariantMap p{{QStringLiteral("code"), code}};
    try {
        TransactionGuard tx(m_dm.ADOcnn);
        // Orders before their member, as every order save takes them.
        LockRows(m_dm, QStringLiteral("XYbillM"), QStringLiteral("F_KHcode = :code"), p);
        // Matching on both F_ID and code means a member renumbered since the list read it matches
        // no row.
        RequireOneRow(m_dm.Exec(QStringLiteral("delete from t_client where F_ID = :ID and F_code = :code"),
                                {{QStringLiteral("ID"), member.id}, {QStringLiteral("code"), code}}));
        // Recharges are found by card number, so they are removed together with the member row
        // inside the same transaction.
        m_dm.Exec(QStringLiteral("delete from t_CZrec where F_code = :code"), p);
        // The lines go with their orders: nothing would show or reach them afterwards.
        m_dm.Exec(QStringLiteral("delete from XYbillD where F_code in (select F_code from XYbillM where F_KHcode = "
                                 ":code) "),
                  p);
        // Headers go last: the XYbillD delete above finds its lines through these headers' F_code,
        // so deleting the headers first would leave those lines behind.
        m_dm.Exec(QStringLiteral("delete from XYbillM where F_KHcode = :code"), p);
        tx.commit();
        return DeleteOutcome::Deleted;
    } catch (const DbError &) {
        return DeleteOutcome::Failed;
    }
}

namespace {
// The member row a save means, read and held for the save: gone or renumbered is a conflict.
QVariantMap lockedMember(TdmData &dm, const MemberRef &m)
{
    // Reads the five columns the money methods need. The conflict is thrown when the row is gone,
    // the reference has no code, or the stored code differs after trimming. Example: a card
    // changed from A to B on another counter while the reference still says A.
    const QVariantMap row = LockRow(dm, QStringLiteral("t_client"), m.id,
                                    {QStringLiteral("F_code"), QStringLiteral("F_XFnum"), QStringLiteral("F_XFprice"),
                                     QStringLiteral("F_HYjifen"), QStringLiteral("F_YEprice")});
    if (row.isEmpty() || m.code.trimmed().isEmpty() ||
        row.value(QStringLiteral("F_code")).toString().trimmed() != m.code.trimmed())
        throw DbError(ChangedByOtherText, 2);
    return row;
}

Money moneyOf(const QVariantMap &row, const char *column)
{
    return Money::fromVariant(row.value(QLatin1String(column)));
}

// Writes an absolute balance already worked out in Money, not an increment in SQL.
void setBalance(TdmData &dm, const MemberRef &m, Money balance)
{
    RequireOneRow(dm.Exec(QStringLiteral("update t_client set F_YEprice = :YEprice where F_ID = :ID"),
                          {{QStringLiteral("YEprice"), balance.toDouble()}, {QStringLiteral("ID"), m.id}}));
}
} // namespace

// Only the check and hold matter here; the row that was read is discarded.
void MemberStore::RequireMember(const MemberRef &m) { lockedMember(m_dm, m); }

// The returned code is the trimmed input even when no row matches and the id is 0.
MemberRef MemberStore::RefOf(const QString &code)
{
    return {m_dm.ScalarInt(QStringLiteral("select F_ID from t_client where F_code = :code"),
                           {{QStringLiteral("code"), code.trimmed()}}),
            code.trimmed()};
}

// The checks run in this order before any transaction. Only the credited amount changes the
// balance; the received amount is only recorded.
MemberStore::RechargeOutcome MemberStore::Recharge(const RechargeEntry &r)
{
    if (r.memberId <= 0 || r.code.trimmed().isEmpty())
        return RechargeOutcome::NoMember;
    if (IsWalkIn(r.code))
        return RechargeOutcome::WalkIn;
    if (r.received.isZero())
        return RechargeOutcome::ZeroReceived;
    if (r.credited.isZero())
        return RechargeOutcome::ZeroCredited;
    const MemberRef m{r.memberId, r.code.trimmed()};
    try {
        TransactionGuard tx(m_dm.ADOcnn);
        const QVariantMap row = lockedMember(m_dm, m);
        // The row's date is the dialog's date joined with the current time of day, and the
        // operator comes from CurOperName.
        m_dm.Exec(QStringLiteral("Insert into t_CZrec(F_code,F_name,F_mainID,F_date,F_SKprice, F_SJprice,F_memo1,"
                                 "F_operName) Values(:code,:name,:mainID,:date,:SKprice,:SJprice,:memo1,:OperName)"),
                  {{QStringLiteral("code"), m.code},
                   {QStringLiteral("name"), r.name.trimmed()},
                   {QStringLiteral("mainID"), r.memberId},
                   {QStringLiteral("date"), StoredDateText(QDateTime(r.date, Clock::time()))},
                   {QStringLiteral("SKprice"), r.received.toDouble()},
                   {QStringLiteral("SJprice"), r.credited.toDouble()},
                   {QStringLiteral("memo1"), r.memo.trimmed()},
                   {QStringLiteral("OperName"), CurOperName}});
        // Uses the balance read while the row was held, so no other payment can land between the
        // read and this write. Example: 50.00 plus 120.00 credited gives 170.00.
        setBalance(m_dm, m, moneyOf(row, "F_YEprice") + r.credited);
        tx.commit();
    } catch (const DbError &) {
        return RechargeOutcome::Failed;
    }
    return RechargeOutcome::Saved;
}

MemberStore::CardOutcome MemberStore::ReplaceCard(const MemberRef &member, const QString &newCode,
                                                  const QString &password, const QString &confirm)
{
    // Both numbers are trimmed, and every later comparison and write uses the trimmed values.
    const QString code = member.code.trimmed(), fresh = newCode.trimmed();
    // Without a member the statements would renumber every row without a code.
    if (code.isEmpty() || member.id <= 0)
        return CardOutcome::NoMember;
    // The counter finds the walk-in member by its number.
    if (IsWalkIn(code))
        return CardOutcome::WalkIn;
    if (fresh.isEmpty())
        return CardOutcome::EmptyCode;
    if (password.trimmed() != confirm.trimmed())
        return CardOutcome::PasswordMismatch;
    try {
        TransactionGuard tx(m_dm.ADOcnn);
        // The member's orders first, as the order saves take them, then the member. The card
        // replaced on another counter meanwhile: the old number is no longer this member's,
        // and renumbering by it would move nothing or someone else's orders.
        LockRows(m_dm, QStringLiteral("XYbillM"), QStringLiteral("F_KHcode = :code"), {{QStringLiteral("code"), code}});
        // Fails with the conflict if the member no longer carries the old number.
        lockedMember(m_dm, {member.id, code});
        // Checked under the write lock: two members must never share a card number.
        if (m_dm.ScalarInt(QStringLiteral("select count(*) from t_client where F_code = :NewCode and F_ID <> :ID"),
                           {{QStringLiteral("NewCode"), fresh}, {QStringLiteral("ID"), member.id}}) > 0)
            return CardOutcome::CodeTaken;
        // These shared parameters drive the two renumbering statements below.
        const QVariantMap p{{QStringLiteral("NewCode"), fresh}, {QStringLiteral("code"), code}};
        // Matching on both F_ID and the old code keeps the update on this member only.
        RequireOneRow(m_dm.Exec(QStringLiteral("Update t_client Set F_code = :NewCode,F_HYpass = :HYpass "
                                               "Where F_ID = :ID and F_code = :code "),
                                {{QStringLiteral("NewCode"), fresh},
                                 {QStringLiteral("HYpass"), password.trimmed()},
                                 {QStringLiteral("ID"), member.id},
                                 {QStringLiteral("code"), code}}));
        // Recharges and order headers are keyed by the member's number, so they are moved too.
        // Order lines link to their header's own F_code and need no change.
        m_dm.Exec(QStringLiteral("Update t_CZrec Set F_code = :NewCode Where F_code = :code "), p);
        m_dm.Exec(QStringLiteral("Update XYbillM Set F_KHcode = :NewCode Where F_KHcode = :code "), p);
        tx.commit();
    } catch (const DbError &) {
        return CardOutcome::Failed;
    }
    return CardOutcome::Saved;
}

// The count and points are raised in SQL, but consumption is worked out in Money from the held
// row: 200.00 plus 35.50 stores 235.50. F_XJ and F_K are overwritten with this order's cash and
// card parts, not added up.
void MemberStore::AddOrderFigures(const MemberRef &m, Money amount, double points, Money cash, Money card)
{
    const QVariantMap row = lockedMember(m_dm, m);
    RequireOneRow(m_dm.Exec(QStringLiteral("update t_client set F_XFnum = F_XFnum + 1,F_XFprice = :XFprice, "
                                           "F_HYjifen = F_HYjifen + :HYjifen,F_XJ = :XJ,F_K = :K where F_ID = :ID "),
                            {{QStringLiteral("XFprice"), (moneyOf(row, "F_XFprice") + amount).toDouble()},
                             {QStringLiteral("HYjifen"), points},
                             {QStringLiteral("XJ"), cash.toDouble()},
                             {QStringLiteral("K"), card.toDouble()},
                             {QStringLiteral("ID"), m.id}}));
}

// Undoes AddOrderFigures: points is passed as the positive amount to subtract, and 235.50 minus
// 35.50 stores 200.00 again. F_XJ and F_K are left as they are.
void MemberStore::TakeOrderFigures(const MemberRef &m, Money amount, double points)
{
    const QVariantMap row = lockedMember(m_dm, m);
    RequireOneRow(m_dm.Exec(QStringLiteral("update t_client set F_XFnum = F_XFnum - 1,F_XFprice = :XFprice, "
                                           "F_HYjifen = F_HYjifen - :HYjifen where F_ID = :ID "),
                            {{QStringLiteral("XFprice"), (moneyOf(row, "F_XFprice") - amount).toDouble()},
                             {QStringLiteral("HYjifen"), points},
                             {QStringLiteral("ID"), m.id}}));
}

void MemberStore::TakeCardPayment(const MemberRef &m, Money amount, bool mayOverdraw)
{
    // Only a recharge or a cancelled payment raises a balance.
    if (amount.isNegative())
        throw DbError(QStringLiteral("付款金额不能为负数！"), 2);
    // lockedMember also verifies that the reference still names this member before the balance is
    // used.
    const Money balance = moneyOf(lockedMember(m_dm, m), "F_YEprice");
    // Example: a balance of 20.00 and an amount of 30.00 throw CardShortText when overdraw is not
    // allowed, and store -10.00 when it is.
    if (!mayOverdraw && balance < amount)
        throw DbError(CardShortText, 2);
    setBalance(m_dm, m, balance - amount);
}

void MemberStore::ReturnCardPayment(const MemberRef &m, Money amount)
{
    // The amount is added to the held balance as given.
    setBalance(m_dm, m, moneyOf(lockedMember(m_dm, m), "F_YEprice") + amount);
}

LevelRecord LevelStore::RecordOf(const Dataset &q)
{
    LevelRecord r;
    // An inactive dataset or a negative recNo gives the default record with id 0.
    if (!q.active() || q.recNo() < 0)
        return r;
    r.id = int(q.asInteger(QStringLiteral("F_ID")));
    r.code = q.asString(QStringLiteral("F_code"));
    r.name = q.asString(QStringLiteral("F_name"));
    r.rate = q.asFloat(QStringLiteral("F_rate"));
    r.begin = q.asFloat(QStringLiteral("F_begin"));
    r.end = q.asFloat(QStringLiteral("F_end"));
    r.asRead = ColumnsAsRead(q, levelColumns());
    return r;
}

LevelStore::SaveOutcome LevelStore::Save(const LevelRecord &rec)
{
    const QString code = rec.code.trimmed(), name = rec.name.trimmed();
    if (code.isEmpty())
        return SaveOutcome::EmptyCode;
    if (name.isEmpty())
        return SaveOutcome::EmptyName;
    // Written as a negated comparison, so a NaN rate is refused as well as zero or negative ones.
    if (!(rec.rate > 0))
        return SaveOutcome::BadRate;
    // A bound of 0 is open. Example: begin 1000 with end 500 gives BadInterval, while begin 1000
    // with end 0 passes.
    if (rec.begin != 0 && rec.end != 0 && rec.begin > rec.end)
        return SaveOutcome::BadInterval;
    try {
        TransactionGuard tx(m_dm.ADOcnn);
        if (rec.id != 0)
            RequireRowAsRead(m_dm, QStringLiteral("t_zheKou"), rec.id, rec.asRead);
        // Tested under the write lock, so two counters cannot both store a code.
        const int holder = m_dm.ScalarInt(QStringLiteral("Select F_ID From t_ZheKou Where F_Code = '") +
                                          QuoteSql(code) + QStringLiteral("' "));
        // The row being edited may keep its own code; only another row holding it is a duplicate.
        if (holder > 0 && holder != rec.id)
            return SaveOutcome::DuplicateCode;
        QVariantMap p{{QStringLiteral("code"), code},
                      {QStringLiteral("name"), name},
                      {QStringLiteral("rate"), rec.rate},
                      {QStringLiteral("begin"), rec.begin},
                      {QStringLiteral("end"), rec.end}};
        // The new F_ID is not read back, and rec is const, so the caller must reread the list to
        // edit a level it just added.
        if (rec.id == 0) {
            m_dm.Exec(QStringLiteral("Insert into t_ZheKou(F_code,F_name,F_rate,F_begin,F_end) "
                                     "Values(:code,:name,:rate,:begin,:end) "),
                      p);
        } else {
            p.insert(QStringLiteral("ID"), rec.id);
            RequireOneRow(m_dm.Exec(QStringLiteral("Update t_ZheKou Set F_code = :code,F_name = :name,F_rate = :rate, "
                                                   "F_begin = :begin,F_end = :end Where F_ID = :ID"),
                                    p));
        }
        tx.commit();
    } catch (const DbError &e) {
        return isConflict(e) ? SaveOutcome::Changed : SaveOutcome::Failed;
    }
    return SaveOutcome::Saved;
}

LevelStore::DeleteOutcome LevelStore::Delete(const LevelRecord &level)
{
    try {
        TransactionGuard tx(m_dm.ADOcnn);
        // A level another counter deleted or changed since the screen read it is not
        // reported as deleted.
        RequireRowAsRead(m_dm, QStringLiteral("t_zheKou"), level.id, level.asRead);
        // Runs after the as-read check under the same transaction, and the F_ID is pasted in as a
        // number.
        RequireOneRow(m_dm.Exec(QStringLiteral("delete from t_zheKou where F_ID = ") + QString::number(level.id)));
        tx.commit();
        return DeleteOutcome::Deleted;
    } catch (const DbError &e) {
        return isConflict(e) ? DeleteOutcome::Changed : DeleteOutcome::Failed;
    }
}
