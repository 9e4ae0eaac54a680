/*
 * Implements the OperatorStore class over a TdmData reference, with optimistic checks against
 * concurrent edits. RecordOf keeps the editor columns as read in asRead, and Load also keeps the
 * granted permissions. Save and Delete compare these inside their transaction through
 * RequireRowAsRead and a permission comparison. A conflict DbError carrying ChangedByOtherText
 * maps to Changed instead of Failed. A record therefore has to come from RecordOf or Load before
 * it goes back to Save or Delete. Query failures throw DbError out of the list functions rather
 * than yielding empty lists.
 */
#include "OperatorStore.h"
#include "Clock.h"
#include "DataDm.h"
#include "IniFile.h"
#include "LoginHost.h"
#include "PubUnit.h"
#include "RowCheck.h"
#include "SqlQuote.h"
#include "SupportLib.h"

namespace {
// The columns the operator editor writes.
const QStringList &editorColumns()
{
    // These columns are the snapshot compared when saving or deleting; a change by another counter
    // to a column left out here would go unnoticed.
    static const QStringList columns{QStringLiteral("F_Name"), QStringLiteral("F_PassWord"), QStringLiteral("F_Mem"),
                                     QStringLiteral("F_Flag"), QStringLiteral("F_xtFlag")};
    return columns;
}

// A conflict is recognised only by its failure text matching ChangedByOtherText.
bool isConflict(const DbError &e) { return SaveFailureText(e) == ChangedByOtherText; }

QStringList sorted(QStringList l)
{
    // Sorting makes the permission comparison ignore order: {"B","A"} equals {"A","B"}.
    l.sort();
    return l;
}
} // namespace

bool OperatorStore::IsSuperUser(const QString &name) { return name.trimmed().toLower() == QLatin1String("admin"); }

bool OperatorStore::HasControlCharacters(const QString &text)
{
    // Line and paragraph separators (U+2028, U+2029) are tested separately because they are not in
    // the Other_Control category.
    for (QChar c : text)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return true;
    return false;
}

bool OperatorStore::MayUse(const QString &code) { return IsSuperUser(CurOperName) || m_dm.HasPermission(code); }

OperatorStore::LoginCheck OperatorStore::CheckLogin(const QString &name, const QString &password)
{
    const QString n = name.trimmed();
    if (n.isEmpty())
        return LoginCheck::EmptyName;
    if (m_dm.ScalarInt(QStringLiteral("select F_ID from OperList where (F_name = '") + QuoteSql(n) +
                       QStringLiteral("')and(F_flag = false) ")) <= 0)
        return LoginCheck::NoSuchOperator;
    const QString stored = m_dm.ScalarText(QStringLiteral("select f_PassWord from OperList Where F_Name = '") +
                                           QuoteSql(n) + QStringLiteral("' "));
    // Exact comparison with letter case; the typed password is not trimmed.
    return GetPass(stored) == password ? LoginCheck::Ok : LoginCheck::WrongPassword;
}

void OperatorStore::CompleteLogin(const QString &name, LoginHost *host)
{
    CurOperName = name.trimmed();
    if (SettingsFile)
        SettingsFile->WriteString(QStringLiteral("Config"), QStringLiteral("CurOperName"), CurOperName);
    m_dm.LoadSettingSlots();
    if (host)
        host->ApplyPermissions();
    m_dm.WriteLog(QStringLiteral("操作员登录成功！"));
    if (host)
        host->ShowOperator(QStringLiteral(" ") + CurOperName);
    LoginTime = Clock::now();
}

QStringList OperatorStore::LoginNames()
{
    return m_dm.TextColumn(QStringLiteral("select F_name from OperList where F_name <> '' "));
}

void OperatorStore::OpenOperatorList(Dataset &query, bool showDisabled)
{
    // The always-true (1=1) lets the optional "and" clause be appended without a where of its own.
    QString sql = QStringLiteral("select * from OperList where (1=1) ");
    if (!showDisabled)
        sql += QStringLiteral("and F_flag = false ");
    sql += QStringLiteral("order by F_ID");
    m_dm.Open(query, sql);
}

