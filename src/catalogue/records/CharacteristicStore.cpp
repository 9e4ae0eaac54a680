/*
 * Reads and writes the rows of t_YWcode, where F_flag tells four kinds of characteristic apart and
 * each kind numbers its own codes. The static SQL builders feed the screens' queries. RowOf
 * captures a grid row with its code and name as read, and Save and Delete hand that capture back
 * so RequireRowAsRead can refuse a row another counter altered. Each write runs in its own
 * TransactionGuard, and a DbError becomes an outcome: Changed when its failure text is the
 * changed-by-other text, Failed otherwise.
 */
#include "CharacteristicStore.h"
#include "DataDm.h"
#include "Dataset.h"
#include "RowCheck.h"
#include "SqlQuote.h"
#include <algorithm>

namespace {
// Conflicts are told from other failures only by the failure text, so a DbError with any other
// text counts as Failed.
bool isConflict(const DbError &e) { return SaveFailureText(e) == ChangedByOtherText; }
} // namespace

const CharacteristicKind &CharacteristicStore::Texts(int kind)
{
    static const CharacteristicKind kinds[4] = {
        {1, QStringLiteral("衣物附件设置"), QStringLiteral("附件编号"), QStringLiteral("附件名称"),
         QStringLiteral("衣物附件 - 新增"), QStringLiteral("衣物附件 - 修改"), QStringLiteral("衣物附件")},
        {2, QStringLiteral("衣物品牌设置"), QStringLiteral("品牌编号"), QStringLiteral("品牌名称"),
         QStringLiteral("衣物品牌 - 新增"), QStringLiteral("衣物品牌 - 修改"), QStringLiteral("衣物品牌")},
        {3, QStringLiteral("衣物瑕疵设置"), QStringLiteral("瑕疵编号"), QStringLiteral("瑕疵名称"),
         QStringLiteral("衣物瑕疵 - 新增"), QStringLiteral("衣物瑕疵 - 修改"), QStringLiteral("衣物瑕疵")},
        {4, QStringLiteral("衣物颜色设置"), QStringLiteral("颜色编号"), QStringLiteral("颜色名称"),
         QStringLiteral("衣物颜色 - 新增"), QStringLiteral("衣物颜色 - 修改"), QStringLiteral("衣物颜色")},
    };
    // Out-of-range kinds are clamped rather than rejected: kind 0 gets the accessory texts and
    // kind 7 the colour texts, while ListSql and the other builders use the number as given.
    return kinds[std::clamp(kind, 1, 4) - 1];
}

QString CharacteristicStore::ListSql(int kind)
{
    return QStringLiteral("select * from t_YWcode where F_flag = ") + QString::number(kind) +
           QStringLiteral(" order by F_code");
}

QString CharacteristicStore::DistinctSql(int kind)
{
    return QStringLiteral("select distinct F_name from t_YWcode where (F_name <> '') and F_flag = ") +
           QString::number(kind) + QStringLiteral(" ");
}

void CharacteristicStore::OpenKind(Dataset &query, int kind) { m_dm.Open(query, ListSql(kind)); }

QString CharacteristicStore::NextCode(int kind)
{
    // Width 3 asks for three-digit codes, and the F_flag condition scopes the maximum to the kind,
    // so each kind runs its own series.
    return m_dm.NextSerialCode(
        QStringLiteral("select max(F_code) from t_YWcode where F_flag = ") + QString::number(kind), 3);
}

QStringList CharacteristicStore::Names(int kind)
{
    return m_dm.TextColumn(QStringLiteral("select F_name from t_YWcode where F_flag = ") + QString::number(kind) +
                           QStringLiteral(" "));
}

CharacteristicRow CharacteristicStore::RowOf(const Dataset &q)
{
    CharacteristicRow r;
    // A closed query, or one with no current record, gives the default row with id 0, which Save
    // then treats as a new row.
    if (!q.active() || q.recNo() < 0)
        return r;
    r.id = int(q.asInteger(QStringLiteral("F_ID")));
    r.code = q.asString(QStringLiteral("F_code"));
    r.name = q.asString(QStringLiteral("F_name"));
    // Only code and name are captured, so a later as-read check compares just these two columns.
    r.asRead = ColumnsAsRead(q, {QStringLiteral("F_code"), QStringLiteral("F_name")});
    return r;
}

CharacteristicStore::SaveResult CharacteristicStore::Save(int kind, const QString &code, const QString &name,
                                                          const CharacteristicRow &edited)
{
    SaveResult res;
    res.code = code.trimmed();
    const QString n = name.trimmed();
    // The code is checked before the name, both only after trimming, and neither check touches the
    // database.
    if (res.code.isEmpty()) {
        res.outcome = Outcome::EmptyCode;
        return res;
    }
    if (n.isEmpty()) {
        res.outcome = Outcome::EmptyName;
        return res;
    }
    try {
        TransactionGuard tx(m_dm.ADOcnn);
        // First: on the server this locks the row until the commit.
        if (edited.id > 0)
            RequireRowAsRead(m_dm, QStringLiteral("t_YWcode"), edited.id, edited.asRead);
        // The code shown is checked and, when taken, drawn again under the numbering lock, so
        // two counters saving the same shown code both store one of their own.
        m_dm.LockNumbering(QStringLiteral("t_YWcode"));
        const int holder =
            m_dm.ScalarInt(QStringLiteral("Select F_ID From t_YWcode Where F_flag = ") + QString::number(kind) +
                           QStringLiteral(" and F_Code = '") + QuoteSql(res.code) + QStringLiteral("' "));
        // A code held by the edited row itself is kept. A code held by any other row of the kind
        // is replaced: saving a new row with code 004 while another row holds it stores the code
        // NextCode draws instead.
        if (holder > 0 && holder != edited.id)
            res.code = NextCode(kind);
        const QVariantMap p{{QStringLiteral("code"), res.code}, {QStringLiteral("name"), n}};
        if (edited.id > 0) {
            QVariantMap pe = p;
            pe.insert(QStringLiteral("ID"), edited.id);
            RequireOneRow(
                m_dm.Exec(QStringLiteral("Update t_YWcode Set F_code = :code,F_name = :name Where F_ID = :ID"), pe));
        } else {
            m_dm.Exec(QStringLiteral("Insert into t_YWcode(F_code,F_name,F_flag)Values(:code,:name,") +
                          QString::number(kind) + QStringLiteral(") "),
                      p);
        }
        tx.commit();
    } catch (const DbError &e) {
        // On this path res.code may already hold a freshly drawn code that was never stored.
        res.outcome = isConflict(e) ? Outcome::Changed : Outcome::Failed;
        return res;
    }
    res.outcome = Outcome::Saved;
    return res;
}

CharacteristicStore::DeleteOutcome CharacteristicStore::Delete(const CharacteristicRow &row)
{
    try {
        TransactionGuard tx(m_dm.ADOcnn);
        RequireRowAsRead(m_dm, QStringLiteral("t_YWcode"), row.id, row.asRead);
        RequireOneRow(m_dm.Exec(QStringLiteral("delete from t_YWcode where F_ID = ") + QString::number(row.id)));
        tx.commit();
        return DeleteOutcome::Deleted;
    } catch (const DbError &e) {
        return isConflict(e) ? DeleteOutcome::Changed : DeleteOutcome::Failed;
    }
}
