// The member register's rules and saves, without windows.
#include "Clock.h"
#include "Dataset.h"
#include "MemberStore.h"
#include "SaveRace.h"
#include "ShopRows.h"
#include <QtTest>

namespace {
// A shop on 2026-12-12 at 15:30:05.
struct FixedDb : TempDb {
    // Pins the clock to 2026-12-12 15:30:05 for the whole test, so new codes fall in the
    // HY20261212 series and recharge rows get the time 15:30:05.
    FixedDb() { Clock::setFixed(QDateTime(QDate(2026, 12, 12), QTime(15, 30, 5))); }
};

// Flattens each result row into its cells joined by '|', so whole tables can be compared as string
// lists; cells go through QVariant::toString, so a boolean reads "false" and 8.5 reads "8.5". For
// example, a row (HY001, 甲) becomes "HY001|甲".
QStringList rows(TempDb &db, const QString &sql)
{
    QStringList l;
    for (const Row &r : db.cnn().select(sql).rows) {
        QStringList cells;
        for (const QVariant &v : r)
            cells << v.toString();
        l << cells.join(QLatin1Char('|'));
    }
    return l;
}

// Sets only the name and a begin date equal to the fixed day; every other field keeps the
// MemberRecord default, so id 0 marks the record as new.
MemberRecord newMember(const QString &name)
{
    MemberRecord r;
    r.name = name;
    r.beginDate = QDate(2026, 12, 12);
    return r;
}

// Writes a recharge row straight into t_CZrec, copying code, name and F_ID from the member, and
// leaves the member's balance untouched. The amount fills both F_SKprice and F_SJprice because
// both use %2. If no member has the code, the insert-select adds no row.
void addRecharge(TempDb &db, const QString &code, double amount)
{
    db.exec(QStringLiteral("insert into t_CZrec(F_code,F_name,F_mainID,F_date,F_SKprice,F_SJprice) "
                           "select F_code,F_name,F_ID,'2024-02-01 09:00:00',%2,%2 from t_client where F_code = '%1'")
                .arg(code)
                .arg(amount));
}
} // namespace

class TestMemberStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs after every test function and unpins the clock with a null QDateTime, so the fixed time
    // does not carry into a test that builds its own database.
    void cleanup() { Clock::setFixed(QDateTime()); }

    void consecutiveCodesOfTheDay()
    {
        FixedDb db;
        // A member coded for 2026-12-11 belongs to another day's series, so it must not push the
        // first code of the 12th past 001.
        Fixture::addMember(db, "HY20261211007", "昨天", "1"); // another day's series
        MemberStore s(db.dm());
        MemberRecord a = newMember("甲");
        // NewCode only proposes a code; nothing is stored until Save.
        a.code = s.NewCode();
        QCOMPARE(a.code, QStringLiteral("HY20261212001"));
        // An empty confirmation is accepted here because the new record's password is empty too.
        QCOMPARE(s.Save(a, QString()), MemberStore::SaveOutcome::Saved);
        // Continuous add: the box still shows the code just stored when the next save starts.
        MemberRecord b = newMember("乙");
        // Gives b the code that a already holds. Save is expected to replace the taken code with
        // the next free one of the day, 002, and to write it back into b.code.
        b.code = a.code;
        QCOMPARE(s.Save(b, QString()), MemberStore::SaveOutcome::Saved);
        QCOMPARE(b.code, QStringLiteral("HY20261212002"));
        QCOMPARE(rows(db, "select F_code, F_name from t_client where F_code like 'HY20261212%' order by F_ID"),
                 (QStringList{"HY20261212001|甲", "HY20261212002|乙"}));
        // Save writes the new row's F_ID back into the record, and later rows get larger ids.
        QVERIFY(b.id > a.id && a.id > 0);
    }

    void newMemberStoresWhatWasTyped()
    {
        FixedDb db;
        MemberStore s(db.dm());
        MemberRecord r = newMember("  王芳 ");
        r.code = s.NewCode();
        r.phone = " 139 ";
        r.level = " 金卡 ";
        r.discount = 8.5;
        r.password = " 12 ";
        r.memo = " 备注 ";
        // The confirmation "12  " still matches because the password " 12 " is compared after
        // trimming.
        QCOMPARE(s.Save(r, "12  "), MemberStore::SaveOutcome::Saved);
        // Expected stored values: name, phone, level and password are trimmed, but the memo keeps
        // its spaces. Sex defaults to 女. The empty birthday is stored as 1900-08-14, and the edit
        // date is the fixed day. Points, totals and balance start at 0, and F_flag is false.
        QCOMPARE(rows(db, "select F_name, F_sex, F_phone, F_CSdate, F_beginDate, F_HYjibie, F_HYzhekou, F_HYpass, "
                          "F_memo1, F_editDate, F_HYjifen, F_XFprice, F_XFnum, F_YEprice, F_flag from t_client "
                          "where F_ID = " +
                              QString::number(r.id)),
                 QStringList{"王芳|女|139|1900-08-14|2026-12-12|金卡|8.5|12| 备注 |2026-12-12|0|0|0|0|false"});
        // Read back: the stand-in date is no birthday.
        const MemberRecord back = s.Load(r.id);
        // Load turns the stored 1900-08-14 back into an invalid QDate, so the editor shows no
        // birthday.
        QVERIFY(!back.birthday.isValid());
        QCOMPARE(back.name, QStringLiteral("王芳"));

        // The record now carries the id from the first save, so this second Save updates the same
        // row and does not insert another.
        r.birthday = QDate(1990, 5, 6);
        r.sex = "男";
        QCOMPARE(s.Save(r, "12"), MemberStore::SaveOutcome::Saved);
        QCOMPARE(s.Load(r.id).birthday, QDate(1990, 5, 6));
        QCOMPARE(s.Load(r.id).sex, QStringLiteral("男"));
    }

    void refusedSaves_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<int>("outcome");
        // A blank name is refused even though the confirmation matches the password "p"; the name
        // check therefore does not depend on the password.
        QTest::newRow("blank name") << "  "
                                    << "p" << int(MemberStore::SaveOutcome::EmptyName);
        QTest::newRow("confirmation differs") << "甲"
                                              << "q" << int(MemberStore::SaveOutcome::PasswordMismatch);
    }
    void refusedSaves()
    {
        QFETCH(QString, name);
        QFETCH(QString, confirm);
        QFETCH(int, outcome);
        FixedDb db;
        MemberStore s(db.dm());
        // Snapshot of every t_client row. A refused save must leave the table byte-for-byte the
        // same.
        const QStringList before = rows(db, "select * from t_client");
        MemberRecord r = newMember(name);
        r.password = "p";
        QCOMPARE(int(s.Save(r, confirm)), outcome);
        QCOMPARE(rows(db, "select * from t_client"), before);
    }

    void failedSaveWritesNothing()
    {
        FixedDb db;
        // The trigger aborts every insert into t_client, so the store's insert fails inside the
        // database.
        db.exec("CREATE TRIGGER no_insert BEFORE INSERT ON t_client BEGIN SELECT RAISE(ABORT, 'locked'); END");
        MemberRecord r = newMember("甲");
        r.code = "HY20261212001";
        QCOMPARE(MemberStore(db.dm()).Save(r, QString()), MemberStore::SaveOutcome::Failed);
        // On failure the record keeps id 0, and no transaction is left open on the connection.
        QCOMPARE(r.id, 0);
        QCOMPARE(db.dm().ScalarInt("select count(*) from t_client where F_name = '甲'"), 0);
        QVERIFY(!db.cnn().inTransaction());
    }

    void editKeepsTotalsAndAvoidsAnotherMembersCode()
    {
        FixedDb db;
        Fixture::addMember(db, "HY001", "甲", "1");
        Fixture::addMember(db, "HY002", "乙", "2");
        MemberStore s(db.dm());
        // The fixture member starts with 120 points, 1234.5 spent, 7 orders and a balance of 300.
        // The edit below must leave all four as they are.
        MemberRecord r = s.Load(db.dm().ScalarInt("select F_ID from t_client where F_code = 'HY001'"));
        r.name = "甲二";
        // The stored password doubles as the confirmation, since the edit does not change it.
        QCOMPARE(s.Save(r, r.password), MemberStore::SaveOutcome::Saved);
        QCOMPARE(rows(db, "select F_code, F_name, F_HYjifen, F_XFprice, F_XFnum, F_YEprice from t_client "
                          "where F_ID = " +
                              QString::number(r.id)),
                 QStringList{"HY001|甲二|120|1234.5|7|300"});
        // A code that became another member's is replaced by the next free one of the day.
        r.code = "HY002";
        // HY002 already belongs to another member, so Save is expected to give this member
        // HY20261212001 instead. The other member's HY002 row stays the only one with that code.
        QCOMPARE(s.Save(r, r.password), MemberStore::SaveOutcome::Saved);
        QCOMPARE(r.code, QStringLiteral("HY20261212001"));
        QCOMPARE(db.dm().ScalarInt("select count(*) from t_client where F_code = 'HY002'"), 1);
    }

    // What another counter did to the member since the editor read it.
    void editorSavesOnlyTheRowItRead_data()
    {
        QTest::addColumn<QString>("other"); // the other counter's statement
        QTest::addColumn<bool>("saved");
        QTest::newRow("name changed") << "update t_client set F_name = '乙' where F_code = 'HY001'" << false;
        QTest::newRow("discount changed") << "update t_client set F_HYzhekou = 8 where F_code = 'HY001'" << false;
        QTest::newRow("card replaced") << "update t_client set F_code = 'HY009' where F_code = 'HY001'" << false;
        QTest::newRow("deleted") << "delete from t_client where F_code = 'HY001'" << false;
        // This statement touches only the balance, order count, spending, points, F_XJ and F_K.
        // The test expects the editor's save to go through, so changes to these columns do not
        // count as a conflict, while the rows above that change name, discount, code or existence
        // do.
        QTest::newRow("paid by card and recharged")
            << "update t_client set F_YEprice = F_YEprice - 20, F_XFprice = F_XFprice + 20, F_XFnum = F_XFnum + 1, "
               "F_HYjifen = F_HYjifen + 20, F_XJ = 0, F_K = 20 where F_code = 'HY001'"
            << true;
    }
    void editorSavesOnlyTheRowItRead()
    {
        QFETCH(QString, other);
        QFETCH(bool, saved);
        FixedDb db;
        Fixture::addMember(db, "HY001", "甲", "1");
        MemberStore s(db.dm());
        // The editor's snapshot comes from the list query, as on screen, so RecordOf sees exactly
        // the columns the list read.
        Dataset list(&db.cnn(), QString());
        db.dm().Open(list, MemberStore::ListQueryText({}));
        QVERIFY(list.locate("F_code", "HY001"));
        MemberRecord r = MemberStore::RecordOf(list); // what the editor shows
        r.name = "甲二";
        r.discount = 9;
        // A second connection to the same database file stands for another counter that writes
        // between the editor's read and its save.
        TdmData counter2;
        QVERIFY(counter2.ConnectTo(db.dbFile()));
        counter2.Exec(other);
        const QString sql = "select * from t_client where F_ID = " + QString::number(r.id);
        const QStringList before = rows(db, sql);
        // A conflicting change must turn the save into Changed, with no write at all.
        QCOMPARE(s.Save(r, r.password), saved ? MemberStore::SaveOutcome::Saved : MemberStore::SaveOutcome::Changed);
        if (saved) {
            // The name and discount come from the editor. The balance 280 (300 − 20) and order
            // count 8 (7 + 1) come from the other counter's payment, so the save kept them.
            QCOMPARE(rows(db, "select F_name, F_HYzhekou, F_YEprice, F_XFnum from t_client where F_ID = " +
                                  QString::number(r.id)),
                     QStringList{"甲二|9|280|8"});
            return;
        }
        // The refused save leaves the row exactly as the other counter left it and no transaction
        // open.
        QCOMPARE(rows(db, sql), before);
        QVERIFY(!db.cnn().inTransaction());
        // Read again, the member saves.
        db.dm().Open(list, MemberStore::ListQueryText({}));
        // After a delete the row cannot be found again, so the test ends here.
        if (!list.locate("F_ID", r.id))
            return; // deleted: nothing to read again, and nothing came back
        MemberRecord fresh = MemberStore::RecordOf(list);
        fresh.name = "甲三";
        // A fresh snapshot taken after the other counter's change saves normally, so Changed only
        // reflects a stale read.
        QCOMPARE(s.Save(fresh, fresh.password), MemberStore::SaveOutcome::Saved);
        QCOMPARE(db.dm().ScalarText("select F_name from t_client where F_ID = " + QString::number(r.id)),
                 QStringLiteral("甲三"));
    }

    // Two counters save the same member, or the same level, at once.
    void interleavedSavesOneWins_data()
    {
        QTest::addColumn<bool>("level"); // false: the member editor
        QTest::newRow("member") << false;
        QTest::newRow("level") << true;
    }
    void interleavedSavesOneWins()
    {
        QFETCH(bool, level);
        FixedDb db;
        Fixture::addMember(db, "HY001", "甲", "1");
        db.exec("insert into t_zheKou(F_code,F_name,F_rate) values('0001','金卡',8.5)");
        TdmData counter2;
        QVERIFY(counter2.ConnectTo(db.dbFile()));
        const QString table = level ? "t_zheKou" : "t_client";
        const QString sql = level ? LevelStore::ListQueryText() : MemberStore::ListQueryText({});
        // q1 reads through this test's connection and q2 through counter2's, so each save runs
        // against a snapshot taken on its own connection before either save.
        Dataset q1(&db.cnn(), QString()), q2(&counter2.ADOcnn, QString());
        db.dm().Open(q1, sql);
        counter2.Open(q2, sql);
        QVERIFY(q1.locate("F_code", level ? "0001" : "HY001") && q2.locate("F_code", level ? "0001" : "HY001"));
        // Both record kinds are declared so one lambda body serves both rows. The chained
        // assignments below set names on the unused pair too, which does no harm.
        MemberRecord m1, m2;
        LevelRecord l1, l2;
        if (level) {
            l1 = LevelStore::RecordOf(q1);
            l2 = LevelStore::RecordOf(q2);
        } else {
            m1 = MemberStore::RecordOf(q1);
            m2 = MemberStore::RecordOf(q2);
        }
        m1.name = l1.name = "第一";
        m2.name = l2.name = "第二";
        int first = -1, second = -1;
        // Only the expectations below are fixed here: the save passed first must come back Saved
        // and the one passed second Changed, and only the first name may be stored.
        QVERIFY(InterleaveSaves(
            db, db.dm(),
            [&] { first = level ? int(LevelStore(db.dm()).Save(l1)) : int(MemberStore(db.dm()).Save(m1, QString())); },
            [&] {
                second = level ? int(LevelStore(counter2).Save(l2)) : int(MemberStore(counter2).Save(m2, QString()));
            }));
        QCOMPARE(first, level ? int(LevelStore::SaveOutcome::Saved) : int(MemberStore::SaveOutcome::Saved));
        QCOMPARE(second, level ? int(LevelStore::SaveOutcome::Changed) : int(MemberStore::SaveOutcome::Changed));
        QCOMPARE(rows(db, "select F_name from " + table + " where F_code = '" + (level ? "0001" : "HY001") + "'"),
                 QStringList{"第一"});
    }

    void levelRate()
    {
        FixedDb db;
        db.exec("insert into t_zheKou(F_code,F_name,F_rate) values('0001','金卡',8.5)");
        MemberStore s(db.dm());
        // The level name is trimmed before the lookup.
        QCOMPARE(s.LevelRate(" 金卡 "), 8.5);
        // An unknown level gives a rate of 0.0 rather than an error.
        QCOMPARE(s.LevelRate("没有的级别"), 0.0);
        // A quote in the name must neither break the query nor match anything.
        QCOMPARE(s.LevelRate("O'Neil"), 0.0);
        QCOMPARE(s.LevelNames().first(), QStringLiteral("金卡")); // highest code first
    }

    void deleteTakesRechargesOrdersAndLines()
    {
        FixedDb db;
        Fixture::addMember(db, "HY001", "甲", "1");
        Fixture::addMember(db, "HY002", "乙", "2");
        // Order "oo" gets two detail lines (see the count of 2 in failedDeleteKeepsEverything), so
        // the distinct below keeps one code per order.
        Fixture::addOrder(db, "XY20240105001", "HY001", "oo");
        Fixture::addOrder(db, "XY20240105002", "HY002", "o");
        addRecharge(db, "HY001", 50);
        addRecharge(db, "HY002", 60);
        MemberStore s(db.dm());
        // The reference is taken once and reused after the member is gone, which is how a stale
        // screen would call Delete.
        const MemberRef first = s.RefOf("HY001");
        QCOMPARE(s.Delete(first), MemberStore::DeleteOutcome::Deleted);
        // Deleted already (by another counter): no success told.
        QCOMPARE(s.Delete(first), MemberStore::DeleteOutcome::Failed);
        QCOMPARE(SaveFailureText(), ChangedByOtherText);
        // The walk-in member and its orders stay.
        Fixture::addOrder(db, "XY20240105003", "000000", "o");
        // The walk-in member 000000 is refused with its own outcome. The test then removes the
        // walk-in order itself, so the table checks below see only what Delete left.
        QCOMPARE(s.Delete(s.RefOf("000000")), MemberStore::DeleteOutcome::WalkIn);
        db.exec("delete from XYbillM where F_KHcode = '000000'");
        db.exec("delete from XYbillD where F_code = 'XY20240105003'");
        // Only HY002's member row, recharge, order and lines survive; HY001's row, recharges,
        // orders and order lines all went with the member.
        QCOMPARE(rows(db, "select F_code from t_client where F_code like 'HY%'"), QStringList{"HY002"});
        QCOMPARE(rows(db, "select F_code from t_CZrec"), QStringList{"HY002"});
        QCOMPARE(rows(db, "select F_code from XYbillM"), QStringList{"XY20240105002"});
        QCOMPARE(rows(db, "select distinct F_code from XYbillD"), QStringList{"XY20240105002"});
    }

    void failedDeleteKeepsEverything()
    {
        FixedDb db;
        Fixture::addMember(db, "HY001", "甲", "1");
        Fixture::addOrder(db, "XY20240105001", "HY001", "oo");
        addRecharge(db, "HY001", 50);
        // The last step fails, after the member, its recharges and lines went.
        db.exec("CREATE TRIGGER no_delete BEFORE DELETE ON XYbillM BEGIN SELECT RAISE(ABORT, 'locked'); END");
        MemberStore s(db.dm());
        QCOMPARE(s.Delete(s.RefOf("HY001")), MemberStore::DeleteOutcome::Failed);
        QCOMPARE(db.dm().ScalarInt("select count(*) from t_client where F_code = 'HY001'"), 1);
        QCOMPARE(db.dm().ScalarInt("select count(*) from t_CZrec"), 1);
        QCOMPARE(db.dm().ScalarInt("select count(*) from XYbillD"), 2);
        QCOMPARE(db.dm().ScalarInt("select count(*) from XYbillM"), 1);
    }

    void recharge_data()
    {
        // The memberId column picks the case: −1 uses HY001's real id, −2 keeps that id but types
        // HY002's code, −3 uses the walk-in member, and 0 means no member and an empty code.
        QTest::addColumn<int>("memberId"); // -1: the member's own
        QTest::addColumn<double>("received");
        QTest::addColumn<double>("credited");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<double>("balance");
        const int saved = int(MemberStore::RechargeOutcome::Saved);
        // The balance grows by the credited amount, not by the amount received: 300 + 120 = 420,
        // 300 + 95.5 = 395.5, 300 − 50 = 250. A negative amount is still saved.
        QTest::newRow("bonus credited") << -1 << 100.0 << 120.0 << saved << 420.0;
        QTest::newRow("fee kept") << -1 << 100.0 << 95.5 << saved << 395.5;
        QTest::newRow("negative") << -1 << -50.0 << -50.0 << saved << 250.0;
        // A number typed over the member shown: neither member is credited.
        QTest::newRow("another member's number")
            << -2 << 100.0 << 100.0 << int(MemberStore::RechargeOutcome::Failed) << 300.0;
        QTest::newRow("walk-in member") << -3 << 100.0 << 100.0 << int(MemberStore::RechargeOutcome::WalkIn) << 300.0;
        // A zero in either amount is refused, even when the other one is set.
        QTest::newRow("nothing received")
            << -1 << 0.0 << 10.0 << int(MemberStore::RechargeOutcome::ZeroReceived) << 300.0;
        QTest::newRow("nothing credited")
            << -1 << 100.0 << 0.0 << int(MemberStore::RechargeOutcome::ZeroCredited) << 300.0;
        QTest::newRow("no member") << 0 << 100.0 << 100.0 << int(MemberStore::RechargeOutcome::NoMember) << 300.0;
    }
    void recharge()
    {
        QFETCH(int, memberId);
        QFETCH(double, received);
        QFETCH(double, credited);
        QFETCH(int, outcome);
        QFETCH(double, balance);
        FixedDb db;
        Fixture::addMember(db, "HY001", "甲", "1");
        Fixture::addMember(db, "HY002", "乙", "2");
        const int id = db.dm().ScalarInt("select F_ID from t_client where F_code = 'HY001'");
        // The code " HY001 " and the memo " 现金 " are trimmed on the way in, and the stored row
        // shows HY001 and 现金. The date 2026-12-01 is stored with the clock's time, 15:30:05.
        RechargeEntry r{memberId < 0 ? id : memberId, " HY001 ", "甲", QDate(2026, 12, 1), Money::fromDouble(received),
                        Money::fromDouble(credited),  " 现金 "};
        if (memberId == 0)
            r.code.clear();
        // The id is HY001's but the code is HY002's. The store must refuse the mismatch, credit
        // neither member and report the change-by-other text.
        if (memberId == -2)
            r.code = "HY002";
        if (memberId == -3) {
            // The walk-in row's id is looked up from the fixture, so the id and code agree and
            // only the walk-in rule can refuse it.
            r.memberId = db.dm().ScalarInt("select F_ID from t_client where F_code = '000000'");
            r.code = "000000";
        }
        QCOMPARE(int(MemberStore(db.dm()).Recharge(r)), outcome);
        QCOMPARE(db.dm().ScalarFloat("select F_YEprice from t_client where F_code = 'HY001'"), balance);
        // HY002's balance never moves in any row of the data.
        QCOMPARE(db.dm().ScalarFloat("select F_YEprice from t_client where F_code = 'HY002'"), 300.0);
        if (memberId == -2)
            QCOMPARE(SaveFailureText(), ChangedByOtherText);
        if (outcome == int(MemberStore::RechargeOutcome::Saved))
            QCOMPARE(rows(db, "select F_code, F_name, F_mainID, F_date, F_SKprice, F_SJprice, F_memo1, F_operName "
                              "from t_CZrec"),
                     QStringList{QStringLiteral("HY001|甲|%1|2026-12-01 15:30:05|%2|%3|现金|admin")
                                     .arg(id)
                                     .arg(received)
                                     .arg(credited)});
        else
            QCOMPARE(db.dm().ScalarInt("select count(*) from t_CZrec"), 0);
    }

    void failedRechargeWritesNothing()
    {
        FixedDb db;
        Fixture::addMember(db, "HY001", "甲", "1");
        // The trigger blocks the balance update. The recharge row must then be missing too, so the
        // insert and the update share one transaction.
        db.exec("CREATE TRIGGER no_update BEFORE UPDATE ON t_client BEGIN SELECT RAISE(ABORT, 'locked'); END");
        // The first id is overwritten on the next line with HY001's real F_ID before Recharge
        // runs.
        RechargeEntry r{1,        "HY001", "甲", QDate(2026, 12, 1), Money::fromDouble(100), Money::fromDouble(100),
                        QString()};
        r.memberId = db.dm().ScalarInt("select F_ID from t_client where F_code = 'HY001'");
        QCOMPARE(MemberStore(db.dm()).Recharge(r), MemberStore::RechargeOutcome::Failed);
        QCOMPARE(db.dm().ScalarInt("select count(*) from t_CZrec"), 0);
    }

    void cardReplacementMovesEverything()
    {
        FixedDb db;
        Fixture::addMember(db, "HY001", "甲", "1");
        Fixture::addMember(db, "HY002", "乙", "2");
        Fixture::addOrder(db, "XY20240105001", "HY001", "oo");
        Fixture::addOrder(db, "XY20240105002", "HY001", "t");
        Fixture::addOrder(db, "XY20240105003", "HY002", "t");
        addRecharge(db, "HY001", 50);
        addRecharge(db, "HY002", 60);
        // F_ID, name, points, totals and balance of HY001 before the change; the K9 row must match
        // this exactly, so the row is renamed in place.
        const QStringList before = rows(db, "select F_ID, F_name, F_HYjifen, F_XFprice, F_XFnum, F_YEprice "
                                            "from t_client where F_code = 'HY001'");
        MemberStore s(db.dm());
        const MemberRef m = s.RefOf("HY001");
        // The new number " K9 " is trimmed. The password " 88 " is trimmed to match the
        // confirmation "88" and is stored as 88.
        QCOMPARE(s.ReplaceCard(m, " K9 ", " 88 ", "88"), MemberStore::CardOutcome::Saved);
        QCOMPARE(rows(db, "select F_ID, F_name, F_HYjifen, F_XFprice, F_XFnum, F_YEprice from t_client "
                          "where F_code = 'K9'"),
                 before);
        QCOMPARE(db.dm().QueryString("select F_HYpass from t_client where F_code = 'K9'"), QStringLiteral("88"));
        // Recharges and order headers follow the new number; HY002's rows keep theirs.
        QCOMPARE(rows(db, "select F_code from t_CZrec order by F_ID"), (QStringList{"K9", "HY002"}));
        QCOMPARE(rows(db, "select F_KHcode from XYbillM order by F_ID"), (QStringList{"K9", "K9", "HY002"}));
        for (const char *t : {"select count(*) from t_client where F_code = 'HY001'",
                              "select count(*) from t_CZrec where F_code = 'HY001'",
                              "select count(*) from XYbillM where F_KHcode = 'HY001'"})
            QCOMPARE(db.dm().ScalarInt(t), 0);
        // The same number again rewrites the password only.
        QCOMPARE(s.ReplaceCard({m.id, "K9"}, "K9", "", ""), MemberStore::CardOutcome::Saved);
        QCOMPARE(db.dm().QueryString("select F_HYpass from t_client where F_code = 'K9'"), QString());
        // The old number read before the replacement finds no member any more.
        QCOMPARE(s.ReplaceCard(m, "K7", "", ""), MemberStore::CardOutcome::Failed);
        QCOMPARE(SaveFailureText(), ChangedByOtherText);
        QCOMPARE(db.dm().ScalarInt("select count(*) from t_client where F_code = 'K9'"), 1);
    }

    void refusedCardReplacements_data()
    {
        QTest::addColumn<QString>("oldCode");
        QTest::addColumn<QString>("newCode");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<int>("outcome");
        QTest::newRow("empty number") << "HY001"
                                      << "  "
                                      << "p" << int(MemberStore::CardOutcome::EmptyCode);
        QTest::newRow("confirmation differs") << "HY001"
                                              << "K1"
                                              << "q" << int(MemberStore::CardOutcome::PasswordMismatch);
        // The spaces and lower case in " hy002 " do not hide HY002; the number still counts as
        // taken.
        QTest::newRow("another member's number") << "HY001"
                                                 << " hy002 "
                                                 << "p" << int(MemberStore::CardOutcome::CodeTaken);
        // An empty old code finds no member, even though a row with an empty code exists below.
        QTest::newRow("no member") << ""
                                   << "K1"
                                   << "p" << int(MemberStore::CardOutcome::NoMember);
        QTest::newRow("walk-in member") << "000000"
                                        << "K1"
                                        << "p" << int(MemberStore::CardOutcome::WalkIn);
    }
    void refusedCardReplacements()
    {
        QFETCH(QString, oldCode);
        QFETCH(QString, newCode);
        QFETCH(QString, confirm);
        QFETCH(int, outcome);
        FixedDb db;
        Fixture::addMember(db, "HY001", "甲", "1");
        Fixture::addMember(db, "HY002", "乙", "2");
        // This row has an empty F_code, so the no-member case cannot succeed just by matching an
        // empty code.
        db.exec("insert into t_client(F_code,F_name) values('','空')"); // a row without a code
        Fixture::addOrder(db, "XY20240105001", "HY001", "o");
        // Codes, passwords and order owners together; none of them may change for a refused
        // replacement.
        const QStringList before =
            rows(db, "select F_code, F_HYpass from t_client") + rows(db, "select F_KHcode from XYbillM");
        MemberStore s(db.dm());
        QCOMPARE(int(s.ReplaceCard(s.RefOf(oldCode), newCode, "p", confirm)), outcome);
        QCOMPARE(rows(db, "select F_code, F_HYpass from t_client") + rows(db, "select F_KHcode from XYbillM"), before);
    }

    void failedCardReplacementKeepsTheOldNumber()
    {
        FixedDb db;
        Fixture::addMember(db, "HY001", "甲", "1");
        Fixture::addOrder(db, "XY20240105001", "HY001", "o");
        addRecharge(db, "HY001", 50);
        // Moving the orders fails, so the member row and its recharge must keep HY001: the code
        // change and the moves are one transaction.
        db.exec("CREATE TRIGGER no_update BEFORE UPDATE ON XYbillM BEGIN SELECT RAISE(ABORT, 'locked'); END");
        MemberStore s(db.dm());
        QCOMPARE(s.ReplaceCard(s.RefOf("HY001"), "K1", "", ""), MemberStore::CardOutcome::Failed);
        QCOMPARE(db.dm().ScalarInt("select count(*) from t_client where F_code = 'HY001'"), 1);
        QCOMPARE(db.dm().ScalarInt("select count(*) from t_CZrec where F_code = 'HY001'"), 1);
    }

    void orderFiguresJoinTheCallersTransaction()
    {
        FixedDb db;
        Fixture::addMember(db, "HY001", "甲", "1"); // 7 orders, 1234.5, 120 points, balance 300
        MemberStore s(db.dm());
        const MemberRef m = s.RefOf("HY001");
        auto yuan = [](double v) { return Money::fromDouble(v); };
        {
            TransactionGuard tx(db.cnn());
            // With an order of 100, 10 points, 40 in cash and 60 by card, the count goes 7 → 8,
            // spending 1234.5 → 1334.5 and points 120 → 130. The card payment then takes the
            // balance from 300 to 240.
            s.AddOrderFigures(m, yuan(100), 10, yuan(40), yuan(60));
            s.TakeCardPayment(m, yuan(60), false);
            // Both calls run inside the caller's transaction, so nothing is visible to the check
            // below until this commit.
            tx.commit();
        }
        const QString sql = "select F_XFnum, F_XFprice, F_HYjifen, F_XJ, F_K, F_YEprice from t_client "
                            "where F_code = 'HY001'";
        QCOMPARE(rows(db, sql), QStringList{"8|1334.5|130|40|60|240"});
        {
            TransactionGuard tx(db.cnn());
            // The guard leaves scope without commit, so the figures taken here are rolled back and
            // the row stays at 8|1334.5|130.
            s.TakeOrderFigures(m, yuan(100), 10);
            // no commit: the caller's save failed
        }
        QCOMPARE(rows(db, sql), QStringList{"8|1334.5|130|40|60|240"});
        // Without a caller's transaction the figures are taken straight away: count 8 → 7,
        // spending 1334.5 → 1234.5, points 130 → 120. Cash, card and balance are left as they
        // were.
        s.TakeOrderFigures(m, yuan(100), 10);
        QCOMPARE(rows(db, sql), QStringList{"7|1234.5|120|40|60|240"});
    }

    void levels_data()
    {
        QTest::addColumn<int>("edit"); // 0 new, else edits the level "0001"
        QTest::addColumn<QString>("code");
        QTest::addColumn<double>("rate");
        QTest::addColumn<double>("begin");
        QTest::addColumn<double>("end");
        QTest::addColumn<int>("outcome");
        using O = LevelStore::SaveOutcome;
        QTest::newRow("saved") << 0 << "0005" << 9.0 << 0.0 << 500.0 << int(O::Saved);
        // Equal bounds pass the interval check; only a lower bound above a nonzero upper bound is
        // refused.
        QTest::newRow("equal bounds") << 0 << "0005" << 9.0 << 100.0 << 100.0 << int(O::Saved);
        QTest::newRow("bounds reversed") << 0 << "0005" << 9.0 << 500.0 << 100.0 << int(O::BadInterval);
        // An upper bound of 0 turns the interval check off, so 500 to 0 is saved.
        QTest::newRow("zero bound switches the check off") << 0 << "0005" << 9.0 << 500.0 << 0.0 << int(O::Saved);
        QTest::newRow("rate 0") << 0 << "0005" << 0.0 << 0.0 << 0.0 << int(O::BadRate);
        QTest::newRow("negative rate") << 0 << "0005" << -1.0 << 0.0 << 0.0 << int(O::BadRate);
        QTest::newRow("empty code") << 0 << " " << 9.0 << 0.0 << 0.0 << int(O::EmptyCode);
        // For a new level the code must be unused. An edit may keep its own code but not take
        // another level's.
        QTest::newRow("new with a used code") << 0 << "0001" << 9.0 << 0.0 << 0.0 << int(O::DuplicateCode);
        QTest::newRow("edit keeps its code") << 1 << "0001" << 9.0 << 0.0 << 0.0 << int(O::Saved);
        QTest::newRow("edit onto another code") << 1 << "0002" << 9.0 << 0.0 << 0.0 << int(O::DuplicateCode);
    }
    void levels()
    {
        QFETCH(int, edit);
        QFETCH(QString, code);
        QFETCH(double, rate);
        QFETCH(double, begin);
        QFETCH(double, end);
        QFETCH(int, outcome);
        FixedDb db;
        db.exec("insert into t_zheKou(F_code,F_name,F_rate) values('0001','银卡',9.5),('0002','金卡',8.5)");
        const QStringList before = rows(db, "select * from t_zheKou");
        // Fields in order: id (0 for a new level, else 0001's F_ID), code, name, rate, lower
        // bound, upper bound, and an empty last field. The name " 新级别 " must come back trimmed.
        LevelRecord r{edit ? db.dm().ScalarInt("select F_ID from t_zheKou where F_code = '0001'") : 0,
                      code,
                      " 新级别 ",
                      rate,
                      begin,
                      end,
                      {}};
        QCOMPARE(int(LevelStore(db.dm()).Save(r)), outcome);
        if (outcome != int(LevelStore::SaveOutcome::Saved)) {
            // Any refusal leaves t_zheKou as it was.
            QCOMPARE(rows(db, "select * from t_zheKou"), before);
            return;
        }
        QCOMPARE(
            rows(db, "select F_name, F_rate, F_begin, F_end from t_zheKou where F_code = '" + code.trimmed() + "'"),
            QStringList{QStringLiteral("新级别|%1|%2|%3").arg(rate).arg(begin).arg(end)});
        // One level beyond the two inserted here exists in a fresh database: an edit leaves 3
        // rows, a new level makes 4.
        QCOMPARE(db.dm().ScalarInt("select count(*) from t_zheKou"), edit ? 3 : 4);
    }

    void deletingALevelLeavesMembers()
    {
        FixedDb db;
        db.exec("insert into t_zheKou(F_code,F_name,F_rate) values('0001','金卡',8.5)");
        Fixture::addMember(db, "HY001", "甲", "1"); // level 金卡, discount 9.5
        Dataset list(&db.cnn(), QString());
        db.dm().Open(list, LevelStore::ListQueryText());
        QVERIFY(list.locate("F_code", "0001"));
        QCOMPARE(LevelStore(db.dm()).Delete(LevelStore::RecordOf(list)), LevelStore::DeleteOutcome::Deleted);
        QCOMPARE(db.dm().ScalarInt("select count(*) from t_zheKou where F_code = '0001'"), 0);
        // Deleting the level does not clear or recompute the member's stored level name or
        // discount.
        QCOMPARE(rows(db, "select F_HYjibie, F_HYzhekou from t_client where F_code = 'HY001'"),
                 QStringList{"金卡|9.5"});
    }

    // What another counter did to the level since the level screen read it.
    void levelSavesAndDeletesOnlyTheRowRead_data()
    {
        QTest::addColumn<QString>("other");
        QTest::addColumn<bool>("deleting"); // false: the level dialog saves
        const char *renamed = "update t_zheKou set F_name = '白金卡' where F_code = '0001'";
        const char *rated = "update t_zheKou set F_rate = 7 where F_code = '0001'";
        const char *gone = "delete from t_zheKou where F_code = '0001'";
        QTest::newRow("save: renamed") << renamed << false;
        QTest::newRow("save: rate changed") << rated << false;
        QTest::newRow("save: deleted") << gone << false;
        QTest::newRow("delete: renamed") << renamed << true;
        QTest::newRow("delete: deleted") << gone << true;
    }
    void levelSavesAndDeletesOnlyTheRowRead()
    {
        QFETCH(QString, other);
        QFETCH(bool, deleting);
        FixedDb db;
        db.exec("insert into t_zheKou(F_code,F_name,F_rate) values('0001','金卡',8.5)");
        Dataset list(&db.cnn(), QString());
        auto readList = [&] {
            db.dm().Open(list, LevelStore::ListQueryText());
            return list.locate("F_code", "0001");
        };
        // The level dialog works from the list row, as the member editor does, so the snapshot is
        // taken before the other counter writes.
        QVERIFY(readList());
        LevelRecord r = LevelStore::RecordOf(list);
        r.rate = 9;
        TdmData counter2;
        QVERIFY(counter2.ConnectTo(db.dbFile()));
        counter2.Exec(other);
        const QStringList before = rows(db, "select * from t_zheKou order by F_ID");
        LevelStore s(db.dm());
        if (deleting)
            QCOMPARE(s.Delete(r), LevelStore::DeleteOutcome::Changed);
        else
            QCOMPARE(s.Save(r), LevelStore::SaveOutcome::Changed);
        // Save and delete refused as Changed both leave the table exactly as the other counter
        // left it.
        QCOMPARE(rows(db, "select * from t_zheKou order by F_ID"), before);
        // A level deleted elsewhere cannot be read again, so the test ends here.
        if (!readList())
            return;
        LevelRecord fresh = LevelStore::RecordOf(list);
        if (deleting) {
            QCOMPARE(s.Delete(fresh), LevelStore::DeleteOutcome::Deleted);
            QCOMPARE(db.dm().ScalarInt("select count(*) from t_zheKou where F_code = '0001'"), 0);
        } else {
            fresh.rate = 9;
            QCOMPARE(s.Save(fresh), LevelStore::SaveOutcome::Saved);
            QCOMPARE(db.dm().ScalarFloat("select F_rate from t_zheKou where F_code = '0001'"), 9.0);
        }
    }

    void listQueries()
    {
        MemberListFilter f;
        // With an empty filter the query keeps the default date range 1900-08-14 to 3000-08-14 and
        // uses #…# date literals.
        QCOMPARE(MemberStore::ListQueryText(f),
                 QStringLiteral("select * from t_client where (F_beginDate >= #1900-08-14# and F_beginDate <= "
                                "#3000-08-14#) order by F_ID"));
        f.fromDate = "2026-12-01";
        f.searchText = "x"; // no search type: ignored
        f.listType = 1;
        f.sideValue = "O'K";
        // The level filter doubles the quote in O'K, so the value cannot end the SQL string early.
        QCOMPARE(MemberStore::ListQueryText(f),
                 QStringLiteral("select * from t_client where (F_beginDate >= #2026-12-01# and F_beginDate <= "
                                "#3000-08-14#) and F_HYjibie = 'O''K' order by F_ID"));
        f.searchType = 2;
        f.searchText = " 13' ";
        f.sideValue.clear();
        // The phone search trims the text, doubles its quote and wraps it in % for Like.
        QVERIFY(MemberStore::ListQueryText(f).contains("and F_phone Like '%13''%' "));
        MemberPickFilter p;
        p.name = " 王 ";
        p.sideValue = "普通会员";
        // The picker query leaves out members with F_flag set, trims the name for Like and filters
        // F_type by the side value. The trailing space is part of the expected text.
        QCOMPARE(MemberStore::PickerQueryText(p),
                 QStringLiteral("select * from t_client where (F_flag = false) and F_name Like '%王%' and F_type = "
                                "'普通会员' order by F_ID "));
    }
};

QTEST_MAIN(TestMemberStore)
#include "tst_memberstore.moc"
