// Amounts are the database's currency type, four decimals, exact: on the server a numeric
// column, on the file doubles without noise; sums of many amounts come out exact on both.
#include "DBGridEh.h"
#include "Dataset.h"
#include "FormatFloat.h"
#include "Money.h"
#include "Schema.h"
#include "TestSupport.h"
#include <QtTest>

namespace {
// The money columns, per table.
const QList<QPair<QString, QStringList>> MoneyColumns{
    {"XYbillM", {"F_YSprice", "F_SSprice", "F_YHprice", "F_XJ", "F_K"}},
    {"XYbillD", {"F_price", "F_totalprice"}},
    {"tempBillD", {"F_price", "F_totalprice"}},
    {"t_TPrec", {"F_TPprice"}},
    {"t_JBrec", {"F_begin", "F_enter", "F_out", "F_end", "F_XJ", "F_K", "F_YY"}},
    {"t_client", {"F_XFprice", "F_YEprice", "F_XJ", "F_K"}},
    {"t_CZrec", {"F_SKprice", "F_SJprice"}},
    {"t_FWprice", {"F_price"}},
    {"tempFXsr", {"F_price"}},
};

// Every column of the shop's tables stored as the server's currency type, "table.column"
// in lower case, sorted.
QStringList currencyColumns(Connection &c)
{
    QStringList out;
    for (const Row &r : c.select(QStringLiteral("select table_name, column_name from information_schema.columns "
                                                "where table_schema = 'public' and data_type = 'numeric' and "
                                                "numeric_precision = 19 and numeric_scale = 4"))
                            .rows)
        out << r.value(0).toString().toLower() + QLatin1Char('.') + r.value(1).toString().toLower();
    out.sort();
    return out;
}

QStringList expectedCurrencyColumns()
{
    QStringList out;
    for (const auto &[table, columns] : MoneyColumns)
        for (const QString &col : columns)
            out << table.toLower() + QLatin1Char('.') + col.toLower();
    out.sort();
    return out;
}

// A double's every digit, so 0.30000000000000004 is not taken for 0.3.
QString exact(double v) { return QString::number(v, 'g', 17); }
QString exact(const QVariant &v) { return exact(v.toDouble()); }

// 200 000 orders in one statement: each paid 0.1, due an amount of four decimals (i * 7919
// modulo 1000003 ten-thousandths), discounted 0, 0.0001 or 0.0002.
constexpr int ManyOrders = 200000;
void addManyOrders(TempDb &db)
{
    db.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                           "INSERT INTO XYbillM(F_code, F_KHcode, F_SSprice, F_YSprice, F_YHprice) "
                           "SELECT 'S' || i, '000000', 0.1, ((i * 7919) % 1000003) / 10000.0, (i % 3) / 10000.0 "
                           "FROM n")
                .arg(ManyOrders));
}
// The same sums, in ten-thousandths.
Money dueOfFirst(int n)
{
    qint64 units = 0;
    for (qint64 i = 1; i <= n; ++i)
        units += (i * 7919) % 1000003;
    return Money::fromUnits(units);
}
Money discountOfFirst(int n)
{
    qint64 units = 0;
    for (qint64 i = 1; i <= n; ++i)
        units += i % 3;
    return Money::fromUnits(units);
}
} // namespace

