/*
 * Checks Dataset against three fixed orders and a generated 2500-order table. It covers field
 * types and display texts, cursor flags, sorting and filtering in memory, pending edits written by
 * applyUpdates under a TransactionGuard, cancelling, and master-detail parameters. The
 * fetch-on-demand tests open one statement twice through FullAndLazy, once read whole and once
 * page by page, and require the two to agree through idsInView, sums, spot values and locate. Each
 * test builds its own TempDb, so no rows carry over between tests.
 */
#include "Dataset.h"
#include "TestSupport.h"
#include <QSignalSpy>
#include <QtTest>

class TestDataset : public QObject {
    Q_OBJECT
private:
    // Three orders with their lines. XY1 has price 48 and lines 西装 48 and 衬衫 5. XY2 has price
    // 10.5, F_IFqz set, no lines and a date without a time. XY3 has price 200 and line 大衣. Only
    // XY1 has F_IFzf 已付款.
    static void addLines(TempDb &db)
    {
        db.exec(
            QStringLiteral("insert into XYbillM(F_code,F_KHname,F_beginDate,F_YSprice,F_IFqz,F_IFzf) values"
                           "('XY1','甲','2024-01-05 18:30:00',48,0,'已付款'),('XY2','乙','2024-01-06',10.5,1,'未付款'),"
                           "('XY3','丙','2024-01-04 08:00:00',200,0,'未付款');"
                           "insert into XYbillD(F_code,F_YWname,F_price,F_amount,F_rate,F_totalprice,F_IFqz) values"
                           "('XY1','西装',30,2,0.8,48,0),('XY1','衬衫',5,1,1,5,1),('XY3','大衣',200,1,1,200,0)"));
    }

