// Schema versions: upgrades at connect, refusals, missing layout rows.
#include "DataDm.h"
#include "GridDefaults.h"
#include "IniFile.h"
#include "PubUnit.h"
#include "Schema.h"
#include "StartUp.h"
#include "TestSupport.h"
#include <QtTest>

namespace {
// A database as the program made it before versions were kept: user_version 0, and a layout
// that lacks columns added since.
void makeOldDatabase(const QString &file)
{
    // Starts from the current default file and then strips it back, so the rows the upgrade must
    // restore are exactly the ones removed below.
    QVERIFY(CreateDefaultDatabase(file));
    Connection c;
    QVERIFY(c.open(file));
    // user_version 0 makes the next connect run every upgrade step; the two deleted sqmain rows
    // are what the upgrade must add back, and width 99 on F_code is the shop's own change it must
    // keep.
    c.execScript(
        QStringLiteral("PRAGMA user_version = 0;"
                       "delete from cfg_Grid where F_name = 'sqmain' and F_FieldName in ('F_IFzf','F_KHphone');"
                       "update cfg_Grid set F_Width = 99 where F_name = 'sqmain' and F_FieldName = 'F_code';"));
}

// Reads the version the same way whether the test holds a bare Connection or the ADOcnn of a
// TdmData.
int userVersion(Connection &c) { return c.schemaVersion(); }

// Every built-in layout has a stored row for each of its designed columns.
QStringList missingLayoutRows(TdmData &dm)
{
    // Entries come back as "layout.field", e.g. "sqmain.F_IFzf" when that row is absent; a field
    // stored twice is reported too, since the check is a count not equal to 1.
    QStringList missing;
    for (const QString &name : DefaultGridLayoutNames())
        for (const GridDefaultColumn &col : DefaultGridColumns(name))
            if (dm.QueryInt(QStringLiteral("select count(*) from cfg_Grid where F_name = '%1' and F_FieldName = '%2'")
                                .arg(name, QString::fromUtf8(col.field))) != 1)
                missing << name + QLatin1Char('.') + QString::fromUtf8(col.field);
    return missing;
}
// What a schema holds, engine aside: per table (lower case) its columns with their kinds and
// its rows, and its index names.
QStringList schemaOutline(Connection &c)
{
    // Both queries leave out each engine's own bookkeeping: on the server the jet_version table
    // and the primary-key indexes named *_pkey, on the file the sqlite_* tables and indexes.
    const QString tables = c.isServer()
                               ? QStringLiteral("select tablename from pg_tables where schemaname = 'public' "
                                                "and tablename <> 'jet_version'")
                               : QStringLiteral("select name from sqlite_master where type = 'table' and name not "
                                                "like 'sqlite%'");
    const QString indexes = c.isServer()
                                ? QStringLiteral("select indexname from pg_indexes where schemaname = 'public' "
                                                 "and indexname not like '%_pkey'")
                                : QStringLiteral("select name from sqlite_master where type = 'index' and name not "
                                                 "like 'sqlite%'");
    QStringList out;
    for (const Row &t : c.select(tables).rows) {
        const QString table = t.value(0).toString();
        QStringList cols;
        // The "where 1 = 0" select returns no rows but still carries the column list, so names and
        // kinds come from the result's field definitions rather than from either engine's catalog.
        for (const FieldDef &f : c.select(QStringLiteral("select * from %1 where 1 = 0").arg(table)).fields)
            cols << f.name.toLower() + QLatin1Char(':') + QString::number(int(f.type));
        // Each entry reads like "table(col:kind,...) rows N" in lower case, so a difference only
        // in the case of names does not count.
        out << table.toLower() + QLatin1Char('(') + cols.join(QLatin1Char(',')) + QStringLiteral(") rows ") +
                   c.scalar(QStringLiteral("select count(*) from %1").arg(table)).toString();
    }
    for (const Row &i : c.select(indexes).rows)
        out << QStringLiteral("index ") + i.value(0).toString().toLower();
    // Sorting removes any dependence on the order in which each catalog lists tables and indexes.
    out.sort();
    return out;
}
} // namespace

