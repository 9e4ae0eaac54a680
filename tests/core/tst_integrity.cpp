// Two counters on one database, bad files and bad input: no duplicate number, no edit lost
// without a word, clear texts for database faults, dates in one form.
#include "Clock.h"
#include "DataDm.h"
#include "DateText.h"
#include "DocumentCodes.h"
#include "IniFile.h"
#include "PubUnit.h"
#include "Schema.h"
#include "StartUp.h"
#include "TestSupport.h"
#include <QDir>
#include <QFileDialog>
#include <QSet>
#include <sqlite3.h>
#include <QtTest>
#include <atomic>
#include <thread>

namespace {
QStringList rows(TempDb &db)
{
    QStringList l;
    for (const Row &r : db.cnn().select("select F_YWname, F_totalprice from XYbillD order by F_ID").rows)
        l << r.value(0).toString() + "/" + QString::number(r.value(1).toDouble());
    return l;
}

// Prefixes "select count(*) from " to what the caller passes, so a table name with an optional
// where clause, such as "t_client where F_code like ...", gives the row count as an int.
int count(TdmData &dm, const QString &sql) { return dm.QueryInt(QStringLiteral("select count(*) from ") + sql); }

// Returns the file's bytes, or an empty array when it cannot be opened; tests use it to show that
// a file was left byte for byte as it was.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

class TestIntegrity : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Two programs register members on one day at the same time.
    void twoCountersDrawDistinctNumbers()
    {
        TempDb db;
        // With the clock fixed, every member code claimed below carries the same day prefix, which
        // is what the like patterns in the counts select on.
        Clock::setFixed(QDateTime(QDate(2026, 12, 12), QTime(9, 0)));
        std::atomic<int> failures{0};
        // Each thread opens its own TdmData on the same file, as a second program would; a failed
        // connect counts as all 200 of that thread's saves failing.
        auto counter = [&](const QString &name) {
            TdmData dm;
            if (!dm.ConnectTo(db.dbFile())) {
                failures += 200;
                return;
            }
            for (int i = 0; i < 200; ++i) {
                try {
                    // The code is claimed and the row inserted inside one transaction that is
                    // committed only after both succeed; any DbError is counted, not retried, so
                    // one lost save shows in failures.
                    TransactionGuard tx(dm.ADOcnn);
                    const QString code = ClaimDocumentCode(dm, DocumentSeries::Member);
                    dm.Exec(QStringLiteral("insert into t_client(F_code,F_name) values(:c,:n)"),
                            {{QStringLiteral("c"), code}, {QStringLiteral("n"), name}});
                    tx.commit();
                } catch (const DbError &) {
                    ++failures;
                }
            }
        };
        std::thread a(counter, QStringLiteral("甲")), b(counter, QStringLiteral("乙"));
        a.join();
        b.join();
        // No failures, 400 rows and 400 distinct codes together mean neither counter lost a save
        // to the other or drew a code already taken.
        QCOMPARE(failures.load(), 0);
        QCOMPARE(count(db.dm(), "t_client where F_code like 'HY20261212%'"), 400);
        QCOMPARE(db.dm().QueryInt("select count(distinct F_code) from t_client where F_code like 'HY20261212%'"), 400);
        // The day is full after 999; nothing wrapped round.
        QCOMPARE(db.dm().QueryString("select max(F_code) from t_client"), QStringLiteral("HY20261212400"));
    }