class TestMoneyExact : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The server keeps every money column, and nothing else, as numeric(19,4); the file reads
    // them as numbers too.
    void moneyColumnsAreCurrency()
    {
        TempDb db;
        Connection &c = db.cnn();
        for (const auto &[table, columns] : MoneyColumns) {
            const ResultSet rs =
                c.select(QStringLiteral("select %1 from %2 where 1 = 0").arg(columns.join(','), table));
            for (const FieldDef &f : rs.fields)
                QVERIFY2(f.type == FieldType::Float, qPrintable(table + QLatin1Char('.') + f.name));
        }
        if (!c.isServer())
            return;
        QCOMPARE(currencyColumns(c), expectedCurrencyColumns());
        // A numeric column stores four decimals, rounded half away from zero.
        c.exec(QStringLiteral("update t_client set F_YEprice = :v, F_HYjifen = :w where F_code = '000000'"),
               {{QStringLiteral("v"), 31.666635}, {QStringLiteral("w"), 31.666635}});
        const ResultSet rs =
            c.select(QStringLiteral("select F_YEprice, F_HYjifen from t_client where F_code = '000000'"));
        QCOMPARE(exact(rs.rows.front().value(0)), exact(31.6666));
        QCOMPARE(exact(rs.rows.front().value(1)), exact(31.666635)); // points are no money
    }

    // A database of the last version has the noise of old sums and products taken out of its
    // amounts once (the server's columns become numeric on the way); other numbers and texts
    // stay as they are.
    void upgradeRoundsOldNoise()
    {
        TempDb db;
        Connection &c = db.cnn();
        if (c.isServer()) {
            // The columns as version 6 made them.
            for (const auto &[table, columns] : MoneyColumns) {
                QStringList parts;
                for (const QString &col : columns)
                    parts << QStringLiteral("ALTER COLUMN %1 TYPE double precision").arg(col);
                c.execNative(QStringLiteral("ALTER TABLE %1 ").arg(table) + parts.join(QStringLiteral(", ")));
            }
            QCOMPARE(currencyColumns(c), QStringList());
        }
        const double noisySum = 0.1 + 0.2, noisyBig = 1712741.3 + 0.00000001;
        c.exec(QStringLiteral("insert into t_client(F_code, F_YEprice, F_XFprice, F_K, F_HYjifen) "
                              "values('N1', :a, :b, :c, :a)"),
               {{QStringLiteral("a"), noisySum}, {QStringLiteral("b"), noisyBig}, {QStringLiteral("c"), -noisySum}});
        c.exec(QStringLiteral("insert into XYbillD(F_code, F_price, F_rate, F_amount, F_totalprice) "
                              "values('N1', 25.5, 0.85, 3, :t)"),
               {{QStringLiteral("t"), 25.5 * 0.85 * 3 + 1e-11}});
        if (!c.isServer()) // the file keeps what it was given, a text in a money column too
            c.exec(QStringLiteral("insert into t_client(F_code, F_YEprice) values('N2', 'abc')"));
        c.setSchemaVersion(6);
        UpgradeSchema(c);
        QCOMPARE(c.schemaVersion(), CurrentSchemaVersion);
        if (c.isServer())
            QCOMPARE(currencyColumns(c), expectedCurrencyColumns());
        const ResultSet member =
            c.select(QStringLiteral("select F_YEprice, F_XFprice, F_K, F_HYjifen from t_client where F_code = 'N1'"));
        QCOMPARE(exact(member.rows.front().value(0)), exact(0.3));
        QCOMPARE(exact(member.rows.front().value(1)), exact(1712741.3));
        QCOMPARE(exact(member.rows.front().value(2)), exact(-0.3));
        QCOMPARE(exact(member.rows.front().value(3)), exact(noisySum));
        const ResultSet line = c.select(QStringLiteral("select F_price, F_rate, F_totalprice from XYbillD"));
        QCOMPARE(exact(line.rows.front().value(0)), exact(25.5));
        QCOMPARE(exact(line.rows.front().value(1)), exact(0.85));
        QCOMPARE(exact(line.rows.front().value(2)), exact(65.025));
        if (!c.isServer())
            QCOMPARE(c.scalar(QStringLiteral("select F_YEprice from t_client where F_code = 'N2'")).toString(),
                     QStringLiteral("abc"));
    }

    // 200 000 payments of 0.1 make 20000, not 19999.99999998945: through QueryFloat, a list's
    // sum read in pages and one held whole, and a grid's footer.
    void manyAmountsSumExactly()
    {
        TempDb db;
        addManyOrders(db);
        const Money due = dueOfFirst(ManyOrders), discount = discountOfFirst(ManyOrders);
        TdmData &dm = db.dm();
        QCOMPARE(exact(dm.QueryFloat(QStringLiteral("select sum(F_SSprice) from XYbillM"))), exact(20000.0));
        QCOMPARE(exact(dm.QueryFloat(QStringLiteral("select sum(F_YSprice) from XYbillM"))), exact(due.toDouble()));
        QCOMPARE(exact(dm.QueryFloat(QStringLiteral("select sum(F_YHprice) from XYbillM"))),
                 exact(discount.toDouble()));
        QCOMPARE(FloatToText(dm.QueryFloat(QStringLiteral("select sum(F_YSprice) from XYbillM where F_KHcode = "
                                                          "'000000'"))),
                 due.toText());

        // A long list is summed by the database, a short one in memory.
        for (const int rows : {ManyOrders, 999}) {
            Dataset q(&db.cnn(), QStringLiteral("QryMain"));
            dm.Open(q, QStringLiteral("select F_ID, F_code, F_SSprice, F_YSprice from XYbillM where F_ID <= "
                                      "(select min(F_ID) from XYbillM) + %1 - 1 order by F_ID")
                           .arg(rows));
            QCOMPARE(q.recordCount(), rows);
            QCOMPARE(exact(q.sumOf(q.fieldIndex(QStringLiteral("F_SSprice")))),
                     exact(Money::fromUnits(1000LL * rows).toDouble()));
            QCOMPARE(exact(q.sumOf(q.fieldIndex(QStringLiteral("F_YSprice")))), exact(dueOfFirst(rows).toDouble()));

            DBGridEh grid;
            grid.setDataset(&q);
            grid.addColumn(QStringLiteral("F_code"));
            for (const QString &f : {QStringLiteral("F_SSprice"), QStringLiteral("F_YSprice")})
                grid.addColumn(f)->setFooterType(2);
            // Without a pattern a footer shows every digit the sum has.
            QCOMPARE(grid.footerText(1), Money::fromUnits(1000LL * rows).toText());
            QCOMPARE(grid.footerText(2), dueOfFirst(rows).toText());
        }
    }

    // A stored amount is found again as it was read: the check of an edit or a delete against
    // the row as read holds on a numeric column too.
    void editsFindAmountsAsRead()
    {
        TempDb db;
        db.exec(QStringLiteral("insert into t_client(F_code, F_name, F_YEprice, F_XFprice) values"
                               "('M1', 'a', 0.1, 12.3456), ('M2', 'b', 1712741.3, 0.3)"));
        Dataset q(&db.cnn(), QStringLiteral("q"));
        db.dm().Open(q, QStringLiteral("select * from t_client where F_code in ('M1', 'M2') order by F_code"));
        q.edit();
        q.setValue(QStringLiteral("F_YEprice"), 0.2);
        q.post();
        q.next();
        q.deleteRecord();
        TransactionGuard tx(db.cnn());
        QCOMPARE(q.applyUpdates(QStringLiteral("t_client")), 2);
        tx.commit();
        QCOMPARE(db.dm().QueryInt(QStringLiteral("select count(*) from t_client where F_code = 'M2'")), 0);
        QCOMPARE(exact(db.dm().QueryFloat(QStringLiteral("select F_YEprice from t_client where F_code = 'M1'"))),
                 exact(0.2));
    }
};

QTEST_MAIN(TestMoneyExact)
#include "tst_moneyexact.moc"
