// Nested saves and a data layer that fails loudly.
#include "DataDm.h"
#include "RowCheck.h"
#include "TestSupport.h"
#include <QUrlQuery>
#include <QtTest>

namespace {
// Seeds three detail lines for the counts below. Two belong to order XY1, one of them with F_IFqz
// set, and one to XY3. So F_IFqz = false matches 2 rows and F_totalprice >= 48 matches the 48 and
// 200 lines.
void addLines(TempDb &db)
{
    db.exec(QStringLiteral("insert into XYbillD(F_code,F_YWname,F_totalprice,F_IFqz) values"
                           "('XY1','西装',48,0),('XY1','衬衫',5,1),('XY3','大衣',200,0)"));
}

// Prefixes "select count(*) from ", so the argument must start with a table name, optionally
// followed by its own where clause, as in "LogRec where F_OperType is null".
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
        // This row still ends with nothing saved. Once the inner failure is swallowed,
        // outer.commit is the only call left that can throw, so it must throw DbError after any
        // inner level has failed.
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
        // Two pending edits on XY1: the first line is renamed to 改 and a new line 领带 is appended.
        // Neither reaches the table until applyUpdates runs inside the outer guard.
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
            // Writes the pending edits under the outer transaction, so whether they stay depends
            // on how the outer guard ends, not on this call.
            d.applyUpdates(QStringLiteral("XYbillD"));
            try {
                TransactionGuard inner(c);
                // A depth of 2 shows the inner guard nests on the same connection rather than
                // starting a separate transaction.
                QCOMPARE(c.transactionDepth(), 2);
                // The client starts at F_XFnum 0, as the check below shows, so it reads 1 only
                // when the whole save commits.
                c.exec(QStringLiteral("update t_client set F_XFnum = F_XFnum + 1 where F_code = '000000'"));
                if (innerFails)
                    c.exec(QStringLiteral("insert into nosuch values(1)"));
                inner.commit();
            } catch (const DbError &) {
                if (!outerSwallows)
                    throw;
            }
            // Depth is back to 1 both after an inner commit and after a swallowed inner failure,
            // because leaving the inner scope closes only its own level.
            QCOMPARE(c.transactionDepth(), 1);
            outer.commit();
        } catch (const DbError &) {
            failed = true;
        }
        QCOMPARE(failed, !saved);
        // Whether the save committed or rolled back, every level must be closed once the outer
        // guard has gone.
        QCOMPARE(c.transactionDepth(), 0);
        QVERIFY(!c.inTransaction());
        QCOMPARE(count(db, QStringLiteral("XYbillD where F_YWname in ('改','领带')")), saved ? 2 : 0);
        QCOMPARE(db.dm().QueryInt(QStringLiteral("select F_XFnum from t_client where F_code = '000000'")),
                 saved ? 1 : 0);
        // Only the outermost end decides: the pending edits are gone after a commit and back
        // for another try after a rollback.
        QCOMPARE(d.hasPendingChanges(), !saved);
        // The dataset keeps its three rows, the two loaded lines plus the appended one, either
        // way; only the pending flag depends on the outcome.
        QCOMPARE(d.recordCount(), 3);
    }

    void unboundParameterIsAnError()
    {
        TempDb db;
        MessageRecorder rec;
        try {
            // Only :who is bound. exec must throw rather than store NULL for :what, and the error
            // text must name the unbound parameter.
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
        // Binding an invalid QVariant is how a caller stores NULL on purpose, unlike leaving the
        // name unbound.
        QCOMPARE(count(db, QStringLiteral("LogRec where F_OperType is null")), 1);
    }

    void filterRefusesWhatItCannotRead_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("rows"); // -1: refused
        // Counts cover the whole dataset, because each setFilter replaces the F_code = 'XY3'
        // filter rather than narrowing it; here 西装 and 大衣 match.
        QTest::newRow("yes/no") << "F_IFqz = false" << 2;
        QTest::newRow("two parts, quoted text") << "F_IFqz = false and F_YWname = '大衣'" << 1;
        QTest::newRow("number, brackets") << "(F_totalprice >= 48)" << 2;
        // The doubled quote is read as a single quote inside the text, so the value compared is
        // O'Hara and all three names differ from it.
        QTest::newRow("quote inside text") << "F_YWname <> 'O''Hara'" << 3;
        QTest::newRow("unknown field") << "F_nosuch = 1" << -1;
        // Conditions can only be joined with and; an or makes the whole filter refused rather than
        // half applied.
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
        // A known filter is put in force first, so a refused filter can be checked to leave it,
        // and its one row, in place.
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
        // The filter names F_IFqz, which the first statement does not select, so open throws and
        // the dataset stays inactive.
        d.setFilter(QStringLiteral("F_IFqz = false")); // not open yet: checked at the open
        d.setFiltered(true);
        d.setSql(QStringLiteral("select F_code from XYbillD"));
        QVERIFY_THROWS_EXCEPTION(DbError, d.open());
        QVERIFY(!d.active());
        // With every column selected, the same filter applies at open and keeps the two lines
        // whose F_IFqz is 0.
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
        // The walk below moves QryTemp's cursor. If QueryInt, QueryString or ComboItems reused it,
        // the cursor would jump or the rows would change, and walked would not hold all three
        // names in order.
        Dataset *q = dm.QryTemp;
        q->setSql(QStringLiteral("select F_YWname from XYbillD order by F_ID"));
        q->open();
        QStringList walked;
        for (q->first(); !q->eof(); q->next()) {
            walked << q->asString(QStringLiteral("F_YWname"));
            // XYbillM is empty in this database and QueryString reads 散客 from t_client, so each
            // read has a fixed answer whatever row the walk is on.
            QCOMPARE(dm.QueryInt(QStringLiteral("select count(*) from XYbillM")), 0);
            QCOMPARE(dm.QueryString(QStringLiteral("select F_name from t_client")), QStringLiteral("散客"));
            QCOMPARE(dm.ComboItems(QStringLiteral("select F_code from XYbillD where F_code = 'XY3'")),
                     QStringList{"XY3"});
        }
        QCOMPARE(walked, (QStringList{"西装", "衬衫", "大衣"}));
    }

    // A failed save tells the clerk what failed, on either engine.
    void saveFailureSaysWhy_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("told");
        QTest::newRow("another counter holds the member") << "held" << "数据库正被其他操作员使用，请稍后重试！";
        QTest::newRow("read-only database") << "readonly" << "数据库文件为只读，无法保存！";
        QTest::newRow("row changed meanwhile") << "changed" << ChangedByOtherText;
        QTest::newRow("cause unknown") << "broken" << "保存失败，请检测数据库连接！";
    }
    void saveFailureSaysWhy()
    {
        QFETCH(QString, fault);
        QFETCH(QString, told);
        TempDb db;
        TdmData other;
        QVERIFY(other.ConnectTo(db.dbFile()));
        // walkIn is the key of client 000000. Every fault below is set up on that same row, so the
        // save in the try block meets it.
        const qint64 walkIn = db.dm().ScalarInt(QStringLiteral("select F_ID from t_client where F_code = '000000'"));
        std::unique_ptr<TransactionGuard> holder;
        if (fault == QLatin1String("held")) {
            // The other connection opens its own transaction and writes the row, keeping it until
            // holder is reset, so this save's update of the same row meets a held row.
            holder = std::make_unique<TransactionGuard>(other.ADOcnn);
            other.Exec(QStringLiteral("update t_client set F_XFnum = F_XFnum + 1 where F_ID = :id"),
                       {{QStringLiteral("id"), walkIn}});
        } else if (fault == QLatin1String("readonly")) {
            db.cnn().execNative(db.onServer() ? QStringLiteral("SET default_transaction_read_only = on")
                                              : QStringLiteral("PRAGMA query_only = 1"));
        } else if (fault == QLatin1String("changed")) {
            // Renaming the client through the other connection makes the row differ from the
            // F_name 散客 that RequireRowAsRead is told this save read.
            other.Exec(QStringLiteral("update t_client set F_name = '改名' where F_ID = :id"),
                       {{QStringLiteral("id"), walkIn}});
        }
        // An earlier failure, told already, is not this save's cause.
        QVERIFY_THROWS_EXCEPTION(DbError, db.dm().Scalar(QStringLiteral("select F_code from nosuch")));
        try {
            TransactionGuard tx(db.cnn());
            if (fault == QLatin1String("changed"))
                RequireRowAsRead(db.dm(), QStringLiteral("t_client"), walkIn,
                                 {{QStringLiteral("F_name"), QStringLiteral("散客")}});
            // For broken the statement names a missing table; for held and readonly it is an
            // ordinary update of walkIn that fails only through the fault set up above.
            db.dm().Exec(fault == QLatin1String("broken") ? QStringLiteral("update nosuch set F_XFnum = 1")
                                                          : QStringLiteral("update t_client set F_XFnum = 9 where "
                                                                           "F_ID = :id"),
                         {{QStringLiteral("id"), walkIn}});
            tx.commit();
            QFAIL("saved");
        } catch (const DbError &) {
        }
        QCOMPARE(SaveFailureText(), told);
        // Destroys the held guard, which is empty for every fault but held, before reading through
        // the other connection.
        holder.reset();
        // No row may carry the 9 that the failed save tried to write.
        QCOMPARE(other.ScalarInt(QStringLiteral("select count(*) from t_client where F_XFnum = 9")), 0);
    }

    // A NUL would cut a text short on the server; both engines refuse it whole.
    void nulIsRefused_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("value");
        QTest::newRow("bound value") << "insert into LogRec(F_OperType) values(:v)" << QStringLiteral("前") + QChar(0) + "后";
        QTest::newRow("pasted into the statement")
            << QStringLiteral("insert into LogRec(F_OperType) values('a") + QChar(0) + "b')" << QString();
        QTest::newRow("searched text") << "select count(*) from LogRec where F_OperType Like :v"
                                       << QStringLiteral("%") + QChar(0) + "%";
    }
    // The pasted row binds a null QString, so its refusal must come from the NUL in the statement
    // text, not from the bound value.
    void nulIsRefused()
    {
        QFETCH(QString, sql);
        QFETCH(QString, value);
        TempDb db;
        try {
            db.cnn().exec(sql, {{QStringLiteral("v"), value}});
            QFAIL("a text with a NUL went through");
        } catch (const DbError &e) {
            // The text must equal NulRefusedText exactly for every row, and LogRec must stay
            // empty, so no text is stored cut short at the NUL.
            QCOMPARE(e.text(), NulRefusedText);
        }
        QCOMPARE(count(db, QStringLiteral("LogRec")), 0);
        // Other texts go on as typed.
        db.cnn().exec(QStringLiteral("insert into LogRec(F_OperType) values(:v)"), {{QStringLiteral("v"), QStringLiteral("a\\b\tc")}});
        QCOMPARE(db.dm().QueryString(QStringLiteral("select F_OperType from LogRec")), QStringLiteral("a\\b\tc"));
    }

    // The server's link breaks (the server restarted, the session was ended): the next
    // statement says so, the program does not claim to be connected, and a later action
    // opens the link again once the server takes it. A save in progress is not carried over.
    void serverLinkOpenedAgain()
    {
        if (TestServerUri().isEmpty())
            QSKIP("needs the test server");
        TempDb db;
        TdmData &dm = db.dm();
        // The database name is the path of dbFile's URL without its leading slash; it is used
        // below to pick this database's sessions.
        const QString database = QUrl(db.dbFile()).path().mid(1);
        Connection admin;
        QVERIFY(admin.open(TestServerUri(), nullptr, true));
        // pg_terminate_backend ends every session on this database, waiting up to 5000 ms for
        // each, which breaks the link the data module holds.
        auto endSession = [&] {
            admin.execNative(QStringLiteral("SELECT pg_terminate_backend(pid, 5000) FROM pg_stat_activity WHERE "
                                            "datname = '%1'")
                                 .arg(database));
        };
        // While ALLOW_CONNECTIONS is false the server refuses new sessions, so reconnecting fails
        // and the broken state can be observed.
        auto allowConnections = [&](bool allow) {
            admin.execNative(QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS %2")
                                 .arg(database, allow ? QStringLiteral("true") : QStringLiteral("false")));
        };
        const QString gone = QStringLiteral("与数据库服务器的连接已断开，请稍后重试！");
        // Scratch rows of this counter stay out of the shared table of the same name.
        db.cnn().execScript(
            QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS tempCode (F_ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "F_code TEXT COLLATE NOCASE)"));
        QVERIFY(dm.IsConnected);

        endSession();
        allowConnections(false);
        // Two rounds check that both the statement that first meets the broken link and a later
        // one, while reconnecting is refused, report the lost link.
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                dm.Scalar(QStringLiteral("select count(*) from t_client"));
                QFAIL("a statement ran on a broken link");
            } catch (const DbError &e) {
                QVERIFY2(e.text().startsWith(gone), qPrintable(e.text()));
            }
            QVERIFY(!dm.IsConnected);
            QVERIFY(dm.ADOcnn.linkLost());
        }
        allowConnections(true);
        // Once connections are allowed, the next statement reopens the link on its own and runs;
        // only client 000000 is counted.
        QCOMPARE(dm.ScalarInt(QStringLiteral("select count(*) from t_client where F_code = '000000'")), 1);
        QVERIFY(dm.IsConnected);
        dm.Exec(QStringLiteral("insert into tempCode(F_code) values('000101')"));
        QCOMPARE(dm.ScalarInt(QStringLiteral("select count(*) from main.tempCode")), 0);

        // A save whose link breaks half-way fails to the end, and nothing of it is stored.
        try {
            TransactionGuard tx(db.cnn());
            // 前半 is written inside the transaction before the session is ended, so it is lost with
            // that session.
            dm.Exec(QStringLiteral("insert into LogRec(F_OperType) values('前半')"));
            endSession();
            try {
                dm.Exec(QStringLiteral("insert into LogRec(F_OperType) values('后半')"));
                QFAIL("the save went on");
            } catch (const DbError &) {
            }
            // After the failed step the transaction is gone, so this statement or the commit must
            // throw the lost-link text rather than store 再试 on a new link.
            dm.Exec(QStringLiteral("insert into LogRec(F_OperType) values('再试')"));
            tx.commit();
            QFAIL("the save was committed");
        } catch (const DbError &e) {
            QVERIFY2(e.text().startsWith(gone), qPrintable(e.text()));
        }
        // The save failure text is the lost-link message, every level is closed, and none of the
        // three LogRec rows was stored.
        QCOMPARE(SaveFailureText(), gone);
        QCOMPARE(db.cnn().transactionDepth(), 0);
        QCOMPARE(count(db, QStringLiteral("LogRec")), 0);
        QVERIFY(dm.IsConnected);
    }

    // A server that will not have us says why, in words the clerk can act on.
    void serverRefusalSaysWhy_data()
    {
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("user"); // with a password the cluster checks
        QTest::addColumn<QString>("host"); // empty: the test server's
        QTest::addColumn<QString>("told");
        // Only the start of the error is compared, through startsWith below, so the no-server row
        // gives just its opening words.
        QTest::newRow("unknown database") << "corvane_no_such_shop"
                                          << ""
                                          << ""
                                          << "数据库服务器上没有这个数据库！";
        QTest::newRow("wrong password") << "postgres"
                                        << "corvane_pw"
                                        << ""
                                        << "数据库服务器拒绝了用户名或密码！";
        // A host starting with a slash is a socket directory; nothing listens in /nonexistent, so
        // the connection attempt itself fails.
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
        // ServerDatabaseUri points the test server's URI at the named database; its user and host
        // query items are then replaced as each row needs.
        QUrl url(ServerDatabaseUri(TestServerUri(), database));
        QUrlQuery query(url);
        if (!user.isEmpty()) {
            Connection admin;
            QVERIFY(admin.open(TestServerUri(), nullptr, true));
            // The role gets password 'right' and the login below uses 'wrong'. duplicate_object is
            // ignored so a rerun on the same cluster does not fail on the existing role.
            admin.execNative(QStringLiteral("DO $$ BEGIN CREATE ROLE %1 LOGIN PASSWORD 'right'; "
                                            "EXCEPTION WHEN duplicate_object THEN NULL; END $$")
                                 .arg(user));
            // Removing before adding leaves a single user item, so the test role takes the place
            // of any user the URI carried.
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
        // open must return false with err filled and leave c closed.
        QVERIFY(!c.open(url.toString(QUrl::FullyEncoded), &err));
        QVERIFY2(err.startsWith(told), qPrintable(err));
        QVERIFY(!c.isOpen());
    }
};

QTEST_MAIN(TestDataLayer)
#include "tst_datalayer.moc"