namespace {
QStringList columnOf(TdmData &dm, const QString &sql, const QString &field)
{
    QStringList lines;
    Dataset q(&dm.ADOcnn, QString());
    // Open throws on failure, so an unreadable table reaches the caller as DbError instead of an
    // empty list.
    dm.Open(q, sql);
    for (q.first(); !q.eof(); q.next())
        lines << q.asString(field);
    return lines;
}
} // namespace

QStringList OperatorStore::OfferedPermissions()
{
    return columnOf(m_dm, QStringLiteral("select * from limits where F_flag = true"), QStringLiteral("F_name"));
}

QStringList OperatorStore::GrantedPermissions(const QString &name)
{
    return columnOf(
        m_dm, QStringLiteral("select * from OperLimit where F_OperName = '") + QuoteSql(name) + QStringLiteral("' "),
        QStringLiteral("F_lmtName"));
}

OperatorRecord OperatorStore::RecordOf(const Dataset &q)
{
    OperatorRecord r;
    // Without an active query or a current row the record stays default, with id 0, and Load then
    // reads no permissions.
    if (!q.active() || q.recNo() < 0)
        return r;
    r.id = int(q.asInteger(QStringLiteral("F_ID")));
    r.name = q.asString(QStringLiteral("F_Name"));
    r.password = GetPass(q.asString(QStringLiteral("F_PassWord")));
    r.memo = q.asString(QStringLiteral("F_Mem"));
    r.disabled = q.asBoolean(QStringLiteral("F_Flag"));
    r.ownCustomersOnly = q.asBoolean(QStringLiteral("F_xtFlag"));
    // This snapshot is what Save and Delete later require the row still to hold.
    r.asRead = ColumnsAsRead(q, editorColumns());
    return r;
}

OperatorRecord OperatorStore::Load(int id)
{
    Dataset q(&m_dm.ADOcnn, QString());
    m_dm.Open(q, QStringLiteral("select * from OperList where F_ID = ") + QString::number(id));
    OperatorRecord r = RecordOf(q);
    if (r.id > 0)
        r.grantedAsRead = GrantedPermissions(r.name);
    return r;
}

OperatorStore::SaveOutcome OperatorStore::Save(const OperatorRecord &rec, const QString &confirm,
                                               const QStringList &permissions, int editedId, const QString &oldName)
{
    const QString name = rec.name.trimmed();
    if (name.isEmpty())
        return SaveOutcome::EmptyName;
    // The control-character test runs on the trimmed name, before the passwords are compared.
    if (HasControlCharacters(name))
        return SaveOutcome::ControlCharacters;
    if (rec.password != confirm)
        return SaveOutcome::PasswordMismatch;
    try {
        TransactionGuard tx(m_dm.ADOcnn);
        if (editedId > 0) {
            // First: on the server this locks the operator until the commit, so that no other
            // editor of it changes its permissions in between.
            RequireRowAsRead(m_dm, QStringLiteral("OperList"), editedId, rec.asRead);
            // The permissions now stored under the old name must equal those read with the record,
            // or the save fails as Changed. The test is skipped when the record holds no snapshot.
            if (!rec.asRead.isEmpty() && sorted(GrantedPermissions(oldName)) != sorted(rec.grantedAsRead))
                throw DbError(ChangedByOtherText, 2);
        }
        // The duplicate check runs inside the transaction after the row check; returning
        // DuplicateName here leaves without a commit.
        const int existing = m_dm.ScalarInt(QStringLiteral("Select F_ID from OperList Where F_Name = '") +
                                            QuoteSql(name) + QStringLiteral("' "));
        if (existing > 0 && (editedId <= 0 || existing != editedId))
            return SaveOutcome::DuplicateName;

        QVariantMap p{{QStringLiteral("fName"), name},
                      {QStringLiteral("fPassword"), SavePass(rec.password)},
                      {QStringLiteral("mem"), rec.memo},
                      {QStringLiteral("fFlag"), rec.disabled},
                      {QStringLiteral("xtFlag"), rec.ownCustomersOnly}};
        if (editedId > 0) {
            p.insert(QStringLiteral("iID"), editedId);
            // RequireOneRow checks the row count returned by the update of this id.
            RequireOneRow(
                m_dm.Exec(QStringLiteral("Update OperList Set F_Name = :fName,F_Password = :fPassword, F_mem = :mem,"
                                         "F_Flag = :fFlag,F_xtFlag = :xtFlag Where F_ID = :iID"),
                          p));
        } else {
            m_dm.Exec(QStringLiteral("Insert into OperList(F_Name,F_password,F_mem,F_flag,F_xtFlag) "
                                     "Values(:fName,:fPassword,:mem,:fFlag,:xtFlag) "),
                      p);
        }
        // The new name's permissions are replaced wholesale, so an empty list leaves none.
        m_dm.Exec(QStringLiteral("delete from OperLimit where F_OperName = '") + QuoteSql(name) + QStringLiteral("' "));
        // A renamed operator leaves nothing under the old name for a later namesake to inherit.
        if (editedId > 0 && !oldName.trimmed().isEmpty() && oldName.trimmed() != name)
            m_dm.Exec(QStringLiteral("delete from OperLimit where F_OperName = '") + QuoteSql(oldName.trimmed()) +
                      QStringLiteral("' "));
        for (const QString &line : permissions)
            m_dm.Exec(QStringLiteral("insert into OperLimit(F_OperName,F_lmtName)Values('") + QuoteSql(name) +
                      QStringLiteral("','") + QuoteSql(line) + QStringLiteral("')"));
        tx.commit();
    } catch (const DbError &e) {
        // A conflict from the row check, the permission comparison or RequireOneRow gives Changed;
        // any other database error gives Failed.
        return isConflict(e) ? SaveOutcome::Changed : SaveOutcome::Failed;
    }
    return SaveOutcome::Saved;
}

