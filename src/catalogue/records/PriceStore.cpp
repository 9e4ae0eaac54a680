/*
 * Maintains the service price list t_FWprice for the editor and the order screens. ListSql and
 * OpenList fill the list, and FromRow turns its current row into a PriceItem together with the
 * stored values of the editor's columns. Save and Delete pass that capture to RequireRowAsRead so
 * a row changed elsewhere is refused. Save runs Validate before any database work, then checks the
 * code under the numbering lock and draws a new one if needed, all inside one transaction.
 */
#include "PriceStore.h"
#include "DataDm.h"
#include "Dataset.h"
#include "RowCheck.h"
#include "SqlQuote.h"
#include <algorithm>

namespace {
// The columns the editor writes.
const QStringList &editorColumns()
{
    // Every column Save writes is captured here, so a change by another counter to any of them
    // makes Save or Delete report Changed.
    static const QStringList columns{QStringLiteral("F_type"),  QStringLiteral("F_code"),  QStringLiteral("F_name"),
                                     QStringLiteral("F_unit"),  QStringLiteral("F_price"), QStringLiteral("F_rate"),
                                     QStringLiteral("F_memo1"), QStringLiteral("F_flag")};
    return columns;
}

bool isConflict(const DbError &e) { return SaveFailureText(e) == ChangedByOtherText; }
} // namespace

QString PriceStore::ListSql(const QString &type, const QString &text)
{
    // The always-true condition lets each optional filter begin with "and". With type "wash" and
    // text "silk", the query asks for F_type Like 'wash%' and for silk anywhere in the code, name
    // or memo.
    QString sql = QStringLiteral("select * from t_FWprice where (1=1) ");
    const QString t = type.trimmed();
    if (!t.isEmpty())
        sql += QStringLiteral("and F_type Like '") + QuoteSql(t) + QStringLiteral("%' ");
    const QString f = text.trimmed();
    if (!f.isEmpty()) {
        const QString q = QuoteSql(f);
        sql += QStringLiteral("and (F_code Like '%") + q + QStringLiteral("%' or F_name Like '%") + q +
               QStringLiteral("%' or F_memo1 Like '%") + q + QStringLiteral("%') ");
    }
    return sql + QStringLiteral("order by F_code");
}

void PriceStore::OpenList(Dataset &query, const QString &type, const QString &text)
{
    m_dm.Open(query, ListSql(type, text));
}

QString PriceStore::TypeOptionsSql()
{
    return QStringLiteral("select distinct F_name from t_code where (F_name <> '') and F_type = 'fwtype' ");
}

QString PriceStore::UnitOptionsSql()
{
    return QStringLiteral("select distinct F_name from t_code where (F_name <> '') and F_type = 'unit' ");
}

QString PriceStore::NextCode()
{
    try {
        // Width 6 is applied over the whole table, so all items share one series rather than one
        // per type.
        return m_dm.NextSerialCode(QStringLiteral("select max(F_code) from t_FWprice "), 6);
    } catch (const DbError &e) {
        // Only running out of codes is passed on; any other DbError from the plain draw falls
        // through to the scan below.
        if (e.text() == DmText::SerialExhausted)
            throw;
    }
    // The highest code does not end in six digits (an imported list): continue the highest
    // code that does, so that items can still be added.
    QString best;
    for (const QString &c : m_dm.TextColumn(QStringLiteral("select F_code from t_FWprice "))) {
        const QString code = c.trimmed();
        if (code.size() < 6)
            continue;
        const QString tail = code.right(6);
        // Candidates are compared as whole strings, ignoring case, not by their numbers: between
        // A000123 and B000007 the latter wins, which gives B000008.
        if (std::all_of(tail.begin(), tail.end(), [](QChar ch) { return ch >= u'0' && ch <= u'9'; }) &&
            code.compare(best, Qt::CaseInsensitive) > 0)
            best = code;
    }
    // When no code ends in six digits at all, the series starts over.
    if (best.isEmpty())
        return QStringLiteral("000001");
    const int next = best.right(6).toInt() + 1;
    // For example, a best of X999999 gives 1000000, which would need seven digits, so the same
    // error as the plain draw is thrown.
    if (next > 999999)
        throw DbError(DmText::SerialExhausted);
    // The prefix is kept and the number is zero-padded to six digits, so X000041 becomes X000042.
    return best.left(best.size() - 6) + QStringLiteral("%1").arg(next, 6, 10, QLatin1Char('0'));
}

PriceItem PriceStore::FromRow(const Dataset &q)
{
    PriceItem it;
    // A closed query or no current record gives the default item, with id 0 and rate 1, which is
    // what FindByCode and Load return when nothing matches.
    if (!q.active() || q.recNo() < 0)
        return it;
    it.id = int(q.asInteger(QStringLiteral("F_ID")));
    it.type = q.asString(QStringLiteral("F_type"));
    it.code = q.asString(QStringLiteral("F_code"));
    it.name = q.asString(QStringLiteral("F_name"));
    it.unit = q.asString(QStringLiteral("F_unit"));
    it.price = q.asFloat(QStringLiteral("F_price"));
    it.rate = q.asFloat(QStringLiteral("F_rate"));
    it.memo = q.asString(QStringLiteral("F_memo1"));
    it.withdrawn = q.asBoolean(QStringLiteral("F_flag"));
    it.asRead = ColumnsAsRead(q, editorColumns());
    return it;
}

