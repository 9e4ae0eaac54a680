#include "Clock.h"
#include "DemoShop.h"
#include "DocumentCodes.h"
#include "Schema.h"
#include "TestSupport.h"
#include <QtTest>
#include <sqlite3.h>

// Half a year of the demo shop: the figures the program keeps by itself must agree with the
// rows, as they would in a shop that used the program.
class TestDemoShop : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TempDb> m_db;
    DemoCounts m_counts;
    const QDateTime m_now{QDate(2026, 3, 15), QTime(12, 0)};

    // Native SQLite: the checks use functions the shop's dialect does not offer.
    static qint64 value(TdmData &dm, const QString &sql)
    {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(dm.ADOcnn.handle(), sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
            qFatal("%s: %s", qPrintable(sql), sqlite3_errmsg(dm.ADOcnn.handle()));
        const qint64 v = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
        sqlite3_finalize(st);
        return v;
    }
    int count(const QString &sql) { return int(value(m_db->dm(), sql)); }

private Q_SLOTS:
    void initTestCase()
    {
        m_db = std::make_unique<TempDb>();
        Clock::setFixed(m_now);
        m_counts = MakeDemoShop(m_db->dm(), 0.5);
    }
    void cleanupTestCase() { m_db.reset(); }

    void rowsOfABusyShop()
    {
        QVERIFY(m_counts.orders > 25000 && m_counts.orders < 30000);
        QCOMPARE(count(QStringLiteral("select count(*) from XYbillM")), int(m_counts.orders));
        QCOMPARE(count(QStringLiteral("select count(*) from XYbillD")), int(m_counts.lines));
        QVERIFY(m_counts.lines > 2.7 * m_counts.orders && m_counts.lines < 3.1 * m_counts.orders);
        QVERIFY(m_counts.members > 1000);
        QVERIFY(m_counts.recharges > 0 && m_counts.compensations > 0 && m_counts.handovers > 300);
        QCOMPARE(count(QStringLiteral("select count(*) from LogRec")), int(m_counts.logRows));
        // About a third of the orders are the walk-in member's.
        const double walkIn = count(QStringLiteral("select count(*) from XYbillM where F_KHcode = '000000'"));
        QVERIFY2(walkIn / m_counts.orders > 0.28 && walkIn / m_counts.orders < 0.4,
                 qPrintable(QString::number(walkIn)));
        QCOMPARE(SchemaVersionOf(m_db->cnn()), CurrentSchemaVersion);
        QVERIFY(count(QStringLiteral("select count(*) from sqlite_stat1")) > 0); // analysed
        // Nothing happens after now.
        QCOMPARE(count(QStringLiteral("select count(*) from XYbillM where F_beginDate > '2026-03-15 12:00:00'")), 0);
        QCOMPARE(count(QStringLiteral("select count(*) from LogRec where F_OperDate > '2026-03-15'")), 0);
    }

    void everyOrderState()
    {
        const QString live = QStringLiteral("select count(*) from XYbillM where F_useFlag = 0 and ");
        QVERIFY(count(live + QStringLiteral("F_IFqz = 0 and F_endDate >= '2026-03-15'")) > 0); // due
        QVERIFY(count(live + QStringLiteral("F_IFqz = 0 and F_endDate < '2026-03-15'")) > 0);  // overdue
        QVERIFY(count(live + QStringLiteral("F_IFqz = 0 and F_IFzf = '未付款'")) > 0);
        QVERIFY(count(live + QStringLiteral("F_IFqz = 1 and F_BFzfFlag = 0")) > 0);
        QVERIFY(count(live + QStringLiteral("F_IFcx = '有重洗'")) > 0);
        QVERIFY(count(live + QStringLiteral("F_IFpf = '有赔付'")) > 0);
        QVERIFY(count(live + QStringLiteral("F_K > 0 and F_XJ = 0")) > 0);
        QVERIFY(count(live + QStringLiteral("F_XJ > 0 and F_K = 0")) > 0);
        QVERIFY(count(QStringLiteral("select count(*) from XYbillM where F_useFlag = 1 and F_CXdate is not null "
                                     "and F_CXmem <> '' and F_CXemp <> ''")) > 0);
        // Partly taken: open with some lines gone.
        QVERIFY(count(live + QStringLiteral("F_IFqz = 0 and F_code in (select F_code from XYbillD where "
                                            "F_IFqz = 1)")) > 0);
    }

    void ordersAgreeWithTheirLines()
    {
        QCOMPARE(count(QStringLiteral("select count(*) from XYbillD where F_code not in (select F_code from XYbillM)")),
                 0);
        QCOMPARE(count(QStringLiteral("select count(*) from XYbillM where F_code not in (select F_code from XYbillD)")),
                 0);
        QCOMPARE(count(QStringLiteral(
                     "select count(*) from XYbillM m where abs(F_YSprice - (select sum(F_totalprice) from XYbillD d "
                     "where d.F_code = m.F_code)) > 0.0001 or F_YWnum <> (select round(sum(F_amount)) from XYbillD d "
                     "where d.F_code = m.F_code)")),
                 0);
        QCOMPARE(count(QStringLiteral("select count(*) from XYbillD where abs(F_totalprice - F_price * F_amount * "
                                      "F_rate) > 0.0001 or F_YWcode not in (select F_code from t_FWprice)")),
                 0);
        // Paid: received = cash + card = due - discount; unpaid: nothing received.
        QCOMPARE(count(QStringLiteral("select count(*) from XYbillM where (F_IFzf = '已付款' and (abs(F_SSprice - "
                                      "F_XJ - F_K) > 0.0001 or abs(F_SSprice - F_YSprice + F_YHprice) > 0.0001)) or "
                                      "(F_IFzf = '未付款' and F_SSprice + F_XJ + F_K + F_YHprice <> 0)")),
                 0);
        // A closed order has no garment in the shop; a line compensated has left it.
        QCOMPARE(count(QStringLiteral("select count(*) from XYbillM m where F_IFqz = 1 and exists (select 1 from "
                                      "XYbillD d where d.F_code = m.F_code and d.F_IFqz = 0)")),
                 0);
        QCOMPARE(count(QStringLiteral("select count(*) from XYbillD where F_IFpf = '有赔付' and (F_IFqz = 0 or "
                                      "F_memo1 not like '%对该衣物已经赔付，已退赔')")),
                 0);
        QCOMPARE(count(QStringLiteral("select count(*) from XYbillM where F_IFpf = '有赔付' and F_code not in "
                                      "(select F_Mcode from t_TPrec)")),
                 0);
        QCOMPARE(count(QStringLiteral("select count(*) from XYbillM where F_useFlag = 1 and F_IFqz = 1")), 0);
    }

    void membersAgreeWithTheirOrdersAndRecharges()
    {
        // Counted when paid, taken off when cancelled.
        QCOMPARE(count(QStringLiteral(
                     "select count(*) from t_client c where F_XFnum <> (select count(*) from XYbillM m where "
                     "m.F_KHcode = c.F_code and F_IFzf = '已付款' and F_useFlag = 0) or abs(F_XFprice - (select "
                     "coalesce(sum(F_YSprice), 0) from XYbillM m where m.F_KHcode = c.F_code and F_IFzf = '已付款' "
                     "and F_useFlag = 0)) > 0.001 or F_HYjifen <> (select coalesce(sum(F_Jifen), 0) from XYbillM "
                     "m where m.F_KHcode = c.F_code and F_IFzf = '已付款' and F_useFlag = 0)")),
                 0);
        // The balance is what was credited less what the card paid, and never below 0.
        QCOMPARE(count(QStringLiteral("select count(*) from t_client c where F_YEprice < 0 or abs(F_YEprice - (select "
                                      "coalesce(sum(F_SJprice), 0) from t_CZrec r where r.F_mainID = c.F_ID) + (select "
                                      "coalesce(sum(F_K), 0) from XYbillM m where m.F_KHcode = c.F_code)) > 0.001")),
                 0);
        QCOMPARE(count(QStringLiteral("select count(*) from t_CZrec r where F_code <> (select F_code from t_client c "
                                      "where c.F_ID = r.F_mainID)")),
                 0);
        QCOMPARE(count(QStringLiteral("select count(*) from t_client where F_HYjibie not in (select F_name from "
                                      "t_zheKou) or F_code not like 'HY%' and F_code <> '000000'")),
                 0);
        QCOMPARE(count(QStringLiteral("select count(*) from XYbillM where F_KHcode not in (select F_code from "
                                      "t_client)")),
                 0);
    }

    void handoversChainShiftByShift()
    {
        const ResultSet rs = m_db->cnn().select(
            QStringLiteral("select F_beginDate, F_endDate, F_begin, F_end, F_YY, F_XJ, F_enter, F_out from t_JBrec "
                           "order by F_ID"));
        QVERIFY(rs.rows.size() > 300);
        for (size_t i = 0; i < rs.rows.size(); ++i) {
            const Row &r = rs.rows[i];
            QVERIFY(qAbs(r[4].toDouble() - r[2].toDouble() - r[5].toDouble()) < 0.001);
            QVERIFY(qAbs(r[3].toDouble() - r[4].toDouble() - r[6].toDouble() + r[7].toDouble()) < 0.001);
            if (i > 0) {
                QCOMPARE(r[0].toString(), rs.rows[i - 1][1].toString());
                QCOMPARE(r[2].toDouble(), rs.rows[i - 1][3].toDouble());
            }
        }
    }

    void logNamesRealOperators()
    {
        QCOMPARE(count(QStringLiteral("select count(*) from LogRec where F_EmpName not in (select F_Name from "
                                      "OperList)")),
                 0);
        const QStringList texts = m_db->dm().TextColumn(QStringLiteral("select distinct F_OperType from LogRec"));
        for (const char *t : {"操作员登录成功！", "收取衣物管理！", "取衣结单管理！", "会员充值！", "返回重洗管理！",
                              "退赔衣物管理！", "撤消订单管理！"})
            QVERIFY2(texts.contains(QString::fromUtf8(t)), t);
    }

    void nextNumbersContinueTheDemos()
    {
        TransactionGuard tx(m_db->cnn());
        const QString lastOrder = m_db->dm().ScalarText(QStringLiteral("select max(F_code) from XYbillM"));
        QVERIFY(lastOrder.startsWith(QStringLiteral("XY20260315")));
        QCOMPARE(ClaimDocumentCode(m_db->dm(), DocumentSeries::Order),
                 QStringLiteral("XY20260315%1").arg(lastOrder.right(3).toInt() + 1, 3, 10, QLatin1Char('0')));
        const QString lastMember =
            m_db->dm().ScalarText(QStringLiteral("select max(F_code) from t_client where F_code like 'HY20260315%'"));
        QVERIFY(!lastMember.isEmpty());
        QCOMPARE(ClaimDocumentCode(m_db->dm(), DocumentSeries::Member),
                 QStringLiteral("HY20260315%1").arg(lastMember.right(3).toInt() + 1, 3, 10, QLatin1Char('0')));
        const QString tp = ClaimDocumentCode(m_db->dm(), DocumentSeries::Compensation);
        QCOMPARE(count(QStringLiteral("select count(*) from t_TPrec where F_TPcode = '%1'").arg(tp)), 0);
    }

    void refusesADatabaseInUse()
    {
        QVERIFY_THROWS_EXCEPTION(DbError, MakeDemoShop(m_db->dm(), 0.1));
        QString err;
        QVERIFY(!MakeDemoShop(QFileInfo(m_db->dbFile()).absolutePath(), 0.1, DemoSeed, &err));
        QVERIFY(!err.isEmpty());
    }
    void sameSeedSameShop()
    {
        auto digest = [](double years, quint64 seed) {
            TempDb db;
            Clock::setFixed(QDateTime(QDate(2026, 3, 15), QTime(12, 0)));
            MakeDemoShop(db.dm(), years, seed);
            return QStringList{
                db.dm().ScalarText(QStringLiteral("select max(F_code) from XYbillM")),
                QString::number(value(db.dm(), QStringLiteral("select sum(F_YSprice) * 100 from XYbillM"))),
                QString::number(value(db.dm(), QStringLiteral("select sum(F_YEprice) * 100 from t_client"))),
                QString::number(value(db.dm(), QStringLiteral("select count(*) from LogRec")))};
        };
        const QStringList a = digest(0.05, 7);
        QCOMPARE(digest(0.05, 7), a);
        QVERIFY(digest(0.05, 8) != a);
        Clock::setFixed(m_now);
    }
};

QTEST_GUILESS_MAIN(TestDemoShop)
#include "tst_demo_shop.moc"
