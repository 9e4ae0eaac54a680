// Nested saves and a data layer that fails loudly.
#include "DataDm.h"
#include "TestSupport.h"
#include <QUrlQuery>
#include <QtTest>

namespace {
void addLines(TempDb &db)
{
    db.exec(QStringLiteral("insert into XYbillD(F_code,F_YWname,F_totalprice,F_IFqz) values"
                           "('XY1','西装',48,0),('XY1','衬衫',5,1),('XY3','大衣',200,0)"));
}

int count(TempDb &db, const QString &where)
{
    return db.dm().QueryInt(QStringLiteral("select count(*) from ") + where);
}
} // namespace

class TestDataLayer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A screen's save (outer) calls a store's save (inner) in the same transaction.
    void nestedSave_data()
    {
        QTest::addColumn<bool>("innerFails");
        QTest::addColumn<bool>("outerSwallows"); // the outer save catches the inner failure and goes on
        QTest::addColumn<bool>("saved");
        QTest::newRow("both commit") << false << false << true;
        QTest::newRow("inner step fails") << true << false << false;
        QTest::newRow("inner failure swallowed, outer commits") << true << true << false;
    }
    void nestedSave()
    {
        QFETCH(bool, innerFails);
        QFETCH(bool, outerSwallows);
        QFETCH(bool, saved);
        TempDb db;
        addLines(db);
        Connection &c = db.cnn();
        Dataset d(&c, QStringLiteral("d"));
        d.setSql(QStringLiteral("select * from XYbillD where F_code = 'XY1' order by F_ID"));
        d.open();
        d.setValue(QStringLiteral("F_YWname"), QStringLiteral("改"));
        d.post();
        d.append();
        d.setValue(QStringLiteral("F_code"), QStringLiteral("XY1"));
        d.setValue(QStringLiteral("F_YWname"), QStringLiteral("领带"));
        d.post();

        bool failed = false;
        try {
            TransactionGuard outer(c);
            d.applyUpdates(QStringLiteral("XYbillD"));
            try {
                TransactionGuard inner(c);
                QCOMPARE(c.transactionDepth(), 2);
                c.exec(QStringLiteral("update t_client set F_XFnum = F_XFnum + 1 where F_code = '000000'"));
                if (innerFails)
                    c.exec(QStringLiteral("insert into nosuch values(1)"));
                inner.commit();
            } catch (const DbError &) {
                if (!outerSwallows)
                    throw;
            }
            QCOMPARE(c.transactionDepth(), 1);
            outer.commit();
        } catch (const DbError &) {
            failed = true;
        }
        QCOMPARE(failed, !saved);
        QCOMPARE(c.transactionDepth(), 0);
        QVERIFY(!c.inTransaction());
        QCOMPARE(count(db, QStringLiteral("XYbillD where F_YWname in ('改','领带')")), saved ? 2 : 0);
        QCOMPARE(db.dm().QueryInt(QStringLiteral("select F_XFnum from t_client where F_code = '000000'")),
                 saved ? 1 : 0);
        // Only the outermost end decides: the pending edits are gone after a commit and back
        // for another try after a rollback.
        QCOMPARE(d.hasPendingChanges(), !saved);
        QCOMPARE(d.recordCount(), 3);
    }

    void unboundParameterIsAnError()
    {
        TempDb db;
        MessageRecorder rec;
        try {
            db.cnn().exec(QStringLiteral("insert into LogRec(F_EmpName,F_OperType) values(:who,:what)"),
                          {{QStringLiteral("who"), QStringLiteral("admin")}});
            QFAIL("a missing parameter was stored as NULL");
        } catch (const DbError &e) {
            QVERIFY(e.text().contains(QStringLiteral("what")));
        }
        QCOMPARE(count(db, QStringLiteral("LogRec")), 0);
        // A parameter bound to null stays a null.
        db.cnn().exec(QStringLiteral("insert into LogRec(F_EmpName,F_OperType) values(:who,:what)"),
                      {{QStringLiteral("who"), QStringLiteral("admin")}, {QStringLiteral("what"), QVariant()}});
        QCOMPARE(count(db, QStringLiteral("LogRec where F_OperType is null")), 1);
    }

    void filterRefusesWhatItCannotRead_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("rows"); // -1: refused
        QTest::newRow("yes/no") << "F_IFqz = false" << 2;
        QTest::newRow("two parts, quoted text") << "F_IFqz = false and F_YWname = '大衣'" << 1;
        QTest::newRow("number, brackets") << "(F_totalprice >= 48)" << 2;
        QTest::newRow("quote inside text") << "F_YWname <> 'O''Hara'" << 3;
        QTest::newRow("unknown field") << "F_nosuch = 1" << -1;
        QTest::newRow("or is not understood") << "F_IFqz = false or F_YWname = '大衣'" << -1;
        QTest::newRow("no operator") << "F_IFqz false" << -1;
        QTest::newRow("unquoted text") << "F_YWname = 大衣" << -1;
    }
    void filterRefusesWhatItCannotRead()
    {
        QFETCH(QString, filter);
        QFETCH(int, rows);
        TempDb db;
        addLines(db);
        Dataset d(&db.cnn(), QStringLiteral("d"));
        d.setSql(QStringLiteral("select * from XYbillD order by F_ID"));
        d.open();
        d.setFilter(QStringLiteral("F_code = 'XY3'"));
        d.setFiltered(true);
        QCOMPARE(d.recordCount(), 1);
        try {
            d.setFilter(filter);
            QCOMPARE(d.recordCount(), rows);
        } catch (const DbError &) {
            QCOMPARE(rows, -1);
            // The filter in force stays.
            QCOMPARE(d.filter(), QStringLiteral("F_code = 'XY3'"));
            QCOMPARE(d.recordCount(), 1);
        }
    }

    void filterMustFitReopenedRows()
    {
        TempDb db;
        addLines(db);
        Dataset d(&db.cnn(), QStringLiteral("d"));
        d.setFilter(QStringLiteral("F_IFqz = false")); // not open yet: checked at the open
        d.setFiltered(true);
        d.setSql(QStringLiteral("select F_code from XYbillD"));
        QVERIFY_THROWS_EXCEPTION(DbError, d.open());
        QVERIFY(!d.active());
        d.setSql(QStringLiteral("select * from XYbillD"));
        d.open();
        QCOMPARE(d.recordCount(), 2);
    }

    // The single-value reads have results of their own: a read made while the shared query
    // is being walked does not move or replace it.
    void singleValuesLeaveSharedQueries()
    {
        TempDb db;
        addLines(db);
        TdmData &dm = db.dm();
        Dataset *q = dm.QryTemp;
        q->setSql(QStringLiteral("select F_YWname from XYbillD order by F_ID"));
        q->open();
        QStringList walked;
        for (q->first(); !q->eof(); q->next()) {
            walked << q->asString(QStringLiteral("F_YWname"));
            QCOMPARE(dm.QueryInt(QStringLiteral("select count(*) from XYbillM")), 0);
            QCOMPARE(dm.QueryString(QStringLiteral("select F_name from t_client")), QStringLiteral("散客"));
            QCOMPARE(dm.ComboItems(QStringLiteral("select F_code from XYbillD where F_code = 'XY3'")),
                     QStringList{"XY3"});
        }
        QCOMPARE(walked, (QStringList{"西装", "衬衫", "大衣"}));
    }

    // A server that will not have us says why, in words the clerk can act on.
    void serverRefusalSaysWhy_data()
    {
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("user"); // with a password the cluster checks
        QTest::addColumn<QString>("host"); // empty: the test server's
        QTest::addColumn<QString>("told");
        QTest::newRow("unknown database") << "corvane_no_such_shop"
                                          << ""
                                          << ""
                                          << "数据库服务器上没有这个数据库！";
        QTest::newRow("wrong password") << "postgres"
                                        << "corvane_pw"
                                        << ""
                                        << "数据库服务器拒绝了用户名或密码！";
        QTest::newRow("no server there") << "postgres"
                                         << ""
                                         << "/nonexistent"
                                         << "无法连接数据库服务器（服务器未启动";
    }
    void serverRefusalSaysWhy()
    {
        if (TestServerUri().isEmpty())
            QSKIP("needs the test server");
        QFETCH(QString, database);
        QFETCH(QString, user);
        QFETCH(QString, host);
        QFETCH(QString, told);
        QUrl url(ServerDatabaseUri(TestServerUri(), database));
        QUrlQuery query(url);
        if (!user.isEmpty()) {
            Connection admin;
            QVERIFY(admin.open(TestServerUri(), nullptr, true));
            admin.execNative(QStringLiteral("DO $$ BEGIN CREATE ROLE %1 LOGIN PASSWORD 'right'; "
                                            "EXCEPTION WHEN duplicate_object THEN NULL; END $$")
                                 .arg(user));
            query.removeQueryItem(QStringLiteral("user"));
            query.addQueryItem(QStringLiteral("user"), user);
            query.addQueryItem(QStringLiteral("password"), QStringLiteral("wrong"));
        }
        if (!host.isEmpty()) {
            query.removeQueryItem(QStringLiteral("host"));
            query.addQueryItem(QStringLiteral("host"), host);
        }
        url.setQuery(query);
        Connection c;
        QString err;
        QVERIFY(!c.open(url.toString(QUrl::FullyEncoded), &err));
        QVERIFY2(err.startsWith(told), qPrintable(err));
        QVERIFY(!c.isOpen());
    }
};

QTEST_MAIN(TestDataLayer)
#include "tst_datalayer.moc"