PriceItem PriceStore::FindByCode(const QString &code)
{
    Dataset q(&m_dm.ADOcnn, QString());
    m_dm.Open(q, QStringLiteral("select * from t_FWprice where F_code = '") + QuoteSql(code.trimmed()) +
                     QStringLiteral("' "));
    return FromRow(q);
}

PriceItem PriceStore::Load(int id)
{
    Dataset q(&m_dm.ADOcnn, QString());
    m_dm.Open(q, QStringLiteral("select * from t_FWprice where F_ID = ") + QString::number(id));
    return FromRow(q);
}

PriceStore::Check PriceStore::Validate(const PriceItem &item)
{
    if (item.code.trimmed().isEmpty())
        return Check::EmptyCode;
    if (item.name.trimmed().isEmpty())
        return Check::EmptyName;
    // The test is written negated so that a NaN price fails too; the order of the tests decides
    // which single check is reported.
    if (!(item.price > 0))
        return Check::PriceNotPositive;
    if (!(item.rate > 0))
        return Check::RateNotPositive;
    // The rate must lie in (0, 1]: 0.8 and 1 pass, 1.2 gives RateAboveOne and 0 gives
    // RateNotPositive.
    if (item.rate > 1)
        return Check::RateAboveOne;
    return Check::Ok;
}

PriceStore::SaveResult PriceStore::Save(const PriceItem &item)
{
    SaveResult res;
    res.check = Validate(item);
    if (res.check != Check::Ok) {
        res.outcome = Outcome::Invalid;
        return res;
    }
    res.code = item.code.trimmed();
    try {
        TransactionGuard tx(m_dm.ADOcnn);
        // First: on the server this locks the item until the commit.
        if (item.id > 0)
            RequireRowAsRead(m_dm, QStringLiteral("t_FWprice"), item.id, item.asRead);
        // The code shown is checked and, when taken, drawn again under the numbering lock, so
        // two counters saving the same shown code both store one of their own.
        m_dm.LockNumbering(QStringLiteral("t_FWprice"));
        const int holder = m_dm.ScalarInt(QStringLiteral("Select F_ID From t_FWprice Where F_Code = '") +
                                          QuoteSql(res.code) + QStringLiteral("' "));
        // A code held by this very item is kept; one held by another item is replaced by a fresh
        // draw, which res.code reports.
        if (holder > 0 && holder != item.id)
            res.code = NextCode();
        QVariantMap p{{QStringLiteral("type"), item.type.trimmed()}, {QStringLiteral("code"), res.code},
                      {QStringLiteral("name"), item.name.trimmed()}, {QStringLiteral("unit"), item.unit.trimmed()},
                      {QStringLiteral("price"), item.price},         {QStringLiteral("rate"), item.rate},
                      {QStringLiteral("memo1"), item.memo},          {QStringLiteral("flag"), item.withdrawn}};
        if (item.id > 0) {
            p.insert(QStringLiteral("ID"), item.id);
            RequireOneRow(m_dm.Exec(QStringLiteral("Update t_FWprice Set F_type = :type,F_code = :code,F_name = :name, "
                                                   "F_unit = :unit,F_price = :price,F_rate = :rate,F_memo1 = :memo1, "
                                                   "F_flag = :flag Where F_ID = :ID "),
                                    p));
            res.id = item.id;
        } else {
            m_dm.Exec(
                QStringLiteral("Insert into t_FWprice(F_type,F_code,F_name,F_unit,F_price, "
                               "F_rate,F_memo1,F_flag) Values(:type,:code,:name,:unit,:price,:rate,:memo1,:flag) "),
                p);
            res.id = int(m_dm.ADOcnn.lastInsertId());
        }
        tx.commit();
    } catch (const DbError &e) {
        res.outcome = isConflict(e) ? Outcome::Changed : Outcome::Failed;
        // The database's text is kept for both Changed and Failed, and res.code may already hold a
        // drawn code that was never stored.
        res.error = e.text();
        return res;
    }
    res.outcome = Outcome::Saved;
    return res;
}

PriceStore::DeleteOutcome PriceStore::Delete(const PriceItem &item)
{
    try {
        TransactionGuard tx(m_dm.ADOcnn);
        RequireRowAsRead(m_dm, QStringLiteral("t_FWprice"), item.id, item.asRead);
        RequireOneRow(m_dm.Exec(QStringLiteral("delete from t_FWprice where F_ID = ") + QString::number(item.id)));
        tx.commit();
        return DeleteOutcome::Deleted;
    } catch (const DbError &e) {
        return isConflict(e) ? DeleteOutcome::Changed : DeleteOutcome::Failed;
    }
}
