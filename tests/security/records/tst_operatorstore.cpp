// The operator store without windows.
#include "Dataset.h"
#include "OperatorStore.h"
#include "PubUnit.h"
#include "SaveRace.h"
#include "SqlQuote.h"
#include "SupportLib.h"
#include "TestSupport.h"
#include <QtTest>

using Check = OperatorStore::LoginCheck;
using Save = OperatorStore::SaveOutcome;
using Pass = OperatorStore::PasswordOutcome;
// Registers the three outcome enums with Qt's meta-type system so that QTest::addColumn and QFETCH
// can carry them in data rows. The columns that use Check, Save and Pass need this to compile.
Q_DECLARE_METATYPE(OperatorStore::LoginCheck)
Q_DECLARE_METATYPE(OperatorStore::SaveOutcome)
Q_DECLARE_METATYPE(OperatorStore::PasswordOutcome)

namespace {
// Builds a fresh OperatorStore on the database's data module for each call. Permissions are
// therefore read through a store separate from the one a test is driving.
QStringList granted(TempDb &db, const QString &name) { return OperatorStore(db.dm()).GrantedPermissions(name); }
} // namespace

// Each X_data slot fills a table that QtTest feeds, one row at a time, to the slot X of the same
// name. Each row builds its own TempDb, so no row sees another's writes.
class TestOperatorStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The rows run against three seeded operators: clerk with password pw, gone (disabled,
    // password pw) and O'Hara with password k. Together they show that the name is trimmed and
    // matched in any case, while the password must match exactly.
    void checkLogin_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<Check>("check");
        // A name of only blanks becomes empty after trimming and is reported as EmptyName rather
        // than looked up.
        QTest::newRow("empty name") << "  "
                                    << "" << Check::EmptyName;
        QTest::newRow("unknown") << "nobody"
                                 << "" << Check::NoSuchOperator;
        // gone exists and its password is right, but being disabled gives the same answer as a
        // name that is not there.
        QTest::newRow("disabled counts as missing") << "gone"
                                                    << "pw" << Check::NoSuchOperator;
        QTest::newRow("wrong password") << "clerk"
                                        << "PW" << Check::WrongPassword;
        // The trailing blank makes this password wrong, so passwords are compared as typed, unlike
        // names.
        QTest::newRow("password not trimmed") << "clerk"
                                              << "pw " << Check::WrongPassword;
        QTest::newRow("name trimmed, any case") << " CLERK "
                                                << "pw" << Check::Ok;
        QTest::newRow("quote in name") << "O'Hara"
                                       << "k" << Check::Ok;
        // The quotes are matched as literal text in the name, so no operator is found rather than
        // every row.
        QTest::newRow("injection") << "x' or '1'='1"
                                   << "" << Check::NoSuchOperator;
    }
    void checkLogin()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(Check, check);
        TempDb db;
        db.addOperator("clerk", {}, "pw");
        db.addOperator("gone", {}, "pw", true);
        db.addOperator("O'Hara", {}, "k");
        // rec must stay at zero: a login check answers only through its return value and records
        // no message.
        MessageRecorder rec;
        QCOMPARE(OperatorStore(db.dm()).CheckLogin(name, password), check);
        QCOMPARE(rec.count(), 0);
    }

    void completeLogin()
    {
        TempDb db;
        db.addOperator("clerk", {"301"}, "pw");
        // The padded name must end up trimmed in CurOperName, with one log line written. The 301
        // permission granted at setup becomes usable, while 302, never granted, stays refused.
        OperatorStore(db.dm()).CompleteLogin(QStringLiteral(" clerk "), nullptr);
        QCOMPARE(CurOperName, QStringLiteral("clerk"));
        QCOMPARE(db.logTexts(), QStringList{"操作员登录成功！"});
        OperatorStore store(db.dm());
        QVERIFY(store.MayUse("301"));
        QVERIFY(!store.MayUse("302"));
    }

    // The operators column lists names by F_ID after the save, so a rename keeps its place while
    // an add appends. admin is present in every row before clerk is added.
    void save_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<bool>("editClerk"); // edit "clerk" instead of adding
        QTest::addColumn<Save>("outcome");
        QTest::addColumn<QStringList>("operators"); // names afterwards, by F_ID
        QTest::newRow("empty name") << " "
                                    << ""
                                    << "" << false << Save::EmptyName << QStringList{"admin", "clerk"};
        QTest::newRow("confirmation differs")
            << "new"
            << "a"
            << "b" << false << Save::PasswordMismatch << QStringList{"admin", "clerk"};
        // CLERK clashes with the existing clerk, so the duplicate check ignores case.
        QTest::newRow("name taken") << "CLERK"
                                    << ""
                                    << "" << false << Save::DuplicateName << QStringList{"admin", "clerk"};
        // Editing clerk and renaming it to admin is refused like an add would be, and the list is
        // left unchanged.
        QTest::newRow("rename onto another") << "admin"
                                             << ""
                                             << "" << true << Save::DuplicateName << QStringList{"admin", "clerk"};
        QTest::newRow("new") << " new "
                             << "a"
                             << "a" << false << Save::Saved << QStringList{"admin", "clerk", "new"};
        // Saving an operator under its own unchanged name is not counted as a duplicate.
        QTest::newRow("keep own name") << "clerk"
                                       << "b"
                                       << "b" << true << Save::Saved << QStringList{"admin", "clerk"};
        // cashier takes clerk's place in the F_ID order, so a rename updates the existing row
        // instead of inserting a new one.
        QTest::newRow("rename") << "cashier"
                                << ""
                                << "" << true << Save::Saved << QStringList{"admin", "cashier"};
    }
    void save()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, confirm);
        QFETCH(bool, editClerk);
        QFETCH(Save, outcome);
        QFETCH(QStringList, operators);
        TempDb db;
        // clerk starts with two permissions, so a successful edit must replace them with the
        // single perms entry, not add to them.
        const int clerk = db.addOperator("clerk", {"301", "302"});
        OperatorStore store(db.dm());
        OperatorRecord rec;
        rec.name = name;
        rec.password = password;
        rec.memo = QStringLiteral("早班");
        const QStringList perms{"收取衣物"};
        // An id of 0 with an empty old name means add. Editing passes clerk's id and its current
        // name so the store knows which row and which permission rows to change.
        QCOMPARE(store.Save(rec, confirm, perms, editClerk ? clerk : 0, editClerk ? "clerk" : ""), outcome);
        QStringList names;
        for (const Row &r : db.cnn().select(QStringLiteral("select F_Name from OperList order by F_ID")).rows)
            names << r.value(0).toString();
        QCOMPARE(names, operators);
        if (outcome != Save::Saved)
            return;
        // Saved rows are looked up under the trimmed name, as the " new " row shows.
        const QString saved = name.trimmed();
        QCOMPARE(granted(db, saved), perms);
        // Nothing stays under a name that is gone.
        if (saved != "clerk" && editClerk)
            QCOMPARE(granted(db, "clerk"), QStringList{});
        // Reloads by the stored id so the password and memo can be checked round-trip. Load
        // returns the password as it was typed.
        const OperatorRecord back =
            store.Load(db.dm().QueryInt("select max(F_ID) from OperList where F_Name = '" + saved + "'"));
        QCOMPARE(back.password, password);
        QCOMPARE(back.memo, QStringLiteral("早班"));
    }

    // Triggers make OperLimit writes fail. A save or delete must then report Failed and leave
    // OperList untouched, so operator and permission rows change together or not at all.
    void failedSaveAndDeleteWriteNothing()
    {
        TempDb db;
        const int clerk = db.addOperator("clerk", {"301"});
        // In SQLite, raise(abort) inside a trigger makes the triggering statement fail with the
        // given message.
        db.exec("create trigger refuse before insert on OperLimit begin select raise(abort, 'refused'); end");
        OperatorStore store(db.dm());
        OperatorRecord rec;
        rec.name = "new";
        QCOMPARE(store.Save(rec, "", {"收取衣物"}, 0, ""), Save::Failed);
        QCOMPARE(db.dm().QueryInt("select count(*) from OperList where F_Name = 'new'"), 0);

        db.exec("create trigger refuse2 before delete on OperLimit begin select raise(abort, 'refused'); end");
        // Permission deletes are refused, so the delete fails and clerk's row survives. After the
        // trigger is dropped, the same call removes the operator and its grants.
        QCOMPARE(store.Delete(store.Load(clerk)), OperatorStore::DeleteOutcome::Failed);
        QCOMPARE(db.dm().QueryInt("select count(*) from OperList where F_Name = 'clerk'"), 1);
        db.exec("drop trigger refuse2");
        QCOMPARE(store.Delete(store.Load(clerk)), OperatorStore::DeleteOutcome::Deleted);
        QCOMPARE(db.dm().QueryInt("select count(*) from OperList where F_Name = 'clerk'"), 0);
        QCOMPARE(granted(db, "clerk"), QStringList{});
    }

    // What another counter did to the operator since the editor or the list read it.
    void savesAndDeletesOnlyTheOperatorRead_data()
    {
        // Each statement changes clerk through a second connection after the editor or list has
        // already loaded it.
        QTest::addColumn<QString>("other"); // the other counter's statement
        QTest::addColumn<bool>("deleting"); // false: the editor saves
        const QString renamed = "update OperList set F_Name = 'cashier' where F_Name = 'clerk'";
        const QString gone = "delete from OperList where F_Name = 'clerk'";
        QTest::newRow("save: renamed") << renamed << false;
        QTest::newRow("save: password changed")
            << "update OperList set F_PassWord = '" + QuoteSql(SavePass("new")) + "' where F_Name = 'clerk'" << false;
        QTest::newRow("save: disabled") << "update OperList set F_Flag = 1 where F_Name = 'clerk'" << false;
        QTest::newRow("save: permission granted")
            << "insert into OperLimit(F_OperName,F_lmtName) values('clerk','取衣结单')" << false;
        QTest::newRow("save: permission taken") << "delete from OperLimit where F_OperName = 'clerk'" << false;
        QTest::newRow("save: deleted") << gone << false;
        QTest::newRow("delete: renamed") << renamed << true;
        QTest::newRow("delete: deleted") << gone << true;
    }
    // A write from the stale record must be refused and leave both tables identical to the
    // snapshot. The same write from a fresh reload must then succeed, except where the operator no
    // longer exists.
    void savesAndDeletesOnlyTheOperatorRead()
    {
        QFETCH(QString, other);
        QFETCH(bool, deleting);
        TempDb db;
        const int clerk = db.addOperator("clerk", {"301"}, "pw");
        OperatorStore store(db.dm());
        const OperatorRecord read = store.Load(clerk);
        TdmData counter2;
        QVERIFY(counter2.ConnectTo(db.dbFile()));
        counter2.Exec(other);
        // Every cell of every row in both tables is joined as text and ordered by F_ID, so any
        // changed value shows in the comparison.
        auto snapshot = [&] {
            QStringList l;
            for (const char *table : {"OperList", "OperLimit"})
                for (const Row &r : db.cnn().select(QStringLiteral("select * from %1 order by F_ID").arg(table)).rows) {
                    QStringList cells;
                    for (const QVariant &v : r)
                        cells << v.toString();
                    l << cells.join('|');
                }
            return l;
        };
        const QStringList before = snapshot();
        // 1 means written and 0 means refused because the operator changed. For a save, -1 covers
        // any other outcome, so expecting 0 rules out Failed. For a delete, any outcome other than
        // Deleted gives 0.
        auto write = [&](const OperatorRecord &op) {
            if (deleting)
                return int(store.Delete(op)) == int(OperatorStore::DeleteOutcome::Deleted) ? 1 : 0;
            OperatorRecord typed = op;
            typed.memo = "晚班";
            // The record's own password serves as the confirmation, so only a stale read can stop
            // the save.
            const Save out = store.Save(typed, typed.password, {"收取衣物", "撤消订单"}, op.id, op.name);
            return out == Save::Saved ? 1 : out == Save::Changed ? 0 : -1;
        };
        QCOMPARE(write(read), 0);
        QCOMPARE(snapshot(), before);
        const OperatorRecord fresh = store.Load(clerk);
        // An id of 0 from Load marks the deleted rows; there is nothing left to write and the
        // snapshot already proved nothing was restored.
        if (fresh.id == 0)
            return; // deleted: nothing to read again, and nothing came back
        // In the renamed rows the fresh record carries cashier, so the second write acts under the
        // new name.
        QCOMPARE(write(fresh), 1);
        if (deleting) {
            QCOMPARE(db.dm().QueryInt("select count(*) from OperList where F_ID = " + QString::number(clerk)), 0);
            QCOMPARE(granted(db, fresh.name), QStringList{});
        } else {
            QCOMPARE(store.Load(clerk).memo, QStringLiteral("晚班"));
            QCOMPARE(granted(db, fresh.name), (QStringList{"收取衣物", "撤消订单"}));
        }
    }

    // Two counters edit the same operator at once: the first to hold it saves.
    void interleavedSavesOneWins()
    {
        TempDb db;
        const int clerk = db.addOperator("clerk", {"301"}, "pw");
        TdmData counter2;
        QVERIFY(counter2.ConnectTo(db.dbFile()));
        // Both counters load the same record through separate connections before either saves.
        OperatorRecord first = OperatorStore(db.dm()).Load(clerk), second = OperatorStore(counter2).Load(clerk);
        first.memo = "第一";
        second.memo = "第二";
        Save a = Save::Failed, b = Save::Failed;
        // The two saves run interleaved on the shared database. The first must win, and the second
        // must report Changed rather than Failed or overwriting.
        QVERIFY(InterleaveSaves(
            db, db.dm(), [&] { a = OperatorStore(db.dm()).Save(first, "pw", {"收取衣物"}, clerk, "clerk"); },
            [&] { b = OperatorStore(counter2).Save(second, "pw", {"取衣结单"}, clerk, "clerk"); }));
        QCOMPARE(a, Save::Saved);
        QCOMPARE(b, Save::Changed);
        QCOMPARE(OperatorStore(db.dm()).Load(clerk).memo, QStringLiteral("第一"));
        // The second counter's 取衣结单 grant never lands; only the first save's permissions remain.
        QCOMPARE(granted(db, "clerk"), QStringList{"收取衣物"});
    }

    // With false the disabled gone is hidden, leaving admin and clerk (2 rows); with true it is
    // included (3 rows). LoginNames lists the disabled operator as well.
    void operatorList()
    {
        TempDb db;
        db.addOperator("clerk", {});
        db.addOperator("gone", {}, "", true);
        Dataset q(&db.cnn(), QStringLiteral("QryOper"));
        OperatorStore store(db.dm());
        store.OpenOperatorList(q, false);
        QCOMPARE(q.recordCount(), 2);
        store.OpenOperatorList(q, true);
        QCOMPARE(q.recordCount(), 3);
        QCOMPARE(store.LoginNames(), (QStringList{"admin", "clerk", "gone"}));
    }

    // The change applies to whoever CurOperName names. The stored column is the password Load
    // returns afterwards.
    void changePassword_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("oldPass");
        QTest::addColumn<QString>("newPass");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<Pass>("outcome");
        QTest::addColumn<QString>("stored");
        // An unknown current operator gives NoOperator, and clerk keeps pw.
        QTest::newRow("no such operator") << "nobody"
                                          << "pw"
                                          << "n"
                                          << "n" << Pass::NoOperator << "pw";
        QTest::newRow("old wrong") << "clerk"
                                   << "PW"
                                   << "n"
                                   << "n" << Pass::OldWrong << "pw";
        QTest::newRow("confirmation differs") << "clerk"
                                              << "pw"
                                              << "n"
                                              << "m" << Pass::NewMismatch << "pw";
        // "n " and " n" match once trimmed, yet "n " is stored as typed: only the comparison
        // trims.
        QTest::newRow("blanks around confirmation") << "clerk"
                                                    << "pw"
                                                    << "n "
                                                    << " n" << Pass::Changed << "n ";
        QTest::newRow("changed") << "clerk"
                                 << "pw"
                                 << "新"
                                 << "新" << Pass::Changed << "新";
    }
    void changePassword()
    {
        QFETCH(QString, current);
        QFETCH(QString, oldPass);
        QFETCH(QString, newPass);
        QFETCH(QString, confirm);
        QFETCH(Pass, outcome);
        QFETCH(QString, stored);
        TempDb db;
        const int clerk = db.addOperator("clerk", {}, "pw");
        // ChangePassword takes no name and works on this global, so each row sets it before the
        // call.
        CurOperName = current;
        OperatorStore store(db.dm());
        QCOMPARE(store.ChangePassword(oldPass, newPass, confirm), outcome);
        QCOMPARE(store.Load(clerk).password, stored);
    }
};

// QTEST_MAIN supplies main, builds the application object and runs every private slot, with each
// _data slot feeding its test.
QTEST_MAIN(TestOperatorStore)
#include "tst_operatorstore.moc"
