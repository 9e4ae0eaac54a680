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

QByteArray readAll(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Overwrites bytes in the middle of a file, its size kept: the cells of a page of the table data
// are damaged behind a whole page header, while the schema on the first page still reads.
void damageMidFile(const QString &file)
{
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadWrite));
    const qint64 pageSize = 4096;
    const qint64 size = f.size();
    QVERIFY(size > 8 * pageSize);
    QVERIFY(f.seek((size / pageSize / 2) * pageSize + 8));
    f.write(QByteArray(300, '\x5A'));
    f.close();
    QCOMPARE(QFileInfo(file).size(), size);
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
        // Automatic backups have names of their own, which no backup by hand ever has.
        const QString automatic = AutoBackup::FileName(QDateTime(QDate(2026, 3, 9), QTime(8, 5, 7)));
        QCOMPARE(automatic, QStringLiteral("auto-20260309-080507.back"));
        QCOMPARE(AutoBackup::DayOfFile(automatic), QDate(2026, 3, 9));
        QCOMPARE(AutoBackup::DayOfFile("auto-20260309-080507-2.back"), QDate(2026, 3, 9));
        QVERIFY(!AutoBackup::DayOfFile("dp20260309.back").isValid());
        QVERIFY(!BackupStore::DayOfFile(automatic).isValid());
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

    // A copy that cannot be written, or that is not a database of this system, leaves an
    // older backup of that name as it was: the copy is checked before it takes its place.
    void failedCopyKeepsTheOlderBackup_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::newRow("copy cannot be written") << "blocked";
        QTest::newRow("another program's database") << "foreign";
    }
    void failedCopyKeepsTheOlderBackup()
    {
        QFETCH(QString, situation);
        TempDb db;
        const QString target = db.dir() + "dp20261212.back";
        touch(target, "older");
        Connection other;
        if (situation == "blocked") {
            QDir().mkpath(target + ".part/blocked"); // the copy's own file cannot be made
        } else {
            QVERIFY(other.open(db.dir() + "other.db", nullptr, true));
            other.execScript("create table notes(x text); insert into notes values('a');");
        }
        QString error;
        QVERIFY(
            !BackupStore::CopyDatabase(situation == "blocked" ? db.cnn().handle() : other.handle(), target, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(readAll(target), QByteArray("older"));
        QVERIFY(!QFile::exists(target + ".part") || situation == "blocked");
    }

    void ownDatabaseCheck_data()
    {
        using C = BackupStore::FileCheck;
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("check");
        QTest::newRow("this system's") << "own" << int(C::Own);
        QTest::newRow("text file") << "text" << int(C::NotOurs);
        QTest::newRow("other database") << "other" << int(C::NotOurs);
        QTest::newRow("cut short") << "truncated" << int(C::Damaged);
        QTest::newRow("pages overwritten, size kept") << "overwritten" << int(C::Damaged);
        QTest::newRow("of a newer program") << "newer" << int(C::Newer);
        QTest::newRow("missing") << "missing" << int(C::Missing);
    }
    void ownDatabaseCheck()
    {
        QFETCH(QString, kind);
        QFETCH(int, check);
        const bool own = check == int(BackupStore::FileCheck::Own);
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
        } else if (kind == "overwritten") {
            damageMidFile(file);
        } else if (kind == "newer") {
            Connection c;
            QVERIFY(c.open(file));
            c.execScript("PRAGMA user_version = 9999");
        } else if (kind == "missing") {
            QFile::remove(file);
        }
        QString why;
        QCOMPARE(int(BackupStore::CheckDatabase(file, &why)), check);
        QCOMPARE(why.isEmpty(), own);
        QCOMPARE(BackupStore::IsOwnDatabase(file, &why), own);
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
        const BackupStore::RestoreResult r = BackupStore::Restore(db.dm(), backup);
        QCOMPARE(r.outcome, BackupStore::RestoreOutcome::Restored);
        QVERIFY(!db.dm().IsConnected);
        QVERIFY(db.dm().ConnectTo(db.dbFile()));
        QCOMPARE(db.dm().ScalarInt("select count(*) from t_client"), before - 7);
        QVERIFY(QFileInfo(r.kept).absolutePath() == QFileInfo(db.dbFile()).absolutePath());
        QCOMPARE(memberCount(r.kept), before);
        QCOMPARE(BackupStore::RestoreCopies(db.dbFile()), QStringList{r.kept});
    }

    // Each copy is a whole database: only those of the last few restores stay, the newest.
    // Two restores in one second keep both copies.
    void restoreKeepsTheLastFewCopies()
    {
        TempDb db;
        const QString backup = db.dir() + "dp.back";
        QVERIFY(BackupStore::CopyDatabase(db.cnn().handle(), backup));
        QStringList kept;
        for (int i = 0; i < BackupStore::KeptRestores + 2; ++i) {
            Clock::setFixed(QDateTime(QDate(2026, 12, 12), QTime(9, 0, i / 2)));
            addMembers(db, 10 * i, 1); // what this restore replaces
            const BackupStore::RestoreResult r = BackupStore::Restore(db.dm(), backup);
            QCOMPARE(r.outcome, BackupStore::RestoreOutcome::Restored);
            QVERIFY(db.dm().ConnectTo(db.dbFile()));
            QCOMPARE(memberCount(r.kept), 2);
            kept << r.kept;
        }
        QCOMPARE(BackupStore::RestoreCopies(db.dbFile()), kept.mid(kept.size() - BackupStore::KeptRestores));
        QVERIFY(kept[1].endsWith("-2"));
    }

    void restoreRefusesAndChangesNothing_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<int>("outcome");
        QTest::newRow("not a database") << "foreign" << int(BackupStore::RestoreOutcome::NotOurs);
        QTest::newRow("damaged backup") << "damaged" << int(BackupStore::RestoreOutcome::Damaged);
        QTest::newRow("another program has it open") << "inuse" << int(BackupStore::RestoreOutcome::InUse);
    }
    void restoreRefusesAndChangesNothing()
    {
        QFETCH(QString, situation);
        QFETCH(int, outcome);
        TempDb db;
        const QString backup = db.dir() + "dp.back";
        addMembers(db, 1, 3000);
        QVERIFY(BackupStore::CopyDatabase(db.cnn().handle(), backup));
        addMembers(db, 5000, 4);
        const int before = memberCount(db.dbFile());
        if (situation == "foreign")
            touch(backup, "plain text");
        if (situation == "damaged")
            damageMidFile(backup);
        Connection other;
        if (situation == "inuse")
            QVERIFY(other.open(db.dbFile()));
        const BackupStore::RestoreResult r = BackupStore::Restore(db.dm(), backup);
        QCOMPARE(int(r.outcome), outcome);
        other.close();
        QCOMPARE(memberCount(db.dbFile()), before);
        const QStringList kept = QDir(db.dir() + "data").entryList({"*before-restore*"});
        QVERIFY2(kept.isEmpty(), qPrintable(kept.join(',')));
        // The integrity check's findings go to the log beside the database, not to the clerk.
        QCOMPARE(r.logFile.isEmpty(), situation != "damaged");
        if (situation == "damaged") {
            QCOMPARE(r.logFile, BackupStore::RestoreLogFile(db.dbFile()));
            const QString log = QString::fromUtf8(readAll(r.logFile));
            QVERIFY(log.contains(QDir::toNativeSeparators(backup)));
            QVERIFY(log.contains(r.error));
            QVERIFY(r.error.count('\n') > 0); // the checker's findings, line by line
        }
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
        QTest::newRow("an automatic one of the week counts")
            << 2 << wed << QStringList{"auto-20261207-083000.back"} << false;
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

    // On a Monday the weekly backup is taken once: the second start that day finds it. It writes
    // one log line; the oldest automatic backups beyond the number kept go.
    void mondayTakenOnceAndOldestPruned()
    {
        TempDb db;
        const QString folder = db.dir() + "bak";
        QDir().mkpath(folder);
        for (const char *f : {"auto-20261102-080000.back", "auto-20261109-080000.back", "auto-20261116-080000.back",
                              "auto-20261123-080000.back", "auto-20261130-080000.back"})
            touch(folder + "/" + f);
        AutoBackup::Job job{
            db.dbFile(), folder, AutoBackup::EveryMonday, 3, QDateTime(QDate(2026, 12, 7), QTime(8, 30)), "admin"};
        const AutoBackup::Result first = AutoBackup::Run(job);
        QCOMPARE(first.kind, AutoBackup::Result::Taken);
        QCOMPARE(first.file, folder + "/auto-20261207-083000.back");
        QVERIFY(BackupStore::IsOwnDatabase(first.file));
        QCOMPARE(first.removed,
                 QStringList({"auto-20261116-080000.back", "auto-20261109-080000.back", "auto-20261102-080000.back"}));
        QCOMPARE(AutoBackup::Run(job).kind, AutoBackup::Result::NotDue);
        QCOMPARE(db.logTexts().count(AutoBackup::LogText), 1);
    }

    // Backing up at every start never replaces the day's backup made by hand, nor removes any
    // backup made by hand however many are kept: the only copy of cleared data may be there.
    // Two starts in one second keep two automatic backups.
    void automaticBackupNeverTouchesOnesMadeByHand()
    {
        TempDb db;
        addMembers(db, 1, 3);
        const QString folder = db.dir() + "bak";
        QDir().mkpath(folder);
        const QStringList byHand{"dp20261101.back", "dp20261201.back", "dp20261207.back"};
        for (const QString &f : byHand)
            touch(folder + "/" + f, "made by hand " + f.toUtf8());
        touch(folder + "/auto-20261206-170000.back");
        touch(folder + "/notes.txt");
        AutoBackup::Job job{
            db.dbFile(), folder, AutoBackup::EveryStart, 1, QDateTime(QDate(2026, 12, 7), QTime(8, 30, 5)), "admin"};
        const AutoBackup::Result first = AutoBackup::Run(job);
        const AutoBackup::Result second = AutoBackup::Run(job);
        QCOMPARE(first.kind, AutoBackup::Result::Taken);
        QCOMPARE(second.kind, AutoBackup::Result::Taken);
        QCOMPARE(first.removed, QStringList{"auto-20261206-170000.back"});
        QCOMPARE(second.file, folder + "/auto-20261207-083005-2.back");
        QCOMPARE(second.removed, QStringList{"auto-20261207-083005.back"});
        QCOMPARE(memberCount(second.file), 4);
        for (const QString &f : byHand)
            QCOMPARE(readAll(folder + "/" + f), "made by hand " + f.toUtf8());
        QCOMPARE(QDir(folder).entryList(QDir::Files),
                 QStringList{"auto-20261207-083005-2.back"} + byHand + QStringList{"notes.txt"});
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
        AutoBackup::Job job{
            db.dbFile(), db.dir() + "afile/bak", AutoBackup::EveryStart, 30, QDateTime(QDate(2026, 12, 7), QTime(8, 0)),
            "admin"};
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