class TestSchema : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void freshDatabaseIsCurrent()
    {
        TempDb db;
        QCOMPARE(userVersion(db.cnn()), CurrentSchemaVersion);
        // A newly created file must already be at the current version and hold every built-in
        // layout row.
        QCOMPARE(missingLayoutRows(db.dm()), QStringList{});
    }

    // The server's schema is made by the same script and steps as the file's.
    void serverSchemaInStep()
    {
        // An empty server address means no server is set up for the run, so the comparison is
        // skipped instead of failing.
        if (TestServerUri().isEmpty())
            QSKIP("runs where the tests have a database server");
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("shop.db"));
        QString err;
        QVERIFY2(CreateDefaultDatabase(file, &err), qPrintable(err));
        // A throw-away server database is made for this run and dropped at the end, after the
        // inner block has closed both connections to it.
        const QString db = CreateTestServerDatabase();
        const QString uri = ServerDatabaseUri(TestServerUri(), db);
        QVERIFY2(CreateDefaultDatabase(uri, &err), qPrintable(err));
        {
            Connection onFile, onServer;
            QVERIFY(onFile.open(file));
            QVERIFY2(onServer.open(uri, &err), qPrintable(err));
            QCOMPARE(onServer.schemaVersion(), CurrentSchemaVersion);
            const QStringList fileOutline = schemaOutline(onFile);
            // More than 20 entries guards against both outlines being empty, which would compare
            // equal and prove nothing.
            QVERIFY(fileOutline.size() > 20);
            QCOMPARE(schemaOutline(onServer), fileOutline);
            // Texts compare without regard to case on both.
            QCOMPARE(onServer.scalar(QStringLiteral("select count(*) from OperList where F_Name = 'ADMIN'")).toInt(),
                     1);
        }
        DropTestServerDatabase(db);
    }

    void oldDatabaseUpgradedAtConnect()
    {
        QTemporaryDir tmp;
        const QString file = tmp.filePath(QStringLiteral("Tolmira.db"));
        makeOldDatabase(file);
        TdmData dm;
        QString error;
        // ConnectTo itself runs the upgrade; UpgradeSchema is never called directly here.
        QVERIFY2(dm.ConnectTo(file, &error), qPrintable(error));
        QCOMPARE(userVersion(dm.ADOcnn), CurrentSchemaVersion);
        QCOMPARE(missingLayoutRows(dm), QStringList{});
        // Added after the shop's own columns; what the shop changed stays.
        const int added = dm.QueryInt(QStringLiteral("select min(F_Order) from cfg_Grid where F_name = 'sqmain' "
                                                     "and F_FieldName in ('F_IFzf','F_KHphone')"));
        const int kept = dm.QueryInt(QStringLiteral("select max(F_Order) from cfg_Grid where F_name = 'sqmain' "
                                                    "and F_FieldName not in ('F_IFzf','F_KHphone')"));
        // Every restored row must sort after every row the shop already had: if the kept rows run
        // up to F_Order 30, both restored rows must be above 30.
        QVERIFY(added > kept);
        QCOMPARE(dm.QueryInt(QStringLiteral("select F_Width from cfg_Grid where F_name = 'sqmain' and F_FieldName = "
                                            "'F_code'")),
                 99);
        // Connecting again adds nothing.
        const int rows = dm.QueryInt(QStringLiteral("select count(*) from cfg_Grid"));
        // The count taken just above is the baseline; the file is now at the current version, so
        // this connect must find no step to run.
        QVERIFY(dm.ConnectTo(file));
        QCOMPARE(dm.QueryInt(QStringLiteral("select count(*) from cfg_Grid")), rows);
    }

    // The walk-in customer's index is added without measuring the file's other statistics
    // afresh (that turned the pick-up search into a walk over every order).
    void walkInIndexKeepsStatistics()
    {
        TempDb db;
        Connection &c = db.cnn();
        // sqlite_stat1 exists only in the file engine, so the server run is skipped.
        if (c.isServer())
            QSKIP("the file's statistics");
        // Rewinds the file to version 4 without the walk-in index and plants a hand-made
        // statistics row for ix_XYbillM_open; re-measuring the table during the upgrade would
        // replace it with real figures for the near-empty test table.
        c.execScript(
            QStringLiteral("DROP INDEX ix_XYbillM_walkin; PRAGMA user_version = 4;"
                           "delete from sqlite_stat1 where tbl = 'XYbillM';"
                           "insert into sqlite_stat1 values('XYbillM', 'ix_XYbillM_open', '485440 1001 1001');"));
        // The upgrade is called directly with the step list, so only the steps after the stored
        // version 4 run on this connection.
        UpgradeSchema(c, SchemaSteps());
        QCOMPARE(c.schemaVersion(), CurrentSchemaVersion);
        // The planted "485440 1001 1001" must survive word for word, and the walk-in index must
        // exist again.
        QCOMPARE(c.scalar(QStringLiteral("select stat from sqlite_stat1 where idx = 'ix_XYbillM_open'")).toString(),
                 QStringLiteral("485440 1001 1001"));
        QCOMPARE(
            c.scalar(QStringLiteral("select count(*) from sqlite_master where name = 'ix_XYbillM_walkin'")).toInt(), 1);
    }

    // Price and characteristic codes drawn twice by two counters get fresh ones before the
    // codes become unique; the log says which.
    void duplicateCodesRenumbered()
    {
        TempDb db;
        Connection &c = db.cnn();
        // The unique indexes are dropped first so that the duplicate codes below can be inserted
        // at all.
        c.execScript(QStringLiteral("DROP INDEX ux_t_FWprice_code; DROP INDEX ux_t_YWcode_code;"));
        // Expected outcome: the second "000001" takes "000003" because "000002" is taken; "a1"
        // clashes with "A1" once case is ignored and becomes "a1-2"; the two empty codes stay
        // empty; in t_YWcode the second "001" with F_flag 1 becomes "002" while the "001" with
        // F_flag 2 stays, so duplicates count per flag.
        c.execScript(QStringLiteral(
            "insert into t_FWprice(F_code,F_name) values('000001','a'),('000001','b'),('000002','c'),('A1','d'),"
            "('a1','e'),('','f'),('','g');"
            "insert into t_YWcode(F_code,F_name,F_flag) values('001','x',1),('001','y',1),('001','z',2);"));
        // Version 5 puts the database before the renumbering, so UpgradeSchema with its default
        // steps runs it.
        c.setSchemaVersion(5);
        UpgradeSchema(c);
        QCOMPARE(c.schemaVersion(), CurrentSchemaVersion);
        auto codes = [&](const QString &sql) {
            QStringList out;
            for (const Row &r : c.select(sql).rows)
                out << r.value(0).toString();
            return out;
        };
        QCOMPARE(codes(QStringLiteral("select F_code from t_FWprice order by F_ID")),
                 (QStringList{"000001", "000003", "000002", "A1", "a1-2", "", ""}));
        QCOMPARE(codes(QStringLiteral("select F_code from t_YWcode order by F_ID")),
                 (QStringList{"001", "002", "001"}));
        // The log line names the old code and the new one, here 000001 and 000003.
        QVERIFY(db.logTexts().contains(QStringLiteral("重复编号 000001 已改为 000003")));
        // The unique index is back after the upgrade: a second "a1-2" throws DbError.
        QVERIFY_THROWS_EXCEPTION(DbError, c.exec(QStringLiteral("insert into t_FWprice(F_code) values('a1-2')")));
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("setup"); // native SQL run on a fresh default database
        QTest::addColumn<QString>("reason");
        // The reason is matched as a substring of the error text ConnectTo returns.
        QTest::newRow("newer program") << QStringLiteral("PRAGMA user_version = %1").arg(CurrentSchemaVersion + 1)
                                       << QStringLiteral("请使用新版程序打开");
        // Dropping OperList and cfg_Grid makes the file look like some other program's database.
        QTest::newRow("not this system's file")
            << QStringLiteral("drop table OperList; drop table cfg_Grid") << QStringLiteral("不是本系统的数据库文件");
    }
    void refusals()
    {
        QFETCH(QString, setup);
        QFETCH(QString, reason);
        TempDb db; // stands in for the program's folder; its own database is left alone
        // The file sits in a shop subfolder of the temporary folder so the start-up part below can
        // point the settings at that folder.
        const QString file = db.dir() + QStringLiteral("shop/Tolmira.db");
        QVERIFY(CreateDefaultDatabase(file));
        {
            Connection c;
            QVERIFY(c.open(file));
            c.execScript(setup);
        }
        // The whole file is read before connecting so the comparison below shows a refused connect
        // writes not a byte, neither an upgrade nor a version stamp.
        const QByteArray before = [&] {
            QFile f(file);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        TdmData dm;
        QString error;
        // A refusal is a failed connect with SchemaRefused set and ADOcnn left closed.
        QVERIFY(!dm.ConnectTo(file, &error));
        QVERIFY(dm.SchemaRefused);
        QVERIFY2(error.contains(reason), qPrintable(error));
        QVERIFY(!dm.ADOcnn.isOpen());
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before); // never written

        // At start-up the clerk reads why, then is asked for another folder.
        SettingsFile->WriteString(QStringLiteral("config"), QStringLiteral("ds"), db.dir() + QStringLiteral("shop/"));
        MessageRecorder rec;
        ModalScript modal; // the folder dialog is cancelled
        TdmData started;
        // With the settings pointing at the refused file and the folder dialog cancelled, start-up
        // gives up and DataModuleCreate returns false.
        QVERIFY(!DataModuleCreate(&started));
        // The recorder must hold exactly the error text ConnectTo gave, shown as an error, and the
        // only modal seen must be the folder dialog.
        QCOMPARE(rec.messages, (QList<QPair<QString, int>>{{error, MessError}}));
        QCOMPARE(modal.seen, QStringList{QStringLiteral("OpenDialog1")});
    }

    void stepsInOrderOneTransactionEach()
    {
        TempDb db;
        Connection &c = db.cnn();
        // Starting at version 1 makes every step in the lists below a candidate.
        c.setSchemaVersion(1);
        QStringList ran;
        // Each step records its target in ran and creates a table named after it; with fail set it
        // then inserts into a table that does not exist, which throws DbError inside that step.
        auto table = [&](int to, bool fail) {
            return SchemaStep{to, [&ran, to, fail](Connection &cn) {
                                  ran << QString::number(to);
                                  cn.exec(QStringLiteral("create table step%1(x integer)").arg(to));
                                  if (fail)
                                      cn.exec(QStringLiteral("insert into nosuch values(1)"));
                              }};
        };
        // Step 4 fails: 2 and 3 stay done, nothing of 4 remains.
        const std::vector<SchemaStep> failing{table(2, false), table(3, false), table(4, true)};
        // The third argument is the target version; steps run in order up to it.
        QVERIFY_THROWS_EXCEPTION(DbError, UpgradeSchema(c, failing, 4));
        QCOMPARE(ran, (QStringList{"2", "3", "4"}));
        // Version 3 and a step3 table show steps 2 and 3 were committed; no step4 table shows step
        // 4's create went back with its failed insert.
        QCOMPARE(userVersion(c), 3);
        QVERIFY(!c.tableColumns(QStringLiteral("step3")).isEmpty());
        QVERIFY(c.tableColumns(QStringLiteral("step4")).isEmpty());
        // No transaction may be left open after the throw.
        QVERIFY(!c.inTransaction());
        // The next start runs only what is left; steps beyond the target wait.
        ran.clear();
        const std::vector<SchemaStep> fixed{table(2, false), table(3, false), table(4, false), table(5, false)};
        // Target 4 with steps up to 5: steps 2 and 3 are skipped because the stored version is
        // already 3, and step 5 must not run.
        UpgradeSchema(c, fixed, 4);
        QCOMPARE(ran, QStringList{"4"});
        QCOMPARE(userVersion(c), 4);
    }
};

QTEST_MAIN(TestSchema)
#include "tst_schema.moc"
