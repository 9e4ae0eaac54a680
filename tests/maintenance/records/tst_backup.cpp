// Backup, restore, compaction and the automatic backup, without windows.
#include "AutoBackup.h"
#include "BackupStore.h"
#include "Clock.h"
#include "IniFile.h"
#include "PubUnit.h"
#include "TestSupport.h"
#include <QDir>
#include <QFile>
#include <QtTest>
#include <atomic>
#include <thread>

namespace {
int memberCount(const QString &file)
{
    Connection c;
    if (!c.open(file))
        return -1;
    return c.scalar(QStringLiteral("select count(*) from t_client")).toInt();
}

void addMembers(TempDb &db, int from, int n)
{
    for (int i = from; i < from + n; ++i)
        db.cnn().exec(QStringLiteral("insert into t_client(F_code,F_name) values(:c,'会员')"),
                      {{QStringLiteral("c"), QStringLiteral("HY%1").arg(i, 4, 10, QLatin1Char('0'))}});
}

void touch(const QString &file, const QByteArray &content = "x")
{
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}
} // namespace

class TestBackup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { AutoBackup::ForgetChoice(); }

    void fileNames()
    {
        QCOMPARE(BackupStore::FileName(QDate(2026, 3, 9)), QStringLiteral("dp20260309.back"));
        QCOMPARE(BackupStore::DayOfFile("dp20260309.back"), QDate(2026, 3, 9));
        QVERIFY(!BackupStore::DayOfFile("dp20260309.back.part").isValid());
        QVERIFY(!BackupStore::DayOfFile("Tolmira.db").isValid());
    }

    // The copy holds what the database held, stands on its own (no log beside it) and
    // passes the checks a restore makes.
    void backupCopiesTheConnectedDatabase()
    {
        TempDb db;
        addMembers(db, 1, 50);
        const QString target = db.dir() + "dp20261212.back";
        QString error;
        QVERIFY2(BackupStore::CopyDatabase(db.cnn().handle(), target, &error), qPrintable(error));
        QVERIFY(BackupStore::IsOwnDatabase(target));
        QVERIFY(!QFile::exists(target + "-wal"));
        QVERIFY(!QFile::exists(target + ".part"));
        QCOMPARE(memberCount(target), memberCount(db.dbFile()));
    }

    // Taken hot: another connection keeps writing while the copy runs; the copy is one
    // consistent moment and whole.
    void backupWhileAnotherConnectionWrites()
    {
        TempDb db;
        addMembers(db, 1, 2000);
        std::atomic<bool> stop{false};
        std::atomic<int> written{0};
        std::thread writer([&] {
            Connection c;
            if (!c.open(db.dbFile()))
                return;
            while (!stop) {
                c.exec(QStringLiteral("insert into t_client(F_code,F_name) values(:c,'写入')"),
                       {{QStringLiteral("c"), QStringLiteral("W%1").arg(written.load())}});
                ++written;
            }
        });
        while (written < 20)
            std::this_thread::yield();
        QString error;
        const bool ok = BackupStore::CopyDatabaseFile(db.dbFile(), db.dir() + "hot.back", &error);
        stop = true;
        writer.join();
        QVERIFY2(ok, qPrintable(error));
        QVERIFY(BackupStore::IsOwnDatabase(db.dir() + "hot.back"));
        QVERIFY(memberCount(db.dir() + "hot.back") >= 2001);
    }

    // A copy that cannot be written leaves an older backup of that name as it was.
    void failedCopyKeepsTheOlderBackup()
    {
        TempDb db;
        const QString target = db.dir() + "dp20261212.back";
        touch(target, "older");
        QDir().mkpath(target + ".part/blocked"); // the copy's own file cannot be made
        QVERIFY(!BackupStore::CopyDatabase(db.cnn().handle(), target));
        QFile f(target);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("older"));
    }

    void ownDatabaseCheck_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("own");
        QTest::newRow("this system's") << "own" << true;
        QTest::newRow("text file") << "text" << false;
        QTest::newRow("other database") << "other" << false;
        QTest::newRow("cut short") << "truncated" << false;
        QTest::newRow("missing") << "missing" << false;
    }
    void ownDatabaseCheck()
    {
        QFETCH(QString, kind);
        QFETCH(bool, own);
        TempDb db;
        addMembers(db, 1, 3000);
        const QString file = db.dir() + "chosen.back";
        QVERIFY(BackupStore::CopyDatabase(db.cnn().handle(), file));
        if (kind == "text") {
            touch(file, "not a database");
        } else if (kind == "other") {
            QFile::remove(file);
            Connection c;
            QVERIFY(c.open(file, nullptr, true));
            c.execScript("create table notes(x text); insert into notes values('a');");
        } else if (kind == "truncated") {
            QFile f(file);
            QVERIFY(f.resize(f.size() / 2));
        } else if (kind == "missing") {
            QFile::remove(file);
        }
        QString why;
        QCOMPARE(BackupStore::IsOwnDatabase(file, &why), own);
        QCOMPARE(why.isEmpty(), own);
    }

    // The chosen backup becomes the database; the replaced content stays beside it and the
    // data module connects to the restored file again.
    void restoreReplacesAndKeeps()
    {
        TempDb db;
        addMembers(db, 1, 5);
        const QString backup = db.dir() + "dp.back";
        QVERIFY(BackupStore::CopyDatabase(db.cnn().handle(), backup));
        addMembers(db, 100, 7); // work done after the backup
        const int before = memberCount(db.dbFile());
        QString kept, error;
        QCOMPARE(BackupStore::Restore(db.dm(), backup, &kept, &error), BackupStore::RestoreOutcome::Restored);
        QVERIFY(!db.dm().IsConnected);
        QVERIFY(db.dm().ConnectTo(db.dbFile()));
        QCOMPARE(db.dm().ScalarInt("select count(*) from t_client"), before - 7);
        QVERIFY(QFileInfo(kept).absolutePath() == QFileInfo(db.dbFile()).absolutePath());
        QCOMPARE(memberCount(kept), before);
    }

    void restoreRefusesAndChangesNothing_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<int>("outcome");
        QTest::newRow("not a database") << "foreign" << int(BackupStore::RestoreOutcome::NotOurs);
        QTest::newRow("another program has it open") << "inuse" << int(BackupStore::RestoreOutcome::InUse);
    }
    void restoreRefusesAndChangesNothing()
    {
        QFETCH(QString, situation);
        QFETCH(int, outcome);
        TempDb db;
        const QString backup = db.dir() + "dp.back";
        QVERIFY(BackupStore::CopyDatabase(db.cnn().handle(), backup));
        addMembers(db, 1, 4);
        const int before = memberCount(db.dbFile());
        if (situation == "foreign")
            touch(backup, "plain text");
        Connection other;
        if (situation == "inuse")
            QVERIFY(other.open(db.dbFile()));
        QCOMPARE(int(BackupStore::Restore(db.dm(), backup)), outcome);
        other.close();
        QCOMPARE(memberCount(db.dbFile()), before);
        const QStringList kept = QDir(db.dir() + "data").entryList({"*before-restore*"});
        QVERIFY2(kept.isEmpty(), qPrintable(kept.join(',')));
    }

    void compactKeepsDataAndConnection()
    {
        TempDb db;
        addMembers(db, 1, 20);
        db.cnn().exec("delete from t_client where F_code <> '000000' and F_code <> 'HY0001'");
        QVERIFY(BackupStore::Compact(db.dm()));
        QVERIFY(db.dm().IsConnected);
        QCOMPARE(db.dm().ScalarInt("select count(*) from t_client"), 2);
    }

    // The choice of this run comes from config.ini and goes back to it.
    void choiceReadFromAndWrittenToConfig()
    {
        TempDb db;
        QCOMPARE(AutoBackup::CurrentChoice(), 0);
        QVERIFY(AutoBackup::SetChoice(AutoBackup::EveryMonday));
        QCOMPARE(SettingsFile->ReadInteger("config", "ibak"), 2);
        SettingsFile->WriteInteger("config", "ibak", 3); // a value the run already holds stays
        QCOMPARE(AutoBackup::CurrentChoice(), 2);
        AutoBackup::ForgetChoice(); // a new run
        QCOMPARE(AutoBackup::CurrentChoice(), 3);
        SettingsFile->WriteInteger("config", "ibak", 9);
        AutoBackup::ForgetChoice();
        QCOMPARE(AutoBackup::CurrentChoice(), 0);
        QCOMPARE(AutoBackup::KeepCount(), 30);
        SettingsFile->WriteInteger("config", "bakkeep", 5);
        QCOMPARE(AutoBackup::KeepCount(), 5);
    }

    void due_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("due");
        const QDate mon(2026, 12, 7), wed(2026, 12, 9);
        QTest::newRow("never") << 0 << mon << QStringList() << false;
        QTest::newRow("every start, even with today's") << 1 << mon << QStringList{"dp20261207.back"} << true;
        QTest::newRow("monday, none yet") << 2 << mon << QStringList{"dp20261130.back"} << true;
        QTest::newRow("monday, taken") << 2 << mon << QStringList{"dp20261207.back"} << false;
        QTest::newRow("missed monday caught up on wednesday") << 2 << wed << QStringList{"dp20261130.back"} << true;
        QTest::newRow("tuesday's counts for the week") << 2 << wed << QStringList{"dp20261208.back"} << false;
        QTest::newRow("month, none this month") << 3 << wed << QStringList{"dp20261130.back"} << true;
        QTest::newRow("month, taken on the 2nd") << 3 << wed << QStringList{"dp20261202.back"} << false;
        QTest::newRow("other files do not count") << 3 << wed << QStringList{"dp20261202.back.part", "x.back"} << true;
    }
    void due()
    {
        QFETCH(int, choice);
        QFETCH(QDate, today);
        QFETCH(QStringList, files);
        QFETCH(bool, due);
        QTemporaryDir dir;
        for (const QString &f : files)
            touch(dir.filePath(f));
        QCOMPARE(AutoBackup::IsDue(choice, today, dir.path()), due);
    }

    // On a Monday the weekly backup is taken once: the second start that day finds it.
    // It writes one log line; the oldest backups beyond the number kept go, other files stay.
    void mondayTakenOnceAndOldestPruned()
    {
        TempDb db;
        Clock::setFixed(QDateTime(QDate(2026, 12, 7), QTime(8, 30)));
        const QString folder = db.dir() + "bak";
        QDir().mkpath(folder);
        for (const char *f : {"dp20261102.back", "dp20261109.back", "dp20261116.back", "dp20261123.back",
                              "dp20261130.back", "notes.txt"})
            touch(folder + "/" + f);
        AutoBackup::Job job{db.dbFile(), folder, AutoBackup::EveryMonday, 3, Clock::today(), "admin"};
        const AutoBackup::Result first = AutoBackup::Run(job);
        QCOMPARE(first.kind, AutoBackup::Result::Taken);
        QVERIFY(BackupStore::IsOwnDatabase(folder + "/dp20261207.back"));
        QCOMPARE(first.removed, QStringList({"dp20261116.back", "dp20261109.back", "dp20261102.back"}));
        QCOMPARE(QDir(folder).entryList(QDir::Files),
                 QStringList({"dp20261123.back", "dp20261130.back", "dp20261207.back", "notes.txt"}));
        QCOMPARE(AutoBackup::Run(job).kind, AutoBackup::Result::NotDue);
        QCOMPARE(db.logTexts().count(AutoBackup::LogText), 1);
    }

    // A folder that cannot be made is reported; the database is as it was and nothing logged.
    void failedAutomaticBackupReported()
    {
        TempDb db;
        touch(db.dir() + "afile");
        const QByteArray before = [&] {
            QFile f(db.dbFile());
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        AutoBackup::Job job{db.dbFile(), db.dir() + "afile/bak", AutoBackup::EveryStart,
                            30,          QDate(2026, 12, 7),     "admin"};
        const AutoBackup::Result r = AutoBackup::Run(job);
        QCOMPARE(r.kind, AutoBackup::Result::Failed);
        QVERIFY(!r.error.isEmpty());
        QFile f(db.dbFile());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
        QVERIFY(!db.logTexts().contains(AutoBackup::LogText));
    }
};

QTEST_GUILESS_MAIN(TestBackup)
#include "tst_backup.moc"
