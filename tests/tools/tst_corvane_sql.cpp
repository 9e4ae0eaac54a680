/*
 * Runs the corvane-sql command-line tool as a child process and compares its tab-separated output
 * with expected text. initTestCase makes the database once with --init in a temporary folder and
 * seeds three orders, two order lines, three log records, one top-up and two members. Every later
 * test reads that same data, and outputFormat also writes to it. CORVANE_TODAY pins the tool's
 * notion of today, so date functions give the same result on every run.
 */
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// The command-line tool run as a process: the shop's statements give the rows Access would.
class TestCorvaneSql : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_tmp;
    // The file --init creates inside the folder; it is passed as the tool's first argument.
    QString db() const { return m_tmp.filePath(QStringLiteral("Tolmira.db")); }

    // Statements go in on standard input, one per line; closing the write channel ends the input.
    QString run(const QStringList &args, const QString &input = QString(), int *exitCode = nullptr,
                const QString &today = QStringLiteral("2024-01-07 10:00:00"))
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CORVANE_TODAY"), today);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(CORVANE_SQL_BIN), args);
        p.write(input.toUtf8());
        p.closeWriteChannel();
        p.waitForFinished(30000);
        if (exitCode)
            *exitCode = p.exitCode();
        // Only standard output comes back; standard error is dropped here.
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    QString sql(const QString &statement, const QString &today = QStringLiteral("2024-01-07 10:00:00"))
    {
        int rc = -1;
        // -e runs the one statement given on the command line instead of reading standard input.
        const QString out = run({db(), QStringLiteral("-e"), statement}, QString(), &rc, today);
        // The output is still returned after a failure, so the caller's comparison is what fails
        // the test.
        if (rc != 0)
            qWarning() << "failed:" << statement;
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        int rc = -1;
        // --init takes a folder and creates Tolmira.db in it, as db() expects.
        run({QStringLiteral("--init"), m_tmp.path()}, QString(), &rc);
        QCOMPARE(rc, 0);
        const QString fixture = QStringLiteral(
            "insert into XYbillM(F_code,F_beginDate,F_endDate,F_KHcode,F_KHname,F_YSprice,F_YWnum,F_XJ,F_K,F_SSprice,"
            "F_IFqz,F_useFlag,F_IFzf,F_IFcx,F_IFpf) values('XY20240105001','2024-01-05 18:30:00','2024-01-08','HY1',"
            "'O''Brien',48,2,48,0,48,false,false,'已付款','无重洗','无赔付')\n"
            "insert into XYbillM(F_code,F_beginDate,F_endDate,F_KHcode,F_KHname,F_YSprice,F_YWnum,F_XJ,F_K,F_SSprice,"
            "F_IFqz,F_useFlag,F_IFzf,F_IFcx,F_IFpf) values('XY20240106001','2024-01-06 09:00:00','2024-01-06','000000',"
            "'散客',10.5,1,0,10.5,10.5,false,false,'未付款','有重洗','无赔付')\n"
            "insert into XYbillM(F_code,F_beginDate,F_endDate,F_KHcode,F_KHname,F_YSprice,F_useFlag,F_CXdate,F_CXmem) "
            "values('XY20240104001','2024-01-04 08:00:00','2024-01-10','HY2','李四',20,true,'2024-01-05 11:00:00','重复')\n"
            "insert into XYbillD(F_code,F_YWcode,F_YWname,F_FWtype,F_price,F_amount,F_rate,F_totalprice,F_IFqz) values"
            "('XY20240105001','000001','西装','干洗',30,2,0.8,48,false)\n"
            "insert into XYbillD(F_code,F_YWcode,F_YWname,F_FWtype,F_price,F_amount,F_rate,F_totalprice,F_IFqz) values"
            "('XY20240106001','000002','衬衫','水洗',10.5,1,1,10.5,false)\n"
            "insert into LogRec(F_EmpName,F_OperType,F_OperDate,F_OperTime) values('admin','操作员登录成功！',"
            "'2024-01-05','10:00:00')\n"
            "insert into LogRec(F_EmpName,F_OperType,F_OperDate,F_OperTime) values('Admin','会员充值！',"
            "'2024-01-05','09:00:00')\n"
            "insert into LogRec(F_EmpName,F_OperType,F_OperDate,F_OperTime) values('admin','操作员日志管理！',"
            "'2024-01-05','08:00:00')\n"
            "insert into t_CZrec(F_code,F_name,F_date,F_SKprice,F_SJprice) values('HY1','O''Brien',"
            "'2024-01-05 12:00:00',100,120)\n"
            "insert into t_client(F_code,F_name,F_CSdate) values('HY3','王五','1990-12-31')\n"
            "insert into t_client(F_code,F_name,F_CSdate) values('HY4','赵六','1985-01-01')\n");
        const QString out = run({db()}, fixture, &rc);
        QCOMPARE(rc, 0);
        // Each of the 11 inserts must report OK 1, so a single failed line changes the count.
        QCOMPARE(out.count(QStringLiteral("OK 1")), 11);
    }

    void outputFormat()
    {
        // Booleans print as False, an empty field as nothing between tabs, and dates as stored;
        // the Like pattern matches the middle of the code.
        QCOMPARE(sql(QStringLiteral("select F_code, F_YSprice, F_IFqz, F_memo1, F_beginDate, F_endDate from XYbillM "
                                    "where F_code Like '%0105%'")),
                 QStringLiteral("F_code\tF_YSprice\tF_IFqz\tF_memo1\tF_beginDate\tF_endDate\n"
                                "XY20240105001\t48\tFalse\t\t2024-01-05 18:30:00\t2024-01-08\n"));
        // Prices 48 and 20 exceed 15 and 10.5 does not, so two rows change.
        QCOMPARE(sql(QStringLiteral("update XYbillM set F_memo1 = 'x' where F_YSprice > 15")), QStringLiteral("OK 2\n"));
        int rc = 0;
        // A statement that fails must give a nonzero exit.
        run({db(), QStringLiteral("-e"), QStringLiteral("select nothing from nowhere")}, QString(), &rc);
        QVERIFY(rc != 0);
    }

    // The usage goes to standard output when asked for, else to standard error with exit 2;
    // an unknown option is not looked for as a database file.
    void usage_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("onStdout");
        QTest::addColumn<QString>("error");
        const QString usage = QStringLiteral("usage: corvane-sql --init FOLDER\n");
        QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << 0 << true << QString();
        QTest::newRow("-h") << QStringList{QStringLiteral("-h")} << 0 << true << QString();
        // --help after a database path still prints the usage with exit 0.
        QTest::newRow("after a database") << QStringList{QStringLiteral("DB"), QStringLiteral("--help")} << 0 << true
                                          << QString();
        QTest::newRow("no arguments") << QStringList() << 2 << false << usage;
        QTest::newRow("unknown option") << QStringList{QStringLiteral("--bogus")} << 2 << false
                                        << QStringLiteral("unknown option: --bogus\n") + usage;
        // After -e, -h is a statement, not an option, so it fails as SQL with exit 1 and no usage.
        QTest::newRow("statement -h") << QStringList{QStringLiteral("DB"), QStringLiteral("-e"), QStringLiteral("-h")}
                                      << 1 << false << QString();
    }
    void usage()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(bool, onStdout);
        QFETCH(QString, error);
        // The rows hold DB as a placeholder, since the path lives in this object's temporary
        // folder.
        args.replaceInStrings(QStringLiteral("DB"), db());
        QProcess p;
        p.start(QStringLiteral(CORVANE_SQL_BIN), args);
        p.closeWriteChannel();
        QVERIFY(p.waitForFinished(30000));
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QCOMPARE(p.exitCode(), exitCode);
        QCOMPARE(out.startsWith(QStringLiteral("usage: corvane-sql")), onStdout);
        // Asking for usage leaves standard error empty; every other case writes something there.
        QVERIFY2(onStdout ? err.isEmpty() : !err.isEmpty(), qPrintable(err));
        // A row with no expected text accepts any error text.
        QVERIFY2(err.startsWith(error), qPrintable(err));
        QVERIFY2(!err.contains(QStringLiteral("数据库文件不存在")), qPrintable(err));
    }

    void logViewer()
    {
        // #...# dates bound the day, and '%DMI%' matches both admin and Admin regardless of case;
        // all three records fall on 2024-01-05, so they order by time 08, 09, 10.
        QCOMPARE(sql(QStringLiteral("select F_EmpName,F_OperType,F_OperTime from LogREC Where (F_operDate >= "
                                    "#2024-01-01# And F_operDate <= #2024-01-05#) And F_empName Like '%DMI%' "
                                    "Order By F_operDate,F_operTime ")),
                 QStringLiteral("F_EmpName\tF_OperType\tF_OperTime\nadmin\t操作员日志管理！\t08:00:00\n"
                                "Admin\t会员充值！\t09:00:00\nadmin\t操作员登录成功！\t10:00:00\n"));
        // The operation filter matches from the start only.
        QCOMPARE(sql(QStringLiteral("select F_OperType from LogREC Where (F_operDate >= #1900-08-14# And F_operDate "
                                    "<= #3000-08-14#) And F_operType Like '充值%' Order By F_operDate,F_operTime ")),
                 QStringLiteral("F_OperType\n"));
    }

    // The header shows the table's spelling F_totalprice rather than the select's F_totalPrice.
    // The cancelled order is dropped by F_UseFlag and the other line by the service-type filter,
    // leaving one row.
    void statisticsLists()
    {
        // A registration on the upper bound's day at 18:30 is inside the range.
        QCOMPARE(sql(QStringLiteral(
                     "select m.F_code,d.F_YWname,d.F_totalPrice from XYbillD as d Left join XYbillM as m on d.F_code = "
                     "m.F_code where (m.F_UseFlag = false)and(m.F_beginDate >= #2024-01-05# And m.F_beginDate <= "
                     "#2024-01-05#)and (m.F_endDate >= #1900-08-14# And m.F_endDate <= #3000-08-14#) and d.F_FWtype "
                     "Like '干%' Order By m.F_beginDate ")),
                 QStringLiteral("F_code\tF_YWname\tF_totalprice\nXY20240105001\t西装\t48\n"));
        // Only the cancelled order has F_CXdate, at 11:00 on the bound's day, and it is still
        // included.
        QCOMPARE(sql(QStringLiteral("select F_code,F_CXmem from XYbillM where (F_useFlag = true)and(F_CXdate >= "
                                    "#2024-01-05# And F_CXdate <= #2024-01-05#) Order By F_CXdate ")),
                 QStringLiteral("F_code\tF_CXmem\nXY20240104001\t重复\n"));
        // The doubled quote matches O'Brien regardless of case; the other open order fails the
        // name filter.
        QCOMPARE(sql(QStringLiteral("select m.F_code from XYbillM as m where (m.F_IFqz = false)and(m.F_UseFlag = false) "
                                    "and m.F_code in (select F_code from XYbillD as d where d.F_IFqz = false) and "
                                    "m.F_KHname Like '%o''b%' Order By m.F_beginDate ")),
                 QStringLiteral("F_code\nXY20240105001\n"));
    }

    void incomeChart()
    {
        // Per-order rows go in with flag 0, their date is formatted into F_name, grouped sums are
        // added with flag 1, and then the flag-0 rows are removed. The two open orders end in
        // January; the cancelled one is excluded.
        const QString stmts = QStringLiteral(
            "delete from tempFXsr\n"
            "insert into tempFXsr(F_name,F_date,F_price,F_flag) select '',F_endDate,F_YSprice,0 from XYbillM where "
            "(F_useFlag = false)and(F_endDate >= #2024-01-01# And F_endDate <= #2024-01-31#)\n"
            "update tempFXsr set F_name = Format(F_date,'yyyy年mm月dd日') \n"
            "insert into tempFXsr(F_name,F_price,F_flag) select F_name,sum(F_price) as F_price,1 from tempFXsr group "
            "by F_name\n"
            "delete from tempFXsr where F_flag = 0\n"
            "select F_name,F_price from tempFXsr order by F_name\n");
        int rc = -1;
        const QString out = run({db()}, stmts, &rc);
        QCOMPARE(rc, 0);
        // endsWith because the output before the final select holds the earlier statements' OK
        // lines.
        QVERIFY2(out.endsWith(QStringLiteral("F_name\tF_price\n2024年01月06日\t10.5\n2024年01月08日\t48\n")),
                 qPrintable(out));
    }

    void overdueReminder()
    {
        // With today 2024-01-07, the order ending 2024-01-06 gives -1. The order ending on the 8th
        // is past the bound, and the cancelled one is excluded.
        QCOMPARE(sql(QStringLiteral("select F_code,DateDiff(\"y\",date(),F_endDate)  as f_num from XYbillM where "
                                    "(F_UseFlag = false) and(F_endDate >= #1900-08-14# And F_endDate <= "
                                    "#2024-01-07#) order by F_endDate")),
                 QStringLiteral("F_code\tf_num\nXY20240106001\t-1\n"));
    }

    void birthdayReminder()
    {
        // With today 2024-12-30, mid(...,6,5) gives 12-30. HY3's 12-31 is one day later, while
        // HY4's 01-01 falls in the same year's January, 364 days earlier.
        QCOMPARE(sql(QStringLiteral("select F_code, DateDiff(\"y\",mid(date(),6,5),mid(F_CSdate,6,5)) as F_num FROM "
                                    "t_Client where (mid(F_CSdate,6,5) in ('12-30','12-31','01-01')) order by F_code"),
                     QStringLiteral("2024-12-30 09:00:00")),
                 QStringLiteral("F_code\tF_num\nHY3\t1\nHY4\t-364\n"));
    }

    void shiftHandover()
    {
        // Only one order begins on 2024-01-05, with F_XJ 48; its 18:30 start lies within the
        // 23:59:59 bound.
        QCOMPARE(sql(QStringLiteral("select sum(F_XJ) from XYbillM where (Format(F_beginDate,'yyyy-MM-dd hh:nn:ss') >= "
                                    "'2024-01-05 00:00:00' And Format(f_beginDate,'yyyy-MM-dd hh:nn:ss') <= "
                                    "'2024-01-05 23:59:59') ")),
                 QStringLiteral("sum(F_XJ)\n48\n"));
        // Both bounds equal the top-up's exact time and both ends are inclusive; the sum is
        // F_SJprice 120, not F_SKprice 100.
        QCOMPARE(sql(QStringLiteral("select sum(F_SJprice) from t_CZrec where (Format(F_date,'yyyy-MM-dd hh:nn:ss') >= "
                                    "'2024-01-05 12:00:00' And Format(F_date,'yyyy-MM-dd hh:nn:ss') <= "
                                    "'2024-01-05 12:00:00') ")),
                 QStringLiteral("sum(F_SJprice)\n120\n"));
    }
};

// Nothing here needs widgets; only a child process runs.
QTEST_GUILESS_MAIN(TestCorvaneSql)
#include "tst_corvane_sql.moc"
