/*
 * Checks the data module against a fresh TempDb in each test: dated and serial document codes,
 * single-value queries, how failing statements report, combo box helpers, the log, permissions,
 * number patterns and the settings slots. init fixes the Clock to one day so that dated codes have
 * a known day part. NextOrderCode, NextMemberCode and NextCompensationCode preview the next code,
 * and ClaimDocumentCode must draw the same one inside a transaction. Failing queries and
 * statements record a message that MessageRecorder counts and return false, 0 or an empty string.
 * Numbering and balance changes throw DbError instead.
 */
#include "Clock.h"
#include "DataDm.h"
#include "DocumentCodes.h"
#include "GridOps.h"
#include "PubUnit.h"
#include "SqlQuote.h"
#include "TestSupport.h"
#include <QComboBox>
#include <QtTest>
#include <atomic>
#include <thread>

class TestDataDm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before each test function. datedCode also sets the clock again itself.
    void init() { Clock::setFixed(QDateTime(QDate(2024, 1, 5), QTime(9, 30, 0))); }

    void datedCode_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("expected");
        // A code is the prefix, the day and three digits. The next serial is the day's highest
        // plus one, zero-padded: 099 gives 100, and 009 beats 003 to give 010.
        QTest::newRow("empty table") << "XY" << QStringList{} << "XY20240105001";
        QTest::newRow("099 -> 100") << "XY" << QStringList{"XY20240105099"} << "XY20240105100";
        QTest::newRow("009 -> 010") << "XY" << QStringList{"XY20240105009", "XY20240105003"} << "XY20240105010";
        // A code from another day does not count, so the series starts again at 001.
        QTest::newRow("other day ignored") << "XY" << QStringList{"XY20240104007"} << "XY20240105001";
        QTest::newRow("member, beside the walk-in one") << "HY" << QStringList{"HY20240105002"} << "HY20240105003";
        QTest::newRow("compensation") << "TP" << QStringList{"TP20240105001"} << "TP20240105002";
        // Card numbers typed in the shape of the day's series do not block it.
        QTest::newRow("typed letters after the day")
            << "HY" << QStringList{"HY20240105004", "HY20240105abc"} << "HY20240105005";
        // A four-digit tail is not part of the series, so numbering starts at 001.
        QTest::newRow("typed longer number") << "HY" << QStringList{"HY202401059999"} << "HY20240105001";
        // With 999 already taken, the lowest free serial is issued. Lower-case hy...002 still
        // counts as taken, so 001 and 002 are both used and the result is 003.
        QTest::newRow("typed 999: lowest free")
            << "HY" << QStringList{"HY20240105999", "HY20240105001", "hy20240105002"} << "HY20240105003";
    }
    void datedCode()
    {
        QFETCH(QString, prefix);
        QFETCH(QStringList, existing);
        QFETCH(QString, expected);
        TempDb db;
        Clock::setFixed(QDateTime(QDate(2024, 1, 5), QTime(9, 30, 0)));
        // Picks the table and column for each prefix. Any prefix other than XY or HY goes to
        // t_TPrec.F_TPcode.
        const QString insert =
            prefix == QLatin1String("XY")   ? QStringLiteral("insert into XYbillM(F_code) values('%1')")
            : prefix == QLatin1String("HY") ? QStringLiteral("insert into t_client(F_code) values('%1')")
                                            : QStringLiteral("insert into t_TPrec(F_TPcode) values('%1')");
        for (const QString &c : existing)
            db.exec(insert.arg(c));
        const QString code = prefix == QLatin1String("XY")   ? NextOrderCode(db.dm())
                             : prefix == QLatin1String("HY") ? NextMemberCode(db.dm())
                                                             : NextCompensationCode(db.dm());
        QCOMPARE(code, expected);
        // The same number is claimed inside a save.
        const DocumentSeries series = prefix == QLatin1String("XY")   ? DocumentSeries::Order
                                      : prefix == QLatin1String("HY") ? DocumentSeries::Member
                                                                      : DocumentSeries::Compensation;
        TransactionGuard tx(db.cnn());
        // Inside an open transaction, the claimed code must equal the code previewed above.
        QCOMPARE(ClaimDocumentCode(db.dm(), series, existing.value(existing.size() - 1)), expected);
    }

    void orderNumberIsUnique()
    {
        // Two counters on one database can never store one order number twice.
        TempDb db;
        MessageRecorder messages;
        db.exec(QStringLiteral("insert into XYbillM(F_code) values('XY20240105001')"));
        // F_code is unique, so the second insert fails. ExecStatement returns false and shows
        // exactly one message.
        QVERIFY(!db.dm().ExecStatement(QStringLiteral("insert into XYbillM(F_code) values('XY20240105001')")));
        QCOMPARE(messages.count(), 1);
    }

    void numberingFailures()
    {
        TempDb db;
        // A non-digit serial issues nothing.
        db.exec(QStringLiteral("insert into t_YWcode(F_code,F_name,F_flag) values('0A1','x',1)"));
        // The serial must be all digits, so '0A1' makes NextSerialCode throw.
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 db.dm().NextSerialCode(QStringLiteral("select max(F_code) from t_YWcode"), 3));
        // After 999 the day is full instead of wrapping to a number already issued.
        db.exec(QStringLiteral("insert into XYbillM(F_code) values('XY20240105999')"));
        try {
            // The query returns the day's highest code. At 999 the call throws with the "day full"
            // text rather than wrapping to a number already used.
            db.dm().NextDatedCode(QStringLiteral("select max(F_code) from XYbillM where F_code Like 'XY20240105%'"),
                                  QStringLiteral("XY"), 3);
            QFAIL("a number past 999 was issued");
        } catch (const DbError &e) {
            QCOMPARE(e.text(), QStringLiteral("当日编号已用完，无法生成新编号！"));
        }
        // A failing query issues nothing either.
        QVERIFY_THROWS_EXCEPTION(DbError, db.dm().NextSerialCode(QStringLiteral("select max(F_code) from nosuch"), 3));
    }

    // Two counters add price items at once, each drawing its code inside its save.
    void twoCountersDrawDistinctPriceCodes()
    {
        // Two threads, each with its own TdmData connection to the same file, draw 200 codes each.
        // Every draw and its insert share one transaction, and the test expects no DbError and 400
        // distinct codes.
        TempDb db;
        std::atomic<int> failures{0};
        auto counter = [&](const QString &name) {
            TdmData dm;
            if (!dm.ConnectTo(db.dbFile())) {
                // A failed connection counts as all 200 draws failing, so the failure total still
                // catches it.
                failures += 200;
                return;
            }
            for (int i = 0; i < 200; ++i) {
                try {
                    TransactionGuard tx(dm.ADOcnn);
                    const QString code = dm.NextSerialCode(QStringLiteral("select max(F_code) from t_FWprice "), 6);
                    dm.Exec(QStringLiteral("insert into t_FWprice(F_code,F_name) values(:c,:n)"),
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
        QCOMPARE(failures.load(), 0);
        // 400 distinct codes with a maximum of 000400, starting from 000001, means the serials ran
        // with no gap and no repeat.
        QCOMPARE(db.dm().QueryInt(QStringLiteral("select count(distinct F_code) from t_FWprice")), 400);
        QCOMPARE(db.dm().QueryString(QStringLiteral("select max(F_code) from t_FWprice")), QStringLiteral("000400"));
        // The unique indexes stand behind the draw.
        QVERIFY_THROWS_EXCEPTION(DbError, db.cnn().exec(QStringLiteral("insert into t_FWprice(F_code) values('000007')")));
        // t_YWcode accepts one code under different F_flag values but rejects a repeat of both the
        // code and the flag.
        db.exec(QStringLiteral("insert into t_YWcode(F_code,F_name,F_flag) values('001','a',1),('001','a',2)"));
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 db.cnn().exec(QStringLiteral("insert into t_YWcode(F_code,F_flag) values('001',2)")));
    }

    void serialCode()
    {
        TempDb db;
        const QString sql = QStringLiteral("select max(F_code) from t_FWprice");
        // On an empty table max() is NULL and the first code is 000001. After 000009 comes 000010,
        // padded to width 6.
        QCOMPARE(db.dm().NextSerialCode(sql, 6), QStringLiteral("000001"));
        db.exec(QStringLiteral("insert into t_FWprice(F_code,F_name) values('000009','x')"));
        QCOMPARE(db.dm().NextSerialCode(sql, 6), QStringLiteral("000010"));
    }

    void singleValues()
    {
        TempDb db;
        MessageRecorder rec;
        // No row and a NULL aggregate both read as 0 and show no message.
        QCOMPARE(db.dm().QueryInt(QStringLiteral("select F_ID from t_client where F_code = 'none'")), 0);
        QCOMPARE(db.dm().QueryInt(QStringLiteral("select sum(F_YSprice) from XYbillM")), 0);
        QCOMPARE(db.dm().QueryFloat(QStringLiteral("select max(F_YSprice) from XYbillM")), 0.0);
        QCOMPARE(db.dm().QueryString(QStringLiteral("select F_CSdate from t_client where F_code = '000000'")),
                 QStringLiteral("1900-08-14"));
        QVERIFY(db.dm().QueryInt(QStringLiteral("select F_ID from OperList where F_Name = 'ADMIN'")) > 0);
        QCOMPARE(rec.count(), 0);
        // Each bad query returns an empty string or 0 and records one message, giving two
        // identical texts here.
        QCOMPARE(db.dm().QueryString(QStringLiteral("select nothing from nowhere")), QString());
        QCOMPARE(db.dm().QueryInt(QStringLiteral("select nothing from nowhere")), 0);
        QCOMPARE(rec.texts(), QStringList(2, QStringLiteral("操作失败，请检查数据连接... ")));
        QCOMPARE(rec.messages.first().second, 3);
    }

    void statementsReportFailures()
    {
        TempDb db;
        MessageRecorder rec;
        QVERIFY(db.dm().ExecStatement(QStringLiteral("update t_client set F_phone = '1' where F_code = '000000'")));
        QVERIFY(!db.dm().ExecStatement(QStringLiteral("update nosuch set x = 1")));
        // A missing table makes DeleteByID return false and record its own delete message.
        QVERIFY(!db.dm().DeleteByID(QStringLiteral("nosuch"), 1));
        const int id = db.dm().QueryInt(QStringLiteral("select F_ID from t_client where F_code = '000000'"));
        QVERIFY(db.dm().DeleteByID(QStringLiteral("t_client"), id));
        Dataset q(&db.cnn(), QStringLiteral("q"));
        // When OpenQuery fails, the dataset is left closed.
        QVERIFY(!db.dm().OpenQuery(QStringLiteral("select * from nosuch"), &q));
        QVERIFY(!q.active());
        // Each kind of failure has its own text: the statement, the delete and the open.
        QCOMPARE(rec.texts(), (QStringList{QStringLiteral("操作失败，请检查数据连接... "),
                                           QStringLiteral("删除操作失败，请检查数据连接... "),
                                           QStringLiteral("打开操作失败，请检查数据连接... ")}));
    }

    void quotedTextCannotChangeStatement()
    {
        TempDb db;
        MessageRecorder rec;
        // The name holds a quote that would end the literal, followed by a second statement. After
        // QuoteSql it is stored and read back unchanged, and the count stays at 2.
        const QString name = QStringLiteral("O'Brien'); delete from t_client; --");
        QVERIFY(db.dm().ExecStatement(QStringLiteral("insert into t_client(F_code,F_name) values('HY1','") +
                                      QuoteSql(name) + QStringLiteral("')")));
        QCOMPARE(db.dm().QueryString(QStringLiteral("select F_name from t_client where F_name = '") + QuoteSql(name) +
                                     QStringLiteral("'")),
                 name);
        QCOMPARE(db.dm().QueryInt(QStringLiteral("select count(*) from t_client")), 2);
        // Unquoted, the same text makes the statement fail instead of running a second one.
        QVERIFY(!db.dm().ExecStatement(QStringLiteral("update t_client set F_phone = '") + name +
                                       QStringLiteral("' where F_code = 'HY1'")));
        QCOMPARE(db.dm().QueryInt(QStringLiteral("select count(*) from t_client")), 2);
        QCOMPARE(rec.count(), 1);
    }

    void comboItems()
    {
        TempDb db;
        // The table holds rows with empty, blank-only and NULL names. Only the non-blank names
        // survive, kept untrimmed and with duplicates, and the old item is cleared.
        db.exec(QStringLiteral("delete from t_code; insert into t_code(F_Name,F_type) values"
                               "(' b ','t'),(''  ,'t'),('   ','t'),('a','t'),(' b ','t'),(NULL,'t')"));
        QComboBox cbb;
        cbb.addItem(QStringLiteral("old"));
        FillComboItems(db.dm(), QStringLiteral("select F_Name from t_code where F_type = 't' order by F_ID"), &cbb);
        QStringList items;
        for (int i = 0; i < cbb.count(); ++i)
            items << cbb.itemText(i);
        QCOMPARE(items, (QStringList{QStringLiteral(" b "), QStringLiteral("a"), QStringLiteral(" b ")}));

        QComboBox pick;
        pick.addItems({QStringLiteral("x"), QStringLiteral("abc"), QStringLiteral("ABC "), QStringLiteral("y")});
        pick.setCurrentIndex(0);
        // Matching trims the text and ignores case. With two matches the later one wins, and a
        // text with no match leaves the selection unchanged.
        SelectComboItem(QStringLiteral("  Abc "), &pick);
        QCOMPARE(pick.currentIndex(), 2); // the last match
        SelectComboItem(QStringLiteral("zzz"), &pick);
        QCOMPARE(pick.currentIndex(), 2);
    }

    void writeLog()
    {
        TempDb db;
        MessageRecorder rec;
        CurOperName = QStringLiteral("张三");
        Clock::setFixed(QDateTime(QDate(2024, 1, 5), QTime(9, 30, 7)));
        db.dm().WriteLog(QStringLiteral("会员充值！"));
        // & joins the four log columns so that a single query checks the operator, the action, the
        // date and the time at once.
        QCOMPARE(db.dm().QueryString(QStringLiteral("select F_EmpName & '|' & F_OperType & '|' & F_OperDate & '|' & "
                                                    "F_OperTime from LogRec")),
                 QStringLiteral("张三|会员充值！|2024-01-05|09:30:07"));
        db.exec(QStringLiteral("drop table LogRec"));
        // With the log table dropped, WriteLog fails without recording any message.
        db.dm().WriteLog(QStringLiteral("会员补卡！")); // silent
        QCOMPARE(rec.count(), 0);
    }

    void permissions()
    {
        TempDb db;
        // Grants one right to an operator whose name contains a quote, so HasPermission must quote
        // the name. Code 409 passes and 408 does not.
        db.exec(QStringLiteral("insert into OperList(F_Name,F_PassWord) values('li''s','');"
                               "insert into OperLimit(F_OperName,F_lmtName) values('li''s','过期未取衣物统计')"));
        CurOperName = QStringLiteral("li's");
        QVERIFY(db.dm().HasPermission(QStringLiteral("409")));
        QVERIFY(!db.dm().HasPermission(QStringLiteral("408")));
        CurOperName = QStringLiteral("LI'S"); // names compare without case
        QVERIFY(db.dm().HasPermission(QStringLiteral("409")));
    }

    void numberFormat_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("pattern");
        // Kind 1 (quantity) uses optional decimals. Kind 2 (price) adds the currency sign and
        // grouping with fixed zeros. Kind 3 (amount) keeps two fixed decimals and makes the rest
        // optional, so 4 gives 00##. Any other kind gives an empty pattern.
        QTest::newRow("qty 0") << 0 << 1 << "0.";
        QTest::newRow("qty 2") << 2 << 1 << "0.##";
        QTest::newRow("price 0") << 0 << 2 << "￥,0.";
        QTest::newRow("price 2") << 2 << 2 << "￥,0.00";
        QTest::newRow("amount 3") << 3 << 3 << "￥,0.00#";
        QTest::newRow("amount 4") << 4 << 3 << "￥,0.00##";
        QTest::newRow("other kind") << 2 << 4 << "";
    }
    void numberFormat()
    {
        QFETCH(int, decimals);
        QFETCH(int, kind);
        QFETCH(QString, pattern);
        QCOMPARE(TdmData::NumberFormat(decimals, kind), pattern);
    }

    void memberBalance()
    {
        TempDb db;
        // A second argument of 1 adds and 0 subtracts: starting from 0, 100.5 − 30.25 = 70.25.
        db.dm().AdjustMemberBalance(QStringLiteral("000000"), 1, 100.5);
        db.dm().AdjustMemberBalance(QStringLiteral("000000"), 0, 30.25);
        QCOMPARE(db.dm().QueryFloat(QStringLiteral("select F_YEprice from t_client where F_code = '000000'")), 70.25);
        db.exec(QStringLiteral("drop table t_client"));
        // With the table gone, the change throws DbError instead of showing a message.
        QVERIFY_THROWS_EXCEPTION(DbError, db.dm().AdjustMemberBalance(QStringLiteral("000000"), 0, 1));
    }

    void settingSlots_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("slot1");
        QTest::addColumn<QString>("amountFormat");
        // Slots fill from the KeyValue rows in F_ID order, so ids 3, 7 and 9 take slots 1 to 3.
        // The amount decimals come from F_ID 14 and fall back to 2 when that row is missing or not
        // a number.
        QTest::newRow("ids 3,7,9 fill slots 1,2,3")
            << "delete from KeyValue; insert into KeyValue(F_ID,F_Value) values(3,'a'),(7,'b'),(9,'c')"
            << "a"
            << "￥,0.00";
        QTest::newRow("missing rows give 2 decimals") << "delete from KeyValue where F_ID > 10"
                                                      << "字符项一"
                                                      << "￥,0.00";
        QTest::newRow("non-number gives 2 decimals") << "update KeyValue set F_Value = 'x' where F_ID = 14"
                                                     << "字符项一"
                                                     << "￥,0.00";
        QTest::newRow("0 decimals") << "update KeyValue set F_Value = '0' where F_ID = 14"
                                    << "字符项一"
                                    << "￥,0.";
    }
    void settingSlots()
    {
        QFETCH(QString, setup);
        QFETCH(QString, slot1);
        QFETCH(QString, amountFormat);
        TempDb db;
        db.exec(setup);
        db.dm().LoadSettingSlots();
        // LoadSettingSlots fills the globals SettingSlots and AmountFormat. Index 1 is the first
        // slot.
        QCOMPARE(SettingSlots[1], slot1);
        QCOMPARE(AmountFormat, amountFormat);
    }
};

QTEST_MAIN(TestDataDm)
#include "tst_datadm.moc"