    // 2 500 orders with ties, nulls, mixed letter case and two members, enough for several
    // pages fetched on demand.
    static void addManyOrders(TempDb &db)
    {
        static const char *const names[] = {"'abc'", "'ABD'", "'张三'", "NULL"};
        QStringList rows;
        // 7919 shares no factor with 2500, so (i * 7919) % 2500 gives each code in 0..2499 once in
        // scrambled order: i = 1 gives XY00419 and i = 2500 gives XY00000. Every third order
        // belongs to HY000001, leaving 1667 for 000000. Every eleventh price is NULL and other
        // multiples of 13 price 0. Odd i set F_IFqz, 1250 rows.
        for (int i = 1; i <= 2500; ++i)
            rows << QStringLiteral("('XY%1', '%2', %3, '%4 10:00:00', %5, %6, %7, NULL)")
                        .arg((i * 7919) % 2500, 5, 10, QLatin1Char('0'))
                        .arg(i % 3 == 0 ? QStringLiteral("HY000001") : QStringLiteral("000000"))
                        .arg(QString::fromUtf8(names[i % 4]))
                        .arg(QDate(2024, 1, 1).addDays(i % 97).toString(QStringLiteral("yyyy-MM-dd")))
                        .arg(i % 11 == 0 ? QStringLiteral("NULL") : QString::number((i % 13) * 2.5))
                        .arg(i % 5)
                        .arg(i % 2);
        // All rows go in as a single INSERT whose VALUES list is joined with commas.
        db.exec(QStringLiteral("INSERT INTO XYbillM(F_code,F_KHcode,F_KHname,F_beginDate,F_YSprice,F_YWnum,F_IFqz,"
                               "F_memo1) VALUES ") +
                rows.join(QLatin1Char(',')));
    }
    // One statement fetched whole and on demand.
    struct FullAndLazy {
        Dataset full, lazy;
        // Both are opened at once on the same connection and statement, so they start from the
        // same rows; a later insert reaches either only after its own reopen.
        FullAndLazy(Connection &c, const QString &sql)
            : full(&c, QStringLiteral("full")), lazy(&c, QStringLiteral("lazy"))
        {
            full.setSql(sql);
            lazy.setSql(sql);
            lazy.setFetchOnDemand(true);
            lazy.setReadByPosition(true);
            full.open();
            lazy.open();
        }
    };
    // Reads F_ID of every row in view by position and returns the keys in display order; for lazy
    // this covers rows beyond the first page.
    static QList<qint64> idsInView(const Dataset &q)
    {
        QList<qint64> ids;
        const int c = q.fieldIndex(QStringLiteral("F_ID"));
        for (int r = 0; r < q.recordCount(); ++r)
            ids << q.valueAt(r, c).toLongLong();
        return ids;
    }

private Q_SLOTS:
    void typedFieldsAndTexts()
    {
        TempDb db;
        addLines(db);
        Dataset q(&db.cnn(), QStringLiteral("q"));
        q.setSql(QStringLiteral("select m.F_code, m.F_beginDate, m.F_YSprice, m.F_IFqz, m.F_YWnum, "
                                "sum(d.F_totalprice) as s from XYbillM as m left join XYbillD as d on d.F_code = "
                                "m.F_code group by m.F_code, m.F_beginDate, m.F_YSprice, m.F_IFqz, m.F_YWnum "
                                "order by m.F_code"));
        q.open();
        // F_beginDate is typed DateTime, F_YSprice Float, F_IFqz Boolean and F_YWnum Integer.
        QCOMPARE(q.field(1).type, FieldType::DateTime);
        QCOMPARE(q.field(2).type, FieldType::Float);
        QCOMPARE(q.field(3).type, FieldType::Boolean);
        QCOMPARE(q.field(4).type, FieldType::Integer);
        QCOMPARE(q.field(5).type, FieldType::Float); // computed: typed by its values
        QCOMPARE(q.field(2).table.toLower(), QStringLiteral("xybillm"));
        // A stored time shows in full while XY2's date-only value shows without one, and numbers
        // drop trailing zeros, giving 48 rather than 48.0.
        QCOMPARE(q.textAt(0, 1), QStringLiteral("2024-01-05 18:30:00"));
        QCOMPARE(q.textAt(1, 1), QStringLiteral("2024-01-06"));
        QCOMPARE(q.textAt(0, 2), QStringLiteral("48"));
        QCOMPARE(q.textAt(1, 2), QStringLiteral("10.5"));
        QCOMPARE(q.textAt(0, 3), QStringLiteral("False"));
        // s sums a left join. XY2 has no lines, so its sum is null and shows empty; XY1's is 48 +
        // 5 = 53.
        QCOMPARE(q.textAt(1, 5), QString()); // null
        QCOMPARE(q.textAt(0, 5), QStringLiteral("53"));
        // Field names match regardless of case, so F_CODE finds F_code.
        QCOMPARE(q.asString(QStringLiteral("F_CODE")), QStringLiteral("XY1"));
        QCOMPARE(q.asDateTime(QStringLiteral("F_beginDate")), QDateTime(QDate(2024, 1, 5), QTime(18, 30)));
    }

    void cursorFlags()
    {
        TempDb db;
        addLines(db);
        Dataset q(&db.cnn(), QStringLiteral("q"));
        q.setSql(QStringLiteral("select * from XYbillM order by F_code"));
        q.open();
        // bof is already set on row 0 after open. Moving past either end sets a flag but leaves
        // the cursor on the end row.
        QVERIFY(q.bof());
        QVERIFY(!q.eof());
        QCOMPARE(q.recNo(), 0);
        q.next();
        q.next();
        QCOMPARE(q.asString(QStringLiteral("F_code")), QStringLiteral("XY3"));
        QVERIFY(!q.eof());
        q.next(); // past the last row: end flag, cursor stays
        QVERIFY(q.eof());
        QCOMPARE(q.recNo(), 2);
        q.first();
        q.prior();
        QVERIFY(q.bof());
        QCOMPARE(q.recNo(), 0);
        int n = 0;
        // first, then next until eof, visits each of the three rows once, because next from the
        // last row only sets eof.
        for (q.first(); !q.eof(); q.next())
            ++n;
        QCOMPARE(n, 3);

        q.setSql(QStringLiteral("select * from XYbillM where 1=0"));
        q.open();
        // An empty result sets both flags and recNo -1, and any value reads as null.
        QVERIFY(q.bof() && q.eof());
        QCOMPARE(q.recNo(), -1);
        QVERIFY(q.value(QStringLiteral("F_code")).isNull());
    }