    void provisionalNumberTakenMeanwhile()
    {
        TempDb db;
        Clock::setFixed(QDateTime(QDate(2026, 12, 12), QTime(9, 0)));
        TdmData &dm = db.dm();
        // The next code is only computed here, not claimed, so another counter can still take it
        // before this one saves.
        const QString shown = NextOrderCode(dm); // what the receiving window shows
        QCOMPARE(shown, QStringLiteral("XY20261212001"));
        {
            // A second connection claims the shown number and commits first, standing for another
            // counter that saved meanwhile.
            TdmData other;
            QVERIFY(other.ConnectTo(db.dbFile()));
            TransactionGuard tx(other.ADOcnn);
            other.Exec("insert into XYbillM(F_code) values('" + ClaimDocumentCode(other, DocumentSeries::Order, shown) +
                       "')");
            tx.commit();
        }
        TransactionGuard tx(dm.ADOcnn);
        // The wished-for number is taken, so the claim moves on to the next free one, 002; a wish
        // carrying another day's prefix also gets 002.
        QCOMPARE(ClaimDocumentCode(dm, DocumentSeries::Order, shown), QStringLiteral("XY20261212002"));
        QCOMPARE(ClaimDocumentCode(dm, DocumentSeries::Order, "XY20261211005"), QStringLiteral("XY20261212002"));
        tx.commit();
        // Outside a save no number is claimed.
        QVERIFY_THROWS_EXCEPTION(DbError, ClaimDocumentCode(dm, DocumentSeries::Order));
        // The unique indexes stand behind it.
        for (const char *dup : {"insert into t_client(F_code) values('000000')",
                                "insert into OperList(F_Name) values('ADMIN')"})
            QVERIFY_THROWS_EXCEPTION(DbError, dm.Exec(QString::fromLatin1(dup)));
    }