OperatorStore::DeleteOutcome OperatorStore::Delete(const OperatorRecord &op)
{
    try {
        TransactionGuard tx(m_dm.ADOcnn);
        // Another counter's change (a rename above all) or delete since the list read the
        // operator: nothing is deleted, and no permissions of another name.
        RequireRowAsRead(m_dm, QStringLiteral("OperList"), op.id, op.asRead);
        // The delete must remove exactly the one row checked above.
        RequireOneRow(m_dm.Exec(QStringLiteral("delete from OperList where F_ID = ") + QString::number(op.id)));
        // Its permissions go with it, or a new operator of the same name would inherit them.
        m_dm.Exec(QStringLiteral("delete from OperLimit where F_OperName = '") + QuoteSql(op.name) +
                  QStringLiteral("' "));
        tx.commit();
        return DeleteOutcome::Deleted;
    } catch (const DbError &e) {
        return isConflict(e) ? DeleteOutcome::Changed : DeleteOutcome::Failed;
    }
}

OperatorStore::PasswordOutcome OperatorStore::ChangePassword(const QString &oldPass, const QString &newPass,
                                                             const QString &confirm)
{
    // A private dataset is used, and a failed open counts as an operator not found.
    Dataset q(&m_dm.ADOcnn, QStringLiteral("QryPub"));
    try {
        m_dm.Open(q, QStringLiteral("Select F_ID,F_PassWord From OperList Where (F_Name = '") + QuoteSql(CurOperName) +
                         QStringLiteral("')"));
    } catch (const DbError &) {
        return PasswordOutcome::NoOperator;
    }
    if (q.isEmpty())
        return PasswordOutcome::NoOperator;
    if (GetPass(q.asString(QStringLiteral("F_PassWord"))) != oldPass)
        return PasswordOutcome::OldWrong;
    // Compared trimmed but stored untrimmed: "abc " matches "abc", and "abc " is saved.
    if (newPass.trimmed() != confirm.trimmed())
        return PasswordOutcome::NewMismatch;
    try {
        m_dm.Exec(QStringLiteral("Update OperList Set F_PassWord = :fPassword Where F_ID = :iID"),
                  {{QStringLiteral("fPassword"), SavePass(newPass)},
                   {QStringLiteral("iID"), q.asInteger(QStringLiteral("F_ID"))}});
    } catch (const DbError &) {
        return PasswordOutcome::Failed;
    }
    return PasswordOutcome::Changed;
}