    void sortAndFilter()
    {
        TempDb db;
        addLines(db);
        Dataset q(&db.cnn(), QStringLiteral("q"));
        q.setSql(QStringLiteral("select * from XYbillM order by F_code"));
        q.open();
        // Row 1 in F_code order is XY2; the sorts below must keep the cursor on that record while
        // its position changes.
        q.setRecNo(1); // XY2
        // Descending by price, the order is XY3 (200), XY1 (48), XY2 (10.5).
        q.sortBy(QStringLiteral("F_YSprice"), false);
        QCOMPARE(q.textAt(0, q.fieldIndex(QStringLiteral("F_code"))), QStringLiteral("XY3"));
        QCOMPARE(q.asString(QStringLiteral("F_code")), QStringLiteral("XY2")); // cursor stays on its record
        q.sortBy(QStringLiteral("F_KHname"), true);
        // 丙 comes first; its code U+4E19 is lower than those of 乙 (U+4E59) and 甲 (U+7532).
        QCOMPARE(q.textAt(0, q.fieldIndex(QStringLiteral("F_KHname"))), QStringLiteral("丙"));

        // F_IFqz false keeps XY1 and XY3, so sumOf over the filtered rows is 48 + 200 = 248.
        q.setFilter(QStringLiteral("F_IFqz = false"));
        q.setFiltered(true);
        QCOMPARE(q.recordCount(), 2);
        QCOMPARE(q.sumOf(q.fieldIndex(QStringLiteral("F_YSprice"))), 248.0);
        // Changing the text of an active filter applies it at once; adding the F_IFzf condition
        // leaves only XY3.
        q.setFilter(QStringLiteral("F_IFqz = false and F_IFzf = '未付款'"));
        QCOMPARE(q.recordCount(), 1);
        q.setFiltered(false);
        QCOMPARE(q.recordCount(), 3);
        // The filter survives a reopen.
        q.setFilter(QStringLiteral("F_IFqz = true"));
        q.setFiltered(true);
        // After refresh only XY2, the one order with F_IFqz set, passes the kept filter.
        q.refresh();
        QCOMPARE(q.recordCount(), 1);
        QCOMPARE(q.asString(QStringLiteral("F_code")), QStringLiteral("XY2"));
    }

