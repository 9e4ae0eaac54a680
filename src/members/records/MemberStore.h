#pragma once
#include "Money.h"
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class Dataset;
class TdmData;

// One member as the editor shows and saves it.
struct MemberRecord {
    int id = 0; // 0 for a new member
    QString code;
    QString name;
    QString sex = QStringLiteral("女");
    QString type;
    QString phone;
    QDate birthday; // invalid: no birthday known
    QDate beginDate;
    QString memo;
    bool disabled = false;
    QString level;
    double discount = 0;
    QString password;
    // The stored values of the columns the editor writes, as the editor read them: a save of
    // the row finds them unchanged, or another counter changed the member meanwhile.
    QVariantMap asRead;
};

// The figures the recharge and card dialogs show of a member.
struct MemberFigures {
    int id = 0; // 0 when no member was found
    QString code, name, phone;
    Money consumption;
    int consumptions = 0;
    Money balance;
};

// The member row a save means: its F_ID and the card number the window showed. A save finds
// the member by both, so a card replaced or a member deleted on another counter since the
// window read it fails instead of moving money against nobody or against someone else.
struct MemberRef {
    qint64 id = 0;
    QString code;
};

// A recharge as the dialog enters it.
struct RechargeEntry {
    int memberId = 0;
    QString code, name;
    QDate date; // joined with the time of day of the save
    Money received;
    Money credited;
    QString memo;
};

// Conditions of the member list's query.
struct MemberListFilter {
    QString fromDate; // "yyyy-MM-dd", empty for an open bound
    QString toDate;
    int searchType = -1; // -1 none, 0 code, 1 name, 2 phone, 3 remarks
    QString searchText;
    int listType = 0;  // side list: 0 member type, 1 level
    QString sideValue; // empty for "全部"
};

// Conditions of the member picker's query.
struct MemberPickFilter {
    QString code, name, phone;
    int listType = 0;
    QString sideValue;
};

// The member register: codes, the editor's save, deletion, recharges, card replacement and the
// figures the order screens move. Values pasted into SQL go through QuoteSql. Outcomes say
// what was refused; reads throw DbError.
class MemberStore {
public:
    explicit MemberStore(TdmData &dm) : m_dm(dm) {}

    static inline const QString WalkInCode = QStringLiteral("000000");
    // Stored for "no birthday"; every date before ShownFrom is shown blank.
    static inline const QString NoDate = QStringLiteral("1900-08-14");
    static inline const QDate ShownFrom{1901, 8, 14};
    static bool ShowsDate(const QDate &d) { return d.isValid() && d >= ShownFrom; }

    // Statements of the lists.
    static QString ListQueryText(const MemberListFilter &f);
    static QString PickerQueryText(const MemberPickFilter &f);
    static QString SideListSql(int listType);
    static QString RechargeQueryText() { return QStringLiteral("select * from t_CZrec where F_mainID = :F_ID "); }
    // Values of the side list (member types or levels held by members), in query order.
    QStringList SideListValues(int listType);

    // A fresh "HY" + today + serial code, for the editor to show.
    QString NewCode();
    // The rate of a level; 0 when there is no such level.
    double LevelRate(const QString &levelName);
    // Levels for the editor's drop-down, highest code first.
    QStringList LevelNames();
    static QString LevelNamesSql() { return QStringLiteral("select F_name from t_zheKou order by F_code desc "); }
    static QString MemberTypesSql()
    {
        return QStringLiteral("select distinct F_name from t_code where (F_name <> '') and F_type = 'hytype' ");
    }

    // The member row with this F_ID (id 0 when there is none).
    MemberRecord Load(int id);
    // The current row of a member query (id 0 when there is none).
    static MemberRecord RecordOf(const Dataset &q);
    static MemberFigures FiguresOf(const Dataset &q);
    // The figures of the member with this code (id 0 when there is none).
    MemberFigures Find(const QString &code);

