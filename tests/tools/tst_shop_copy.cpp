#include "Clock.h"
#include "Connection.h"
#include "DemoShop.h"
#include "PubUnit.h"
#include "Schema.h"
#include "TestSupport.h"
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// corvane-sql --copy run as a process: a few weeks of the demo shop copied to the test server
// (or, without one, to another file) and back give the same rows.
class TestShopCopy : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_tmp;
    QString m_source;
    QStringList m_serverDbs;

    // A new empty target: a database on the test server, else a file name not yet used.
    QString newTarget(const QString &name)
    {
        if (TestServerUri().isEmpty())
            return m_tmp.filePath(name + QStringLiteral(".db"));
        m_serverDbs << CreateTestServerDatabase();
        return ServerDatabaseUri(TestServerUri(), m_serverDbs.last());
    }

    // The tool's standard error into log, its standard output into printed.
    static int copy(const QString &from, const QString &to, QString *log, QString *printed = nullptr)
    {
        QProcess p;
        p.start(QStringLiteral(CORVANE_SQL_BIN), {QStringLiteral("--copy"), from, to});
        p.waitForFinished(120000);
        *log = QString::fromUtf8(p.readAllStandardError());
        if (printed)
            *printed = QString::fromUtf8(p.readAllStandardOutput());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    static QStringList tables(Connection &c)
    {
        QStringList out;
        for (const Row &r : c.select(QStringLiteral("select name from sqlite_master where type = 'table' and name not "
                                                    "like 'sqlite%' order by name"))
                                .rows)
            out << r.value(0).toString();
        return out;
    }

    static QVariant value(Connection &c, const QString &sql) { return c.scalar(sql); }

private Q_SLOTS:
    void initTestCase()
    {
        Clock::setFixed(QDateTime(QDate(2026, 3, 15), QTime(12, 0)));
        QString err;
        QVERIFY2(MakeDemoShop(m_tmp.filePath(QStringLiteral("demo")), 0.1, DemoSeed, &err), qPrintable(err));
        m_source = QDir(m_tmp.filePath(QStringLiteral("demo"))).filePath(DbFileName);
    }
    void cleanupTestCase()
    {
        for (const QString &db : m_serverDbs)
            DropTestServerDatabase(db);
    }

    void thereAndBackGivesTheSameRows()
    {
        const QString there = newTarget(QStringLiteral("there"));
        const QString back = m_tmp.filePath(QStringLiteral("back.db"));
        QString log;
        QCOMPARE(copy(m_source, there, &log), 0);
        // Into a log the progress is a plain line per table, no repainting.
        QVERIFY2(!log.contains(QLatin1Char('\r')), qPrintable(log));
        QVERIFY2(log.contains(QRegularExpression(QStringLiteral("(^|\\n)XYbillD: (\\d+) / \\2\\n"))), qPrintable(log));
        QCOMPARE(copy(there, back, &log), 0);

        Connection src, mid, dst;
        QVERIFY(src.open(m_source));
        QVERIFY(mid.open(there));
        QVERIFY(dst.open(back));
        QCOMPARE(mid.schemaVersion(), CurrentSchemaVersion);
        QCOMPARE(dst.schemaVersion(), CurrentSchemaVersion);
        const QStringList names = tables(src);
        QCOMPARE(tables(dst), names);
        for (const QString &t : names) {
            const QString count = QStringLiteral("select count(*) from ") + t;
            const qint64 n = value(src, count).toLongLong();
            QCOMPARE(value(mid, count).toLongLong(), n);
            QCOMPARE(value(dst, count).toLongLong(), n);
        }
        QVERIFY(value(src, QStringLiteral("select count(*) from XYbillD")).toLongLong() > 100);
        // Money, dates, names and yes/no values read the same after the round trip.
        const QStringList probes = {
            QStringLiteral("select sum(F_SSprice) from XYbillM"),
            QStringLiteral("select max(F_beginDate) from XYbillM"),
            QStringLiteral("select F_name from t_client where F_ID = (select max(F_ID) from t_client)"),
            QStringLiteral("select count(*) from XYbillM where F_useFlag = true"),
            QStringLiteral("select max(F_ID) from LogRec"),
        };
        for (const QString &sql : probes) {
            const QVariant expected = value(src, sql);
            QVERIFY2(!expected.isNull(), qPrintable(sql));
            // Amounts add up exactly, in whatever order.
            for (Connection *c : {&mid, &dst})
                QCOMPARE(value(*c, sql).toString(), expected.toString());
        }
        // Every amount reads the same, to the last digit of its double.
        const QStringList amounts = {
            QStringLiteral("select F_YSprice, F_SSprice, F_YHprice, F_XJ, F_K from XYbillM order by F_ID"),
            QStringLiteral("select F_price, F_totalprice from XYbillD order by F_ID"),
            QStringLiteral("select F_XFprice, F_YEprice, F_XJ, F_K from t_client order by F_ID"),
            QStringLiteral("select F_SKprice, F_SJprice from t_CZrec order by F_ID"),
            QStringLiteral("select F_begin, F_enter, F_out, F_end, F_XJ, F_K, F_YY from t_JBrec order by F_ID"),
        };
        auto digits = [](Connection &c, const QString &sql) {
            QStringList out;
            for (const Row &r : c.select(sql).rows)
                for (int i = 0; i < r.size(); ++i)
                    out << QString::number(r.value(i).toDouble(), 'g', 17);
            return out;
        };
        for (const QString &sql : amounts) {
            const QStringList expected = digits(src, sql);
            QVERIFY2(expected.size() > 10, qPrintable(sql));
            QCOMPARE(digits(mid, sql), expected);
            QCOMPARE(digits(dst, sql), expected);
        }
        // New rows continue after the copied numbers.
        mid.exec(QStringLiteral("insert into LogRec(F_EmpName, F_OperType) values('admin', 'x')"));
        QVERIFY(mid.lastInsertId() > value(src, QStringLiteral("select max(F_ID) from LogRec")).toLongLong());
    }

    void shownTargetHidesThePassword_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("shown");
        QTest::newRow("in the user part") << "postgresql://counter:s3cret@shop-server:5432/tolmira"
                                          << "postgresql://counter@shop-server:5432/tolmira";
        QTest::newRow("among the settings") << "postgres://shop-server/tolmira?user=c&password=s3cret&sslmode=require"
                                            << "postgres://shop-server/tolmira?user=c&sslmode=require";
        QTest::newRow("percent-encoded name, last") << "postgresql:///tolmira?host=/tmp&p%61ssword=s3cret"
                                                    << "postgresql:///tolmira?host=/tmp";
        QTest::newRow("a file") << "/shop/data/Tolmira.db" << "/shop/data/Tolmira.db";
    }
    void shownTargetHidesThePassword()
    {
        QFETCH(QString, target);
        QFETCH(QString, shown);
        QCOMPARE(Connection::ShownTarget(target), shown);
    }

    // What the tool prints, done or refused, never holds the server's password.
    void copyPrintsNoPassword()
    {
        if (TestServerUri().isEmpty())
            QSKIP("needs the test server");
        const QString target = newTarget(QStringLiteral("secret")) + QStringLiteral("&password=Sesame4711");
        QString log, printed;
        QCOMPARE(copy(m_source, target, &log, &printed), 0);
        QVERIFY2(printed.contains(QStringLiteral("copied")), qPrintable(printed));
        QVERIFY2(!(log + printed).contains(QStringLiteral("Sesame4711")), qPrintable(log + printed));
        QVERIFY(copy(m_source, target, &log, &printed) != 0);
        QVERIFY2(log.contains(QStringLiteral("已存在")), qPrintable(log));
        QVERIFY2(!(log + printed).contains(QStringLiteral("Sesame4711")), qPrintable(log + printed));
    }

    void refused_data()
    {
        QTest::addColumn<int>("sourceVersion");
        QTest::addColumn<bool>("targetExists");
        QTest::addColumn<QString>("told");
        QTest::newRow("older source") << CurrentSchemaVersion - 1 << false << QStringLiteral("版本");
        QTest::newRow("target in use") << CurrentSchemaVersion << true << QStringLiteral("已存在");
    }
    void refused()
    {
        QFETCH(int, sourceVersion);
        QFETCH(bool, targetExists);
        QFETCH(QString, told);
        const QString source = m_tmp.filePath(QStringLiteral("source%1.db").arg(sourceVersion));
        QFile::remove(source);
        QVERIFY(QFile::copy(m_source, source));
        {
            Connection c;
            QVERIFY(c.open(source));
            c.setSchemaVersion(sourceVersion);
        }
        const QString target = newTarget(QStringLiteral("refused%1").arg(targetExists));
        QString log;
        if (targetExists)
            QCOMPARE(copy(m_source, target, &log), 0);
        QVERIFY(copy(source, target, &log) != 0);
        QVERIFY2(log.contains(told), qPrintable(log));
        if (targetExists)
            return;
        // Nothing was made.
        Connection c;
        if (Connection::IsServerUri(target)) {
            QVERIFY(c.open(target, nullptr, true));
            QVERIFY(c.tableColumns(QStringLiteral("OperList")).isEmpty());
        } else {
            QVERIFY(!QFile::exists(target));
        }
    }
};

QTEST_GUILESS_MAIN(TestShopCopy)
#include "tst_shop_copy.moc"
