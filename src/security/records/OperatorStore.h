#pragma once
#include <QString>
#include <QStringList>
#include <QVariantMap>

class Dataset;
class LoginHost;
class TdmData;

// One row of OperList as the editor shows it (password in plain text).
struct OperatorRecord {
    int id = 0;
    QString name;
    QString password;
    QString memo;
    bool disabled = false;         // "用户禁用"
    bool ownCustomersOnly = false; // "只看到自己的客户"
    // As read from the database: the stored columns the editor writes and the permissions
    // granted. A save of the operator finds both unchanged, or another counter changed them.
    QVariantMap asRead;
    QStringList grantedAsRead;
};

// The statements and rules of login, operators and password change. Every name pasted into
// SQL goes through QuoteSql. Calls throw DbError unless they return an outcome that says
// the save failed.
class OperatorStore {
public:
    explicit OperatorStore(TdmData &dm) : m_dm(dm) {}

    // "admin" in any letter case, blanks around it ignored.
    static bool IsSuperUser(const QString &name);
    // The current operator may use the action of this permission code.
    bool MayUse(const QString &code);

    enum class LoginCheck { EmptyName, NoSuchOperator, WrongPassword, Ok };
    // Checks of "确定" in the login dialog, in their order. A disabled operator counts as missing.
    LoginCheck CheckLogin(const QString &name, const QString &password);
    // Makes the operator current: config.ini, settings slots, permissions, log line, status
    // panel, login time.
    void CompleteLogin(const QString &name, LoginHost *host);

    // Names for the login's combo box (disabled operators included).
    QStringList LoginNames();
    // The operator list of the permissions screen, disabled operators only when asked.
    void OpenOperatorList(Dataset &query, bool showDisabled);

    // The catalogue lines the editor offers, in query order.
    QStringList OfferedPermissions();
    // Permission names granted to an operator.
    QStringList GrantedPermissions(const QString &name);
    // The row of OperList with this F_ID, with its permissions (id 0 when there is none).
    OperatorRecord Load(int id);
    // The current row of an operator list, without its permissions (id 0 when there is none).
    static OperatorRecord RecordOf(const Dataset &q);

    enum class SaveOutcome { Saved, EmptyName, ControlCharacters, PasswordMismatch, DuplicateName, Changed, Failed };
    // A line break in a name would reach config.ini at login: names refuse control characters.
    static bool HasControlCharacters(const QString &text);
    // Saves an operator with its permissions in one transaction. editedId is 0 for a new
    // operator; oldName is the name the edited operator had, whose rows go when it is renamed.
    // An edited operator must still be as rec.asRead and rec.grantedAsRead say (when they were
    // read), else Changed: another counter changed or deleted it.
    SaveOutcome Save(const OperatorRecord &rec, const QString &confirm, const QStringList &permissions, int editedId,
                     const QString &oldName);

    enum class DeleteOutcome { Deleted, Changed, Failed };
    // Deletes the operator as the list read it, with its OperLimit rows, in one transaction;
    // Changed when another counter changed or deleted it meanwhile, and nothing is deleted.
    DeleteOutcome Delete(const OperatorRecord &op);

    enum class PasswordOutcome { NoOperator, OldWrong, NewMismatch, Changed, Failed };
    // The password change of the current operator.
    PasswordOutcome ChangePassword(const QString &oldPass, const QString &newPass, const QString &confirm);

private:
    TdmData &m_dm;
};