    void pendingEditsInTransaction()
    {
        TempDb db;
        addLines(db);
        Dataset d(&db.cnn(), QStringLiteral("d"));
        d.setSql(QStringLiteral("select * from XYbillD where F_code = 'XY1' order by F_ID"));
        d.open();
        // Three pending changes follow: the first line (西装) is updated, the second (衬衫) deleted,
        // and 领带 appended.
        d.setValue(QStringLiteral("F_IFqz"), true); // first line taken
        d.post();
        d.next();
        d.deleteRecord();
        d.append();
        d.setValue(QStringLiteral("F_code"), QStringLiteral("XY1"));
        d.setValue(QStringLiteral("F_YWname"), QStringLiteral("领带"));
        d.setValue(QStringLiteral("F_totalprice"), 12);
        d.post();
        QVERIFY(d.hasPendingChanges());
        // Nothing reaches the table before the save.
        QCOMPARE(db.dm().QueryInt(QStringLiteral("select count(*) from XYbillD where F_code = 'XY1'")), 2);
        {
            TransactionGuard tx(db.cnn());
            // applyUpdates returns one per written change: 1 update + 1 delete + 1 insert = 3.
            QCOMPARE(d.applyUpdates(QStringLiteral("XYbillD")), 3);
            tx.commit();
        }
        QVERIFY(!d.hasPendingChanges());
        QCOMPARE(db.dm().QueryString(QStringLiteral("select F_YWname from XYbillD where F_code = 'XY1' and F_IFqz = "
                                                    "true order by F_ID")),
                 QStringLiteral("西装"));
        // XY1 still has two lines, now 西装 and 领带.
        QCOMPARE(db.dm().QueryInt(QStringLiteral("select count(*) from XYbillD where F_code = 'XY1'")), 2);
        QCOMPARE(db.dm().QueryFloat(QStringLiteral("select F_totalprice from XYbillD where F_YWname = '领带'")), 12.0);
        QVERIFY(d.asInteger(QStringLiteral("F_ID")) > 0); // the new row learnt its key

        // A failed save rolls back everything written before the failure.
        d.first();
        d.setValue(QStringLiteral("F_YWname"), QStringLiteral("改"));
        d.post();
        try {
            TransactionGuard tx(db.cnn());
            // The rename is written first and the failing insert comes after, so the rollback must
            // also undo writes from an applyUpdates call that itself succeeded.
            d.applyUpdates(QStringLiteral("XYbillD"));
            db.cnn().exec(QStringLiteral("insert into nosuch values(1)"));
            tx.commit();
            QFAIL("the save did not fail");
        } catch (const DbError &) {
        }
        QCOMPARE(db.dm().QueryInt(QStringLiteral("select count(*) from XYbillD where F_YWname = '改'")), 0);
        QVERIFY(d.hasPendingChanges()); // kept for the next try
        {
            TransactionGuard tx(db.cnn());
            // The retry writes the same pending rename again, and this time it is committed.
            d.applyUpdates(QStringLiteral("XYbillD"));
            tx.commit();
        }
        QCOMPARE(db.dm().QueryInt(QStringLiteral("select count(*) from XYbillD where F_YWname = '改'")), 1);
    }

    void cancelRestores()
    {
        TempDb db;
        addLines(db);
        Dataset d(&db.cnn(), QStringLiteral("d"));
        d.setSql(QStringLiteral("select * from XYbillD order by F_ID"));
        d.open();
        d.setValue(QStringLiteral("F_YWname"), QStringLiteral("x"));
        // cancel drops the unposted edit on the current row and brings back the loaded value.
        d.cancel();
        QCOMPARE(d.asString(QStringLiteral("F_YWname")), QStringLiteral("西装"));
        d.setValue(QStringLiteral("F_YWname"), QStringLiteral("y"));
        d.post();
        // deleteRecord removes the current row, the one just renamed to y. append and post then
        // add an empty row, so the count is back at 3.
        d.deleteRecord();
        d.append();
        d.post();
        QCOMPARE(d.recordCount(), 3);
        // cancelUpdates discards the posted rename, the delete and the appended row, bringing back
        // the three loaded rows with 西装 findable again.
        d.cancelUpdates();
        QCOMPARE(d.recordCount(), 3);
        QVERIFY(!d.hasPendingChanges());
        QVERIFY(d.locate(QStringLiteral("F_YWname"), QStringLiteral("西装")));
    }

    void masterDetail()
    {
        TempDb db;
        addLines(db);
        Dataset m(&db.cnn(), QStringLiteral("m")), d(&db.cnn(), QStringLiteral("d"));
        m.setSql(QStringLiteral("select * from XYbillM order by F_code"));
        d.setSql(QStringLiteral("select * from XYbillD where F_code = :F_code order by F_ID"));
        // d's :F_code parameter is filled from m's current row, and d follows m as its cursor
        // moves: XY1 has two lines, XY2 none, XY3 one.
        d.setMaster(&m);
        m.open();
        d.open();
        QCOMPARE(d.recordCount(), 2);
        m.next();
        QCOMPARE(d.recordCount(), 0);
        m.next();
        QCOMPARE(d.recordCount(), 1);
        QCOMPARE(d.asString(QStringLiteral("F_YWname")), QStringLiteral("大衣"));
        // Sorting the master must not change its current record, so the detail is not pointed
        // elsewhere and still shows 大衣.
        m.sortBy(QStringLiteral("F_code"), true); // cursor stays on XY3
        QCOMPARE(d.asString(QStringLiteral("F_YWname")), QStringLiteral("大衣"));
    }