    enum class SaveOutcome { Saved, EmptyName, PasswordMismatch, Changed, Failed };
    // The editor's save: new member when rec.id is 0, else the row of rec.id, which must still
    // hold rec.asRead (Changed: another counter changed or deleted it; its balance and totals
    // do not count). The code is checked inside the write transaction: a code held by another
    // row is replaced by the next free one, and rec.code tells which code was stored; rec.id
    // and rec.asRead then are the stored row's.
    SaveOutcome Save(MemberRecord &rec, const QString &confirm);

    enum class DeleteOutcome { Deleted, WalkIn, Failed };
    // Deletes the member with its recharges, the headers and lines of its orders, in one
    // transaction. The walk-in member stays: the counter needs it, and its orders are most of
    // the shop's. The member row must still carry the number the list showed; one deleted or
    // renumbered on another counter fails with the conflict text.
    DeleteOutcome Delete(const MemberRef &member);
    static bool IsWalkIn(const QString &code) { return code.trimmed() == WalkInCode; }

    enum class RechargeOutcome { Saved, NoMember, WalkIn, ZeroReceived, ZeroCredited, Failed };
    // A recharge row and the balance raised by the credited amount, in one transaction, both
    // for the member row r.memberId that still carries the number r.code; a row gone or
    // renumbered since it was read fails with the conflict text.
    RechargeOutcome Recharge(const RechargeEntry &r);

    enum class CardOutcome { Saved, NoMember, WalkIn, EmptyCode, PasswordMismatch, CodeTaken, Failed };
    // Gives the member row (still carrying the old number) a new card number and password;
    // its recharges and orders follow the number, all in one transaction. newCode tells the
    // number stored (trimmed).
    CardOutcome ReplaceCard(const MemberRef &member, const QString &newCode, const QString &password,
                            const QString &confirm);

    // The order screens' part, run inside the caller's transaction (they throw DbError and
    // leave the rollback to the caller's guard). The member is read and held for the save;
    // a member gone or renumbered throws the conflict. Amounts are exact: the new figures are
    // worked out in money, not in the database's arithmetic.
    // A paid order counts once, adds its amount and points, and records its cash and card parts;
    void AddOrderFigures(const MemberRef &m, Money amount, double points, Money cash, Money card);
    // a cancelled order takes its count, amount and points back off;
    void TakeOrderFigures(const MemberRef &m, Money amount, double points);
    // a card payment is taken off the balance. With mayOverdraw false a balance too small
    // throws CardShortText; at pick-up a balance may go below zero.
    void TakeCardPayment(const MemberRef &m, Money amount, bool mayOverdraw);
    // a cancelled card payment goes back on the card.
    void ReturnCardPayment(const MemberRef &m, Money amount);
    // Inside a save: the member row still carries the number shown, held for the save; else
    // the conflict is thrown.
    void RequireMember(const MemberRef &m);
    // The member row of a card number inside the save (id 0 when none).
    MemberRef RefOf(const QString &code);

    static inline const QString CardShortText = QStringLiteral("卡上余额不足，请重新收款！");

private:
    TdmData &m_dm;
};

// One member level as the level dialog enters it.
struct LevelRecord {
    int id = 0; // 0 for a new level
    QString code, name;
    double rate = 0;
    double begin = 0, end = 0;
    QVariantMap asRead; // the stored row as the screen read it
};

// Member levels and their discount rates.
class LevelStore {
public:
    explicit LevelStore(TdmData &dm) : m_dm(dm) {}
    static inline const QString NoCardCode = QStringLiteral("0000");
    static bool IsNoCardLevel(const QString &code) { return code.trimmed() == NoCardCode; }
    static QString ListQueryText() { return QStringLiteral("select * from t_zheKou order by F_code"); }

    // The level of the list's current row (id 0 when there is none).
    static LevelRecord RecordOf(const Dataset &q);

    enum class SaveOutcome { Saved, EmptyCode, EmptyName, BadRate, BadInterval, DuplicateCode, Changed, Failed };
    // Checks in the dialog's order, then the insert (id 0) or the update of rec.id, which must
    // still hold rec.asRead.
    SaveOutcome Save(const LevelRecord &rec);
    enum class DeleteOutcome { Deleted, Changed, Failed };
    // Deletes the level as the screen read it; members keep its name and their discount.
    DeleteOutcome Delete(const LevelRecord &level);

private:
    TdmData &m_dm;
};
