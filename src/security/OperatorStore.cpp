/*
 * Provides free functions over the shared data module dmData for operator accounts. They check and
 * complete a login, list login names and permissions, read, save and delete an operator, and
 * change the current operator's password. Permissions live in OperLimit and are keyed by operator
 * name rather than id. Save and Delete therefore rewrite or remove those rows by name in the same
 * transaction as the OperList change. Stored passwords are decoded with GetPass and encoded with
 * SavePass. CompleteLogin sets the global CurOperName, which MayUse and ChangePassword read later.
 */
#include "OperatorStore.h"
#include "Clock.h"
#include "DataDm.h"
#include "IniFile.h"
#include "LoginHost.h"
#include "PubUnit.h"
#include "SqlQuote.h"
#include "SupportLib.h"

namespace OperatorStore {

// Surrounding spaces and letter case are ignored, so " Admin " counts as the super user.
bool IsSuperUser(const QString &name) { return name.trimmed().toLower() == QLatin1String("admin"); }

// The super user passes every permission check without a lookup.
bool MayUse(const QString &code) { return IsSuperUser(CurOperName) || dmData->HasPermission(code); }

LoginCheck CheckLogin(const QString &name, const QString &password)
{
    const QString n = name.trimmed();
    if (n.isEmpty())
        return LoginCheck::EmptyName;
    // Only a row whose F_flag is false, an operator not disabled, lets the login go on; an unknown
    // name and a disabled one both give NoSuchOperator.
    if (dmData->QueryInt(QStringLiteral("select F_ID from OperList where (F_name = '") + QuoteSql(n) +
                         QStringLiteral("')and(F_flag = false) ")) <= 0)
        return LoginCheck::NoSuchOperator;
    // The password is read without the flag filter; the check above has already found an enabled
    // row of this name.
    const QString stored = dmData->QueryString(QStringLiteral("select f_PassWord from OperList Where F_Name = '") +
                                               QuoteSql(n) + QStringLiteral("' "));
    // Exact comparison with letter case; the typed password is not trimmed.
    return GetPass(stored) == password ? LoginCheck::Ok : LoginCheck::WrongPassword;
}

void CompleteLogin(const QString &name, LoginHost *host)
{
    // The name is set first because ApplyPermissions reads CurOperName; the settings slots are
    // loaded before permissions are applied.
    CurOperName = name.trimmed();
    if (SettingsFile)
        SettingsFile->WriteString(QStringLiteral("Config"), QStringLiteral("CurOperName"), CurOperName);
    dmData->LoadSettingSlots();
    if (host)
        host->ApplyPermissions();
    dmData->WriteLog(QStringLiteral("操作员登录成功！"));
    if (host)
        host->ShowOperator(QStringLiteral(" ") + CurOperName);
    // The login time is taken only after everything else has run.
    LoginTime = Clock::now();
}

// Operators with a blank name are left out of the login list.
QStringList LoginNames() { return dmData->ComboItems(QStringLiteral("select F_name from OperList where F_name <> '' ")); }

QStringList OfferedPermissions()
{
    QStringList lines;
    Dataset q(&dmData->ADOcnn, QString());
    // A failed query gives an empty list, not an error.
    if (!dmData->OpenQuery(QStringLiteral("select * from limits where F_flag = true"), &q))
        return lines;
    for (q.first(); !q.eof(); q.next())
        lines << q.asString(QStringLiteral("F_name"));
    return lines;
}

QStringList GrantedPermissions(const QString &name)
{
    QStringList granted;
    Dataset q(&dmData->ADOcnn, QString());
    if (!dmData->OpenQuery(QStringLiteral("select * from OperLimit where F_OperName = '") + QuoteSql(name) +
                               QStringLiteral("' "),
                           &q))
        return granted;
    for (q.first(); !q.eof(); q.next())
        granted << q.asString(QStringLiteral("F_lmtName"));
    return granted;
}

OperatorRecord Load(int id)
{
    OperatorRecord r;
    Dataset q(&dmData->ADOcnn, QString());
    // An unknown id or a failed query returns a default record.
    if (!dmData->OpenQuery(QStringLiteral("select * from OperList where F_ID = ") + QString::number(id), &q) ||
        q.isEmpty())
        return r;
    r.id = int(q.asInteger(QStringLiteral("F_ID")));
    r.name = q.asString(QStringLiteral("F_Name"));
    // The record holds the decoded password, as the editor shows it.
    r.password = GetPass(q.asString(QStringLiteral("F_PassWord")));
    r.memo = q.asString(QStringLiteral("F_Mem"));
    r.disabled = q.asBoolean(QStringLiteral("F_Flag"));
    r.ownCustomersOnly = q.asBoolean(QStringLiteral("F_xtFlag"));
    return r;
}

SaveOutcome Save(const OperatorRecord &rec, const QString &confirm, const QStringList &permissions, int editedId,
                 const QString &oldName)
{
    const QString name = rec.name.trimmed();
    if (name.isEmpty())
        return SaveOutcome::EmptyName;
    if (rec.password != confirm)
        return SaveOutcome::PasswordMismatch;
    // Editing id 5 under its own name finds 5 and passes. Renaming it to a name held by id 7 gives
    // DuplicateName. A new operator (editedId 0) with any existing namesake is refused as well.
    const int existing = dmData->QueryInt(QStringLiteral("Select F_ID from OperList Where F_Name = '") + QuoteSql(name) +
                                          QStringLiteral("' "));
    if (existing > 0 && (editedId <= 0 || existing != editedId))
        return SaveOutcome::DuplicateName;

    Connection &c = dmData->ADOcnn;
    try {
        // A DbError before tx.commit() skips the commit and the save reports Failed.
        TransactionGuard tx(c);
        QVariantMap p{{QStringLiteral("fName"), name},
                      {QStringLiteral("fPassword"), SavePass(rec.password)},
                      {QStringLiteral("mem"), rec.memo},
                      {QStringLiteral("fFlag"), rec.disabled},
                      {QStringLiteral("xtFlag"), rec.ownCustomersOnly}};
        if (editedId > 0) {
            p.insert(QStringLiteral("iID"), editedId);
            c.exec(QStringLiteral("Update OperList Set F_Name = :fName,F_Password = :fPassword, F_mem = :mem,"
                                  "F_Flag = :fFlag,F_xtFlag = :xtFlag Where F_ID = :iID"),
                   p);
        } else {
            c.exec(QStringLiteral("Insert into OperList(F_Name,F_password,F_mem,F_flag,F_xtFlag) "
                                  "Values(:fName,:fPassword,:mem,:fFlag,:xtFlag) "),
                   p);
        }
        // Permissions are replaced wholesale: every row of the name is deleted and the given list
        // inserted, so an empty list leaves the operator with none.
        c.exec(QStringLiteral("delete from OperLimit where F_OperName = '") + QuoteSql(name) + QStringLiteral("' "));
        // A renamed operator leaves nothing under the old name for a later namesake to inherit.
        if (editedId > 0 && !oldName.trimmed().isEmpty() && oldName.trimmed() != name)
            c.exec(QStringLiteral("delete from OperLimit where F_OperName = '") + QuoteSql(oldName.trimmed()) +
                   QStringLiteral("' "));
        for (const QString &line : permissions)
            c.exec(QStringLiteral("insert into OperLimit(F_OperName,F_lmtName)Values('") + QuoteSql(name) +
                   QStringLiteral("','") + QuoteSql(line) + QStringLiteral("')"));
        tx.commit();
    } catch (const DbError &) {
        return SaveOutcome::Failed;
    }
    return SaveOutcome::Saved;
}

bool Delete(int id, const QString &name)
{
    Connection &c = dmData->ADOcnn;
    try {
        TransactionGuard tx(c);
        c.exec(QStringLiteral("delete from OperList where F_ID = ") + QString::number(id));
        // Its permissions go with it, or a new operator of the same name would inherit them.
        c.exec(QStringLiteral("delete from OperLimit where F_OperName = '") + QuoteSql(name) + QStringLiteral("' "));
        tx.commit();
        return true;
    } catch (const DbError &) {
        // Unlike Save, a failed delete shows its own message here and only tells the caller false.
        ShowMess(DmText::DeleteFailed, MessError);
        return false;
    }
}

PasswordOutcome ChangePassword(const QString &oldPass, const QString &newPass, const QString &confirm)
{
    Dataset *q = dmData->QryPub;
    // QryPub is the data module's shared query, so parameters left by an earlier use are cleared
    // first.
    q->clearParams();
    if (!dmData->OpenQuery(QStringLiteral("Select F_ID,F_PassWord From OperList Where (F_Name = '") +
                               QuoteSql(CurOperName) + QStringLiteral("')"),
                           q) ||
        q->isEmpty())
        return PasswordOutcome::NoOperator;
    if (GetPass(q->asString(QStringLiteral("F_PassWord"))) != oldPass)
        return PasswordOutcome::OldWrong;
    // The new password and its confirmation are compared trimmed, but the untrimmed text is saved:
    // "abc " matches "abc", and "abc " is stored.
    if (newPass.trimmed() != confirm.trimmed())
        return PasswordOutcome::NewMismatch;
    // The id is taken before the shared query is closed.
    const qint64 id = q->asInteger(QStringLiteral("F_ID"));
    q->close();
    try {
        dmData->ADOcnn.exec(QStringLiteral("Update OperList Set F_PassWord = :fPassword Where F_ID = :iID"),
                            {{QStringLiteral("fPassword"), SavePass(newPass)}, {QStringLiteral("iID"), id}});
    } catch (const DbError &) {
        return PasswordOutcome::Failed;
    }
    return PasswordOutcome::Changed;
}

} // namespace OperatorStore