    void onDemandMatchesFullyFetched_data()
    {
        QTest::addColumn<QString>("sortField");
        QTest::addColumn<bool>("ascending");
        QTest::newRow("statement order") << QString() << true;
        // F_YSprice has NULLs and many equal values, so both datasets must order nulls and ties
        // the same way.
        QTest::newRow("number with nulls and ties") << QStringLiteral("F_YSprice") << true;
        QTest::newRow("number descending") << QStringLiteral("F_YSprice") << false;
        // Names mix abc, ABD, Chinese text and NULL, so letter case and nulls must sort the same
        // in both datasets.
        QTest::newRow("text, letter case and nulls") << QStringLiteral("F_KHname") << true;
        QTest::newRow("date descending") << QStringLiteral("F_beginDate") << false;
        QTest::newRow("yes/no") << QStringLiteral("F_IFqz") << true;
    }
    void onDemandMatchesFullyFetched()
    {
        QFETCH(QString, sortField);
        QFETCH(bool, ascending);
        TempDb db;
        addManyOrders(db);
        const QString sql = QStringLiteral("select * from XYbillM where (F_KHcode = '000000') order by F_code");
        FullAndLazy both(db.cnn(), sql);
        Dataset &full = both.full, &lazy = both.lazy;
        // After open lazy holds only the first page, yet recordCount already equals the full count
        // of 1667.
        QVERIFY(!lazy.allFetched());
        QCOMPARE(lazy.fetchedRows(), Dataset::PageRows); // one page until more is read
        QCOMPARE(lazy.recordCount(), full.recordCount());
        if (!sortField.isEmpty()) {
            full.sortBy(sortField, ascending);
            lazy.sortBy(sortField, ascending);
        }
        // The keys must match row for row after the optional sort, so rows lazy has not yet
        // fetched must read the same values.
        QCOMPARE(idsInView(lazy), idsInView(full));
        const int money = full.fieldIndex(QStringLiteral("F_YSprice"));
        QCOMPARE(lazy.sumOf(money), full.sumOf(money));
        // Spot checks compare every column at the first two rows, row 777 and the last row, 1666.
        for (const int r : {0, 1, 777, full.recordCount() - 1})
            for (int c = 0; c < full.fieldCount(); ++c)
                QCOMPARE(lazy.valueAt(r, c), full.valueAt(r, c));
        // Finding a row keeps the order shown.
        const QString code = full.textAt(1500, full.fieldIndex(QStringLiteral("F_code")));
        QVERIFY(lazy.locate(QStringLiteral("F_code"), code.toLower()));
        QVERIFY(full.locate(QStringLiteral("F_code"), code));
        QCOMPARE(lazy.recNo(), full.recNo());
    }

    // The board's moves after an open: the last row found (a new order), a reopen after a
    // save (sums read again), and rows another counter adds while the list is shown.
    void onDemandAfterOpen()
    {
        TempDb db;
        addManyOrders(db);
        // In descending order the last row is XY00000, from i = 2500.
        const QString sql = QStringLiteral("select * from XYbillM where (F_KHcode = '000000') order by F_code desc");
        FullAndLazy both(db.cnn(), sql);
        Dataset &full = both.full, &lazy = both.lazy;
        const int code = full.fieldIndex(QStringLiteral("F_code")),
                  money = full.fieldIndex(QStringLiteral("F_YSprice"));
        const int last = full.recordCount() - 1;
        QVERIFY(lazy.locate(QStringLiteral("F_code"), full.valueAt(last, code)));
        QCOMPARE(lazy.recNo(), last);
        QCOMPARE(lazy.valueAt(last - 1, code), full.valueAt(last - 1, code));
        QCOMPARE(lazy.sumOf(money), full.sumOf(money));

        // XY99999 sorts first in descending order, so after the reopen it must be row 0, and both
        // sums include its 12.5.
        db.exec(QStringLiteral("insert into XYbillM(F_code, F_KHcode, F_YSprice) values('XY99999', '000000', 12.5)"));
        full.open();
        lazy.open();
        QCOMPARE(lazy.recordCount(), full.recordCount());
        QCOMPARE(lazy.sumOf(money), full.sumOf(money));
        QVERIFY(lazy.locate(QStringLiteral("F_code"), QStringLiteral("XY99999")));
        QCOMPARE(lazy.recNo(), 0);
        QVERIFY(lazy.locate(QStringLiteral("F_code"), full.valueAt(900, code)));
        QCOMPARE(lazy.recNo(), 900);

        // Added meanwhile: shown at the next open, and the rows between still read right.
        db.exec(QStringLiteral("insert into XYbillM(F_code, F_KHcode) values('XY00000A', '000000')"));
        // XY00000A sorts just before XY00000, near the end. The lazy view must keep the rows and
        // count of its open until it is reopened.
        const int shown = lazy.recordCount();
        // last reads pages after the insert, yet row 1200 must still match full, which was opened
        // before the insert.
        lazy.last();
        QCOMPARE(lazy.valueAt(1200, code), full.valueAt(1200, code));
        QCOMPARE(lazy.recordCount(), shown);
        lazy.open();
        QCOMPARE(lazy.recordCount(), shown + 1);
    }