    // What the second counter's save finds after the first counter saved the same row.
    void editsOfAnotherCounter_data()
    {
        QTest::addColumn<QString>("first");  // what the other counter did: name, price, delete
        QTest::addColumn<QString>("second"); // what this counter saves: name, price, delete
        QTest::addColumn<bool>("saved");
        // saved is true only where the two counters touched different columns of one row; a name
        // against a name, or a delete on either side, must make this counter's save fail.
        QTest::newRow("both change the name") << "name" << "name" << false;
        QTest::newRow("other column changed") << "price" << "name" << true;
        QTest::newRow("changed row deleted") << "name" << "delete" << false;
        QTest::newRow("deleted row changed") << "delete" << "price" << false;
        QTest::newRow("deleted twice") << "delete" << "delete" << false;
    }
    void editsOfAnotherCounter()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, saved);
        TempDb db;
        db.exec("insert into XYbillD(F_code,F_YWname,F_totalprice) values('XY1','西装',48),('XY1','衬衫',5)");
        TdmData other;
        QVERIFY(other.ConnectTo(db.dbFile()));
        // Always acts on the first row and posts the change, so both counters work on the same
        // record; tag marks whose name edit it is.
        auto change = [](Dataset &d, const QString &what, const QString &tag) {
            d.first();
            if (what == QLatin1String("delete"))
                d.deleteRecord();
            else if (what == QLatin1String("name"))
                d.setValue("F_YWname", tag);
            else
                d.setValue("F_totalprice", 99);
            d.post();
        };
        const QString sql = QStringLiteral("select * from XYbillD order by F_ID");
        // Both datasets read the same query on separate connections and are opened before either
        // changes anything, so each holds the values the row had at the start.
        Dataset mine(&db.cnn(), "mine"), theirs(&other.ADOcnn, "theirs");
        mine.setSql(sql);
        theirs.setSql(sql);
        mine.open();
        theirs.open();
        // The other counter changes the row and commits before this counter edits its own copy.
        change(theirs, first, QStringLiteral("他的"));
        {
            TransactionGuard tx(other.ADOcnn);
            theirs.applyUpdates("XYbillD");
            tx.commit();
        }
        change(mine, second, QStringLiteral("我的"));
        mine.last(); // a second, untouched-by-others row changes too: all or nothing
        mine.setValue("F_YWname", QStringLiteral("外套"));
        mine.post();
        // Taken after the other counter committed, so on failure the comparison shows that none of
        // this batch, the untouched last row included, reached the table.
        const QStringList before = rows(db);
        try {
            TransactionGuard tx(db.cnn());
            mine.applyUpdates("XYbillD");
            tx.commit();
            QVERIFY(saved);
        } catch (const DbError &e) {
            QVERIFY(!saved);
            // A conflict is reported with ChangedByOtherText and kind 2.
            QCOMPARE(e.text(), ChangedByOtherText);
            QCOMPARE(e.kind(), 2);
            QCOMPARE(rows(db), before);
            QVERIFY(mine.hasPendingChanges()); // kept for after a refresh
        }
        // Row 1 ends with this counter's name and the other counter's price 99, the two column
        // edits merged, and row 2 with the new name and its old price 5.
        if (saved)
            QCOMPARE(rows(db),
                     (QStringList{"我的/99", "外套/5"}));
    }

    void datasetWithoutKeyRefusesEdits()
    {
        TempDb db;
        db.exec("insert into XYbillD(F_code,F_YWname) values('XY1','西装')");
        Dataset d(&db.cnn(), "d");
        // The query leaves out F_ID, so the dataset has nothing that picks out one row;
        // applyUpdates must throw and the table keep its text.
        d.setSql("select F_code, F_YWname from XYbillD");
        d.open();
        d.setValue("F_YWname", QStringLiteral("改"));
        d.post();
        TransactionGuard tx(db.cnn());
        QVERIFY_THROWS_EXCEPTION(DbError, d.applyUpdates("XYbillD"));
        QCOMPARE(count(db.dm(), "XYbillD where F_YWname = '改'"), 0);
    }

    void settingsFileKeepsItsLines()
    {
        TempDb db;
        IniFile ini(db.dir() + QStringLiteral("config.ini"));
        QVERIFY(ini.WriteString("config", "ds", db.dir() + "data/"));
        const QByteArray before = fileBytes(ini.fileName());
        // Values with line breaks or a tab are refused; written raw, the first would add a second
        // [config] section with its own ds line.
        for (const QString &planted : {QStringLiteral("clerk\r\n[config]\r\nds=/tmp/evil/"), QStringLiteral("a\nb"),
                                       QStringLiteral("tab\tx")})
            QVERIFY(!ini.WriteString("Config", "CurOperName", planted));
        // A section name holding ']' or a key holding '=' is refused too; the byte compare after
        // it shows no refused call wrote anything.
        QVERIFY(!ini.WriteString("Con]fig", "x", "y"));
        QVERIFY(!ini.WriteString("Config", "a=b", "y"));
        QCOMPARE(fileBytes(ini.fileName()), before);
        QCOMPARE(ini.ReadString("config", "ds"), db.dir() + "data/");
    }

    // Faults made where a real one cannot be: each is told in Chinese, SQLite's text after it.
    void databaseFaultTexts_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("told");
        QTest::newRow("locked") << "locked" << "数据库正被其他操作员使用，请稍后重试！";
        QTest::newRow("read-only") << "readonly" << "数据库文件为只读，无法保存！";
        QTest::newRow("disk full") << "full" << "磁盘空间不足，无法保存！";
    }
    void databaseFaultTexts()
    {
        QFETCH(QString, fault);
        QFETCH(QString, told);
        TempDb db;
        TdmData other;
        QVERIFY(other.ConnectTo(db.dbFile()));
        std::unique_ptr<TransactionGuard> holder;
        // Locked: the other connection holds an open transaction while this one waits only 50 ms.
        // Read-only: query_only. Full: max_page_count is capped at the current page count, so the
        // first insert needing a new page fails.
        if (fault == "locked") {
            sqlite3_busy_timeout(db.cnn().handle(), 50);
            holder = std::make_unique<TransactionGuard>(other.ADOcnn);
        } else if (fault == "readonly") {
            db.exec("PRAGMA query_only = 1");
        } else {
            db.exec("PRAGMA max_page_count = " +
                    QString::number(db.cnn().scalar("PRAGMA page_count").toInt()));
        }
        MessageRecorder rec;
        try {
            // 200 inserts of 400-character rows are enough to outgrow the capped pages; the locked
            // and read-only cases fail on the first insert.
            for (int i = 0; i < 200; ++i)
                db.cnn().exec("insert into LogRec(F_OperType) values('" + QString(400, QLatin1Char('x')) + "')");
            QFAIL("no fault");
        } catch (const DbError &e) {
            // The Chinese text comes first, then a full-width opening parenthesis, after which
            // SQLite's own text follows.
            QVERIFY2(e.text().startsWith(told + QStringLiteral("（")), qPrintable(e.text()));
        }
        // The data module's own operations say it once, with what to do.
        QVERIFY(!db.dm().ExecStatement("insert into LogRec(F_OperType) values('" + QString(4000, QLatin1Char('x')) +
                                        "')"));
        // ExecStatement returns false instead of throwing and shows exactly one message, starting
        // with DmText::OperFailed and holding the fault text.
        QCOMPARE(rec.count(), 1);
        QVERIFY(rec.messages.first().first.startsWith(DmText::OperFailed));
        QVERIFY(rec.messages.first().first.contains(told));
    }

    // A file that is not this system's database: the reason, the folder dialog, no write.
    void connectionStepKnowsItsDatabase_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        // An empty file and a file of plain text are refused with different reasons.
        QTest::newRow("empty file") << QByteArray() << "这不是本系统的数据库文件";
        QTest::newRow("text file") << QByteArray("just some text, no database at all, honestly") << "数据库文件已损坏";
    }
    void connectionStepKnowsItsDatabase()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        TempDb db;
        const QString file = db.dir() + QStringLiteral("shop/Tolmira.db");
        QDir().mkpath(db.dir() + QStringLiteral("shop"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        // Blanks and quotes around the folder, as Windows reads them, are not part of it.
        QFile cfg(db.dir() + QStringLiteral("config.ini"));
        QVERIFY(cfg.open(QIODevice::WriteOnly));
        // The ds value is padded with blanks and quoted; the reason shown can only concern the
        // planted file if the folder is still read as the shop folder.
        cfg.write(("[config]\r\nds= \"" + db.dir() + "shop/\" \r\n").toUtf8());
        cfg.close();
        MessageRecorder rec;
        // With no script given, the folder dialog is cancelled.
        ModalScript modal; // the folder dialog is cancelled
        TdmData dm;
        // Creation fails with one message, the folder dialog OpenDialog1 shown once, the file
        // unchanged and no -wal file beside it, so opening neither wrote nor switched the journal.
        QVERIFY(!DataModuleCreate(&dm));
        QCOMPARE(rec.count(), 1);
        QVERIFY2(rec.messages.first().first.contains(reason), qPrintable(rec.messages.first().first));
        QCOMPARE(modal.seen, QStringList{QStringLiteral("OpenDialog1")});
        QCOMPARE(fileBytes(file), content);
        QVERIFY(!QFile::exists(file + QStringLiteral("-wal")));
    }

    void unwritableSettingsFileIsTold()
    {
        TempDb db;
        const QString shop = db.dir() + QStringLiteral("shop/");
        QVERIFY(CreateDefaultDatabase(shop + QStringLiteral("Tolmira.db")));
        // A folder where config.ini should be: nothing can be written there.
        delete SettingsFile;
        SettingsFile = nullptr;
        QFile::remove(db.dir() + QStringLiteral("config.ini"));
        QVERIFY(QDir().mkpath(db.dir() + QStringLiteral("config.ini")));
        // The default place holds no usable file (and no new one is made there).
        QFile::rename(db.dbFile(), db.dbFile() + QStringLiteral(".away"));
        QVERIFY(QDir().mkpath(db.dbFile()));
        MessageRecorder rec;
        ModalScript modal;
        // The dialog is answered with the database made in the shop folder.
        modal.then([&](QDialog *d) {
            static_cast<QFileDialog *>(d)->selectFile(shop + QStringLiteral("Tolmira.db"));
            d->accept();
            return d->result();
        });
        TdmData dm;
        // Creation still succeeds on the chosen file; the one message is about the settings file
        // that could not be written.
        QVERIFY(DataModuleCreate(&dm));
        QCOMPARE(dm.ADOcnn.path(), shop + QStringLiteral("Tolmira.db"));
        QCOMPARE(rec.count(), 1);
        QVERIFY(rec.messages.first().first.startsWith(QStringLiteral("无法写入配置文件")));
    }

    void datesInOneForm()
    {
        TempDb db;
        TdmData &dm = db.dm();
        // Bound dates: midnight is the day alone.
        dm.Exec("insert into XYbillM(F_code,F_beginDate,F_endDate) values('XY1',:b,:e)",
                {{"b", QDateTime(QDate(2026, 12, 12), QTime(0, 0))}, {"e", QDate(2026, 12, 15)}});
        // The date-only literal finds the row, so the midnight value was stored as the day alone.
        QCOMPARE(dm.QueryInt("select count(*) from XYbillM where F_beginDate = #2026-12-12#"), 1);
        // Typed dates through a dataset.
        Dataset d(&db.cnn(), "d");
        d.setSql("select * from XYbillM");
        d.open();
        // A slashed, unpadded date is stored with dashes and a padded day: 9 becomes 09.
        d.setValue("F_endDate", QStringLiteral("2026/12/9"));
        QCOMPARE(d.asString("F_endDate"), QStringLiteral("2026-12-09"));
        d.setValue("F_beginDate", QStringLiteral("2026-12-12 08:05:00"));
        QCOMPARE(d.asString("F_beginDate"), QStringLiteral("2026-12-12 08:05:00"));
        // One second past midnight is not midnight, so the time stays.
        QCOMPARE(StoredDateText(QDateTime(QDate(2026, 1, 2), QTime(0, 0, 1))), QStringLiteral("2026-01-02 00:00:01"));
    }

    // A database of the program before versions: duplicates renumbered, dates rewritten.
    void upgradeRepairsOldData()
    {
        TempDb db;
        const QString file = db.dir() + QStringLiteral("old/Tolmira.db");
        QVERIFY(CreateDefaultDatabase(file));
        {
            Connection c;
            QVERIFY(c.open(file));
            // Dropping the unique indexes and setting user_version to 0 lets duplicates and odd
            // date forms be stored and makes the next connect run the upgrade.
            c.execScript("DROP INDEX ux_t_client_code; DROP INDEX ux_OperList_name; PRAGMA user_version = 0;"
                         "insert into t_client(F_code,F_name,F_beginDate) values('HY20261212001','甲','2026/12/9'),"
                         "('HY20261212001','乙','2026-12-12 00:00:00'),('HY20261212002','丙',46000.5);"
                         "insert into OperList(F_Name) values('clerk'),('clerk');"
                         "insert into LogRec(F_OperDate,F_OperTime) values('2026-12-12','1899-12-30 10:00:00');");
        }
        TdmData dm;
        QString error;
        QVERIFY2(dm.ConnectTo(file, &error), qPrintable(error));
        // The first HY...001 keeps its code and the second takes 003, as 002 is already used;
        // slashes become dashes, midnight is dropped, and the number's fraction .5 becomes
        // 12:00:00.
        QCOMPARE(dm.ComboItems("select F_code || ' ' || F_beginDate from t_client where F_code like 'HY%' order by F_ID"),
                 (QStringList{"HY20261212001 2026-12-09", "HY20261212003 2026-12-12", "HY20261212002 2025-12-09 12:00:00"}));
        // The second operator of the same name gets "-2" added.
        QCOMPARE(dm.ComboItems("select F_Name from OperList where F_Name like 'clerk%' order by F_ID"),
                 (QStringList{"clerk", "clerk-2"}));
        // The day part stored with the time in F_OperTime is stripped, leaving the time alone.
        QCOMPARE(dm.QueryString("select F_OperTime from LogRec where F_OperDate = '2026-12-12' and F_EmpName is null"),
                 QStringLiteral("10:00:00"));
        // Each renumbering is logged under the system's own operator name.
        QVERIFY(dm.ComboItems("select F_OperType from LogRec where F_EmpName = '系统'")
                    .contains(QStringLiteral("重复编号 HY20261212001 已改为 HY20261212003")));
        // After the upgrade the unique index is in place again, so a duplicate code throws.
        QVERIFY_THROWS_EXCEPTION(DbError, dm.Exec("insert into t_client(F_code) values('HY20261212002')"));
    }

    void networkShareKeepsRollbackJournal()
    {
        TempDb db;
        const QString file = db.dir() + QStringLiteral("share/Tolmira.db");
        QVERIFY(CreateDefaultDatabase(file));
        // The probe calls every path a network share; it is reset right after the open so it
        // touches no other test.
        Connection::SetNetworkProbe([](const QString &) { return true; });
        Connection c;
        const bool opened = c.open(file);
        Connection::SetNetworkProbe({});
        QVERIFY(opened);
        // On a share the connection stays out of WAL and keeps the "delete" rollback journal.
        QVERIFY(!c.walMode());
        QCOMPARE(c.scalar("PRAGMA journal_mode").toString(), QStringLiteral("delete"));
    }
};

// Creates the application object and runs every private slot of TestIntegrity.
QTEST_MAIN(TestIntegrity)
#include "tst_integrity.moc"