    void onDemandFallsBackToAllRows()
    {
        TempDb db;
        addManyOrders(db);
        Dataset q(&db.cnn(), QStringLiteral("q"));
        // Fetch on demand is requested for every statement; the open decides which ones get it.
        q.setFetchOnDemand(true);
        // Grouped or limited statements and small results are fetched whole.
        for (const QString &sql : {QStringLiteral("select F_KHcode, count(*) as n from XYbillM group by F_KHcode"),
                                   QStringLiteral("select top 1500 * from XYbillM order by F_code"),
                                   QStringLiteral("select F_code from XYbillM"),
                                   QStringLiteral("select * from XYbillM where F_YWnum = 1")}) {
            q.setSql(sql);
            q.open();
            QVERIFY2(q.allFetched(), qPrintable(sql));
        }
        // Editing, deleting and filtering fetch the rest first, then work as usual.
        q.setSql(QStringLiteral("select * from XYbillM order by F_code"));
        q.open();
        QVERIFY(!q.allFetched());
        // Row 2000 lies past the first page, whose size is below 1667. Editing it makes the
        // dataset fetch the rest while the cursor stays on the same order.
        q.setRecNo(2000);
        const QString code = q.asString(QStringLiteral("F_code"));
        q.setValue(QStringLiteral("F_memo1"), QStringLiteral("改过"));
        QVERIFY(q.allFetched());
        QCOMPARE(q.asString(QStringLiteral("F_code")), code);
        q.post();
        // One changed row gives a count of 1; the memo is then read back by F_code through the
        // connection.
        QCOMPARE(q.applyUpdates(QStringLiteral("XYbillM")), 1);
        QCOMPARE(
            db.cnn().scalar(QStringLiteral("select F_memo1 from XYbillM where F_code = '") + code + "'").toString(),
            QStringLiteral("改过"));
        q.open();
        QVERIFY(!q.allFetched());
        q.setFilter(QStringLiteral("F_IFqz = true"));
        // Filtering needs every row, so the rest is fetched first and the 1250 orders with F_IFqz
        // set, the odd i, remain.
        q.setFiltered(true);
        QVERIFY(q.allFetched());
        QCOMPARE(q.recordCount(), 1250);
    }

    void signalsForViews()
    {
        TempDb db;
        addLines(db);
        Dataset q(&db.cnn(), QStringLiteral("q"));
        q.setSql(QStringLiteral("select * from XYbillM"));
        // The spies are attached before open, so the open's own signals are counted.
        QSignalSpy reset(&q, &Dataset::reset), moved(&q, &Dataset::currentChanged);
        q.open();
        QCOMPARE(reset.count(), 1);
        q.next();
        // Open and next each move the current row, so there are at least two moves, and the last
        // carries the new row index 1.
        QVERIFY(moved.count() >= 2);
        QCOMPARE(moved.last().first().toInt(), 1);
    }
};

QTEST_MAIN(TestDataset)
#include "tst_dataset.moc"
