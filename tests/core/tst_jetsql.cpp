/*
 * Data-driven Qt tests that send Jet-dialect SQL through a real Connection and check either the
 * rows that come back or the translated text. initTestCase fixes the clock and opens an in-memory
 * SQLite database, or a fresh database on the test server with the pg_jet.sql functions loaded.
 * init rebuilds tables t, lines and tempFXsr before every data row, so each row starts from the
 * same four rows of t and two of lines. run flattens a result set into "col|col" strings so
 * expected rows can be written as plain lists. translationText and serverTranslationText call
 * JetToSqlite and JetToPostgres directly, and failures expects run to return false with an error
 * text.
 */
#include "Clock.h"
#include "Connection.h"
#include "JetSql.h"
#include "TestSupport.h"
#include <QFile>
#include <QVariantMap>
#include <QtTest>

// The translator and the Jet functions, run through a real connection with the column types
// of the shop's schema: an in-memory SQLite, or a database on the test server when the tests
// run there. The clock stands at 2024-12-30 10:00:00 (a leap year).
class TestJetSql : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void queries_data();
    void queries();
    void distinctValues_data();
    void distinctValues();
    void functions_data();
    void functions();
    void statements_data();
    void statements();
    void translationText_data();
    void translationText();
    void backslashSearches_data();
    void backslashSearches();
    void serverTranslationText_data();
    void serverTranslationText();
    void failures_data();
    void failures();

private:
    // Runs one statement; rows come back as "col|col", null as "<null>", numbers as written
    // without a needless point.
    bool run(const QString &jet, QStringList *rows, QString *error, const QVariantMap &params = {});

    // One connection for the whole run, opened in initTestCase and shared by every test row.
    Connection m_c;
    // Name of the database created on the test server; it stays empty for the in-memory run.
    QString m_serverDb;
};

void TestJetSql::initTestCase()
{
    // Fixed before any query, so date() and now() give 2024-12-30 10:00:00 in every row; expected
    // values such as DateDiff -360 for 2024-01-05 (day 5 to day 365 of a leap year) depend on it.
    Clock::setFixed(QDateTime(QDate(2024, 12, 30), QTime(10, 0, 0)));
    QString err;
    // With no test server URI the suite runs on an in-memory SQLite database, and m_serverDb stays
    // empty.
    if (TestServerUri().isEmpty()) {
        QVERIFY2(m_c.open(QStringLiteral(":memory:"), &err, true), qPrintable(err));
        return;
    }
    // A server run gets its own freshly created database; its name is kept so cleanupTestCase can
    // drop it.
    m_serverDb = CreateTestServerDatabase();
    QVERIFY2(m_c.open(ServerDatabaseUri(TestServerUri(), m_serverDb), &err, true), qPrintable(err));
    // On the server, the functions that translated statements call come from the pg_jet.sql
    // resource, loaded once before any test row runs.
    QFile functions(QStringLiteral(":/db/pg_jet.sql"));
    QVERIFY(functions.open(QIODevice::ReadOnly));
    m_c.execNative(QString::fromUtf8(functions.readAll()));
}

void TestJetSql::cleanupTestCase()
{
    // The connection is closed before the database is dropped, because PostgreSQL refuses to drop
    // a database while a session is still connected to it.
    m_c.close();
    DropTestServerDatabase(m_serverDb);
}

void TestJetSql::init()
{
    // Runs before every data row, so rows changed by statements() or added by distinctValues()
    // never carry over. t gets IDs 1 to 4: Alpha (flag 1), beta (flag 0), the tricky name (flag
    // -1, amount 1712741.3), and delta with null date, stamp, price and money. In lines, a1
    // belongs to t 1 and b2 to t 2. NOCASE makes text comparisons ignore case.
    m_c.execScript(R"(
        drop table if exists t; drop table if exists lines; drop table if exists tempFXsr;
        create table t (F_ID INTEGER PRIMARY KEY AUTOINCREMENT, F_name TEXT COLLATE NOCASE, F_day DATE,
                        F_stamp DATETIME, F_price DOUBLE DEFAULT 0, F_flag BOOLEAN NOT NULL DEFAULT 0,
                        F_money CURRENCY);
        insert into t(F_name, F_day, F_stamp, F_price, F_flag, F_money) values
            ('Alpha', '2024-01-04', '2024-01-04 09:00:00', 10, 1, 12),
            ('beta', '2024-01-05', '2024-01-05 18:30:00', 20, 0, 0.1),
            ('O''Neil #1 & true Format(x)', '2024-01-06', '2024-01-06 00:00:00', 30, -1, 1712741.3),
            ('delta', null, null, null, 0, null);
        create table lines (F_ID INTEGER PRIMARY KEY AUTOINCREMENT, F_code TEXT COLLATE NOCASE, F_tid INTEGER);
        insert into lines(F_code, F_tid) values ('a1', 1), ('b2', 2);
        create table tempFXsr (F_name TEXT COLLATE NOCASE, F_date DATETIME, F_price DOUBLE DEFAULT 0,
                               F_flag INTEGER DEFAULT 0);
    )");
}

// Builds one string per row by joining columns with '|'. Null prints as <null>, and a double
// prints with up to 15 significant digits, so 20.0 shows as 20 and 0.1 stays 0.1. Rows are
// appended, not replaced. A DbError from select is caught, its text stored in *error, and false
// returned.
bool TestJetSql::run(const QString &jet, QStringList *rows, QString *error, const QVariantMap &params)
{
    try {
        const ResultSet rs = m_c.select(jet, params);
        for (const Row &r : rs.rows) {
            QStringList cols;
            for (int c = 0; c < rs.fields.size(); ++c) {
                const QVariant v = r.value(c);
                if (v.isNull())
                    cols << QStringLiteral("<null>");
                else if (v.typeId() == QMetaType::Double)
                    cols << QString::number(v.toDouble(), 'g', 15);
                else
                    cols << v.toString();
            }
            rows->append(cols.join(QLatin1Char('|')));
        }
        return true;
    } catch (const DbError &e) {
        *error = e.text();
        return false;
    }
}

void TestJetSql::queries_data()
{
    QTest::addColumn<QString>("jet");
    QTest::addColumn<QStringList>("expected");

    // Whole-day upper bounds: the 18:30 row of 2024-01-05 is inside.
    QTest::newRow("<= day on date-time")
        << "select F_ID from t where (F_stamp >= #2024-01-05# And F_stamp <= #2024-01-05#)" << QStringList{"2"};
    // A day literal used as an upper bound takes in the whole day, so rows 1 and 2 pass; row 4's
    // null date drops out of the comparison.
    QTest::newRow("<= day on date") << "select F_ID from t where F_day <= #2024-01-05# order by F_ID"
                                    << QStringList{"1", "2"};
    // Between on a date-time column reaches the end of its second day, so row 2's 18:30 stamp is
    // inside; translationText shows that upper bound becoming the day's last millisecond.
    QTest::newRow("between on date-time")
        << "select F_ID from t where F_stamp between #2024-01-04# and #2024-01-05# order by F_ID"
        << QStringList{"1", "2"};
    QTest::newRow("between on date") << "select F_ID from t where F_day Between #2024-01-05# And #2024-01-06# "
                                        "and F_ID > 0 order by F_ID"
                                     << QStringList{"2", "3"};
    // With the literal on the left, >= makes it the column's upper bound, so it too covers all of
    // 2024-01-05.
    QTest::newRow("day on the left of >=")
        << "select F_ID from t where #2024-01-05# >= F_stamp order by F_ID" << QStringList{"1", "2"};
    // Only upper bounds are widened: > #2024-01-05# compares against midnight, so row 2 at 18:30
    // that day still passes, along with row 3.
    QTest::newRow("> day keeps later times")
        << "select F_ID from t where F_stamp > #2024-01-05# order by F_ID" << QStringList{"2", "3"};
    // A literal with a time is compared exactly. "< 18:30" excludes row 2 itself, and "<=
    // 08:59:59" misses row 1's 09:00, so row 1 passes only through the first condition.
    QTest::newRow("literal with time is exact")
        << "select F_ID from t where F_stamp < #2024-01-05 18:30:00# or F_stamp <= #2024-01-04 08:59:59#"
        << QStringList{"1"};
    // Far-off bounds must still compare as dates: all three dated rows count, and the null row
    // does not.
    QTest::newRow("open range bounds") << "select count(*) from t where F_day >= #1900-08-14# and F_day <= #3000-08-14#"
                                       << QStringList{"3"};

    // Yes/no columns: imported rows may hold -1 for true.
    QTest::newRow("= true") << "select F_ID from t where F_flag = true order by F_ID" << QStringList{"1", "3"};
    // False matches only flag 0 (rows 2 and 4), while true must also match row 3's -1, since
    // translationText turns = true in a condition into <> 0.
    QTest::newRow("= false") << "select F_ID from t where (F_flag = False) order by F_ID" << QStringList{"2", "4"};
    // The negations mirror the positive forms: <> true returns what = false returns, and <> false
    // what = true returns.
    QTest::newRow("<> true") << "select F_ID from t where F_flag <> true order by F_ID" << QStringList{"2", "4"};
    QTest::newRow("<> false") << "select F_ID from t where F_flag <> false order by F_ID" << QStringList{"1", "3"};
    QTest::newRow("true = column") << "select F_ID from t where TRUE = F_flag order by F_ID" << QStringList{"1", "3"};
    // Mixed-case aliases (M and m, D and d), bracketed names, and parentheses glued to And without
    // spaces must all translate; 'A1' finds a1 through NOCASE.
    QTest::newRow("alias, brackets, join") << "select m.[F_ID], d.F_code from t as M left join lines as d On "
                                              "d.F_tid = m.F_ID Where (D.F_code = 'A1')And(m.F_flag = true)"
                                           << QStringList{"1|a1"};

    // Texts: literals stay as written, case is ignored, Jet's "…" and & work.
    QTest::newRow("literal with # & true Format and ''")
        << "select F_ID from t where F_name = 'O''Neil #1 & true Format(x)'" << QStringList{"3"};
    // Double quotes also delimit text literals, with a doubled quote standing for one. "BETA"
    // finds beta, while the second literal, O'Neil "x", matches no row.
    QTest::newRow("double-quoted literal")
        << R"(select F_ID from t where F_name = "BETA" or F_name = "O'Neil ""x""")" << QStringList{"2"};
    // Like ignores case and keeps its wildcards: 'AL%' finds Alpha, and '%ELT_' finds delta, where
    // _ stands for the final a.
    QTest::newRow("Like ignores case")
        << "select F_ID from t where F_name Like 'AL%' or F_name like '%ELT_' order by F_ID" << QStringList{"1", "4"};
    // & joins texts and turns the number into text: 'beta' & '-' & 2 gives beta-2.
    QTest::newRow("& joins texts") << "select F_name & '-' & F_ID from t where F_ID = 2" << QStringList{"beta-2"};
    // Parameter names that spell a function or a keyword stay parameters. queries() binds :date to
    // 'Beta' and :true to '0', so only row 2 matches.
    QTest::newRow("params named like functions")
        << "select F_ID from t where F_name = :date and F_flag = :true and F_ID in (select F_ID from t)"
        << QStringList{"2"};

    // TOP n becomes LIMIT n at the end of its own query.
    QTest::newRow("top 1") << "select top 1 F_ID from t order by F_ID Desc " << QStringList{"4"};
    // TOP inside a subquery must close within its own parentheses: the two highest prices are 30
    // and 20, rows 3 and 2.
    QTest::newRow("top in subquery")
        << "select F_ID from t where F_ID in (select top 2 F_ID from t order by F_price desc) order by F_ID"
        << QStringList{"2", "3"};
    // Distinct, top and a trailing semicolon together: F_flag + 0 gives 1, 0, -1, 0, and ascending
    // order puts -1 first.
    QTest::newRow("distinct top") << "select distinct top 1 F_flag + 0 as f from t order by F_flag + 0;"
                                  << QStringList{"-1"};
    // Nulls sort first going up and last going down, on both engines. Top 2 by F_day picks null
    // row 4 and row 1; top 1 by price desc picks row 3's 30 over row 4's null. The outer order by
    // price then gives 4, 1, 3.
    QTest::newRow("nulls sort first going up, last going down")
        << "select F_ID from t where F_ID in (select top 2 F_ID from t order by F_day) or F_ID in "
           "(select top 1 F_ID from t order by F_price desc, F_ID) order by F_price, F_ID desc"
        << QStringList{"4", "1", "3"};
    // A subquery read as a table without an alias: prices above 10 give rows 2 and 3, and only row
    // 3 has F_ID > 2.
    QTest::newRow("query read as a table")
        << "select count(*) from (select F_ID from t where F_price > 10) where F_ID > 2" << QStringList{"1"};

    // Statements of the reminders and the shift handover, as the screens send them.
    QTest::newRow("overdue days") << "select F_ID,DateDiff(\"y\",date(),F_day)  as f_num from t where (F_flag = false) "
                                     "and(F_day >= #2024-01-01# And F_day <= #2024-01-05#) order by F_day"
                                  << QStringList{"2|-360"};
    // With date() at 2024-12-30, row 1 gives 4 - 30 = -26. Row 4's null month fails month(F_day) =
    // 1, so it drops out.
    QTest::newRow("birthdays by month")
        << "select F_ID, (day(F_day)-day(date())) as F_num from t where (month(F_day)= 1)and F_day > #1901-08-14# "
        << QStringList{"1|-26", "2|-25", "3|-24"};
    // mid(...,6,5) takes the MM-dd part of each date, and only row 2's '01-05' is in the list.
    // DateDiff y reads '12-30' and '01-05' as days of 2024, giving -360.
    QTest::newRow("birthdays by day")
        << "select F_ID, DateDiff(\"y\",mid(date(),6,5),mid(F_day,6,5)) as F_num FROM t where (mid(F_day,6,5) in "
           "('12-30','12-31','01-01','01-05')) "
        << QStringList{"2|-360"};
    // The sum of the currency column must be exact: 12 + 0.1 + 1712741.3 prints as 1712753.4, and
    // count skips row 4's null.
    QTest::newRow("sum of amounts, exact")
        << "select sum(F_money), count(F_money) from t" << QStringList{"1712753.4|3"};
    // Formatting the stamps makes them compare as texts, with nn as minutes, and the lower-case
    // f_stamp must still name the column. Rows 2 and 3 fall inside, giving 20 + 30 = 50.
    QTest::newRow("shift sums by Format")
        << "select sum(F_price) from t where (Format(F_stamp,'yyyy-MM-dd hh:nn:ss') >= '2024-01-05 00:00:00' And "
           "Format(f_stamp,'yyyy-MM-dd hh:nn:ss') <= '2024-01-06 00:00:00') "
        << QStringList{"50"};
}

// Every row runs with the same bindings, :date = 'Beta' and :true = '0', whether or not its
// statement uses them.
void TestJetSql::queries()
{
    QFETCH(QString, jet);
    QFETCH(QStringList, expected);
    QStringList rows;
    QString error;
    QVERIFY2(run(jet, &rows, &error, {{"date", "Beta"}, {"true", "0"}}), qPrintable(error));
    QCOMPARE(rows, expected);
}

// The non-empty texts of a column, as a drop-down is filled: the same set on either engine
// (the server walks the index), in no particular order.
void TestJetSql::distinctValues_data()
{
    QTest::addColumn<QString>("jet");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("case ignored, empty and null left out")
        << "select distinct F_code from lines where F_code <> '' " << QStringList{"a1", "b2", "c3"};
    QTest::newRow("in brackets") << "select distinct F_code from lines where (F_code <> '')"
                                 << QStringList{"a1", "b2", "c3"};
    // Without the <> '' test the empty text comes back as a value; the null and both b2 rows have
    // F_tid 2 and are excluded.
    QTest::newRow("other condition") << "select distinct F_code from lines where F_tid <> 2 "
                                     << QStringList{"", "a1", "c3"};
}

void TestJetSql::distinctValues()
{
    QFETCH(QString, jet);
    QFETCH(QStringList, expected);
    // Added on top of init's a1 and b2: a case twin 'A1', an empty text, a null, the pair c3/C3,
    // and a second b2. Distinct must fold the case twins, and the first two rows must also drop
    // the empty text and the null.
    m_c.exec(QStringLiteral("insert into lines(F_code, F_tid) values ('A1', 1), ('', 1), (null, 2), ('c3', 3), "
                            "('C3', 3), ('b2', 2)"));
    QStringList rows;
    QString error;
    QVERIFY2(run(jet, &rows, &error), qPrintable(error));
    for (QString &r : rows)
        r = r.toLower(); // which spelling of a value comes is the engine's choice
    // Sorting takes the engine's row order out of the comparison, and the empty text sorts before
    // a1, as the third row expects.
    rows.sort();
    QCOMPARE(rows, expected);
}

void TestJetSql::functions_data()
{
    QTest::addColumn<QString>("expr");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("expected");

    // Row 2: 2024-01-05 / 2024-01-05 18:30:00; row 3: 2024-01-06 / 2024-01-06 00:00:00; row 4: nulls.
    QTest::newRow("Format day label of a date") << "Format(F_day,'yyyy年mm月dd日')" << 2 << "2024年01月05日";
    QTest::newRow("Format month label of a date-time") << "Format(F_stamp,'yyyy年mm月')" << 2 << "2024年01月";
    QTest::newRow("Format year label") << "format(F_stamp,'yyyy年')" << 2 << "2024年";
    QTest::newRow("Format full stamp") << "Format(F_stamp,'yyyy-MM-dd hh:nn:ss')" << 2 << "2024-01-05 18:30:00";
    QTest::newRow("Format date gives midnight") << "Format(F_day,'yyyy-MM-dd hh:nn:ss')" << 2 << "2024-01-05 00:00:00";
    // mm right after an hour is read as minutes, while the mm after dd stays the month.
    QTest::newRow("Format mm after hour is minutes") << "Format(F_stamp,'hh:mm dd/mm')" << 2 << "18:30 05/01";
    // Single letters print without leading zeros, so zero seconds show as 0.
    QTest::newRow("Format short parts") << "Format(F_stamp,'yy-m-d h:n:s')" << 2 << "24-1-5 18:30:0";
    QTest::newRow("Format of null") << "Format(F_stamp,'yyyy年')" << 4 << "<null>";
    QTest::newRow("Format of a number") << "Format(F_price,'0.00')" << 2 << "20.00";
    // A number takes a numeric pattern, while a text that is no date comes back unchanged.
    QTest::newRow("Format of a non-date text") << "Format(F_name,'yyyy')" << 2 << "beta";

    // From 2024-01-05 to 2024-02-01 there are 26 days left in January, plus 1, giving 27.
    QTest::newRow("DateDiff d across a month end") << "DateDiff(\"d\",F_day,#2024-02-01#)" << 2 << "27";
    // The interval may also be single-quoted. 12-30 to 01-02 crosses the year end: 1 + 1 + 1 = 3.
    QTest::newRow("DateDiff d across a year end") << "DateDiff('d',#2024-12-30#,#2025-01-02#)" << 2 << "3";
    // y counts days and ignores times: 18:30 on 01-05 to 10:00 on 12-30 is 360, although the last
    // day is short of 24 hours.
    QTest::newRow("DateDiff y ignores times") << "DateDiff(\"y\",F_stamp,now())" << 2 << "360";
    QTest::newRow("DateDiff negative") << "DateDiff(\"D\",date(),F_day)" << 2 << "-360";
    // Texts in MM-dd form are taken as days of the clock's year, so 12-30 back to 01-01 is -364.
    QTest::newRow("DateDiff MM-dd in the current year") << "DateDiff(\"y\",'12-30','01-01')" << 2 << "-364";
    // The month numbers differ by 12 - 1 = 11.
    QTest::newRow("DateDiff m") << "DateDiff(\"m\",F_day,date())" << 2 << "11";
    // yyyy counts year boundaries, so a single day from 2023-12-31 to 2024-01-01 gives 1.
    QTest::newRow("DateDiff yyyy") << "DateDiff(\"yyyy\",#2023-12-31#,#2024-01-01#)" << 2 << "1";
    QTest::newRow("DateDiff of null") << "DateDiff(\"d\",F_day,date())" << 4 << "<null>";

    // mid counts from 1: from position 2, three characters of beta give eta.
    QTest::newRow("mid of text") << "mid(F_name,2,3)" << 2 << "eta";
    QTest::newRow("mid without length") << "Mid(F_name,3)" << 2 << "ta";
    QTest::newRow("mid counts characters") << "mid('洗衣店管理',2,2)" << 2 << "衣店";
    // A start past the end gives an empty text, not null; failures shows that start 0 is refused.
    QTest::newRow("mid past the end") << "mid(F_name,9,2)" << 2 << "";
    // A date is read as its yyyy-MM-dd text, so positions 6 to 10 hold the month and day.
    QTest::newRow("mid of a date") << "mid(F_day,6,5)" << 2 << "01-05";
    // A date-time at midnight reads as its date alone, so mid from 6 gives 01-06 with no time
    // part.
    QTest::newRow("mid of a midnight date-time") << "mid(F_stamp,6)" << 3 << "01-06";
    QTest::newRow("mid of today") << "mid(date(),6,5)" << 2 << "12-30";
    QTest::newRow("mid of null") << "mid(F_day,1,2)" << 4 << "<null>";

    // Each part is a number joined by &, so no leading zeros appear: 5/1/2024.
    QTest::newRow("day month year") << "day(F_stamp) & '/' & Month(F_day) & '/' & YEAR(F_day)" << 2 << "5/1/2024";
    QTest::newRow("day of null") << "day(F_day)" << 4 << "<null>";
    QTest::newRow("date()") << "date()" << 2 << "2024-12-30";
    QTest::newRow("now()") << "Now()" << 2 << "2024-12-30 10:00:00";

    // Dates plus or minus days stay dates; a date minus a date is days.
    QTest::newRow("today minus days") << "date() - 2" << 2 << "2024-12-28";
    // date() - 359 is 2024-01-06 (day 365 - 359 = day 6). Row 2's 01-05 is before it and row 3's
    // 01-06 is not, so the comparison must be made on dates.
    QTest::newRow("compared with today minus days") << "iif(F_day < date() - 359, 1, 0)" << 2 << "1";
    QTest::newRow("not before today minus days") << "iif(F_day < date() - 359, 1, 0)" << 3 << "0";
    QTest::newRow("date column plus a day") << "F_day + 1" << 2 << "2024-01-06";
    QTest::newRow("date-time keeps its time") << "F_stamp + 1" << 2 << "2024-01-06 18:30:00";
    // A fractional day moves the time: 2024-01-05 minus 1.5 days is noon on the 3rd, and the
    // result gains a time part.
    QTest::newRow("part of a day") << "F_day - 1.5" << 2 << "2024-01-03 12:00:00";
    QTest::newRow("across a leap day") << "#2024-03-01# - 1" << 2 << "2024-02-29";
    // Row 2's price of 20 is added as days: January 5 + 20 = January 25.
    QTest::newRow("days from a column") << "F_day + F_price" << 2 << "2024-01-25";
    // A date minus a date is a number of days: 2024-12-30 - 2024-01-05 = 360.
    QTest::newRow("date minus date") << "date() - F_day" << 2 << "360";
    QTest::newRow("date arithmetic on null") << "F_day + 1" << 4 << "<null>";
    QTest::newRow("plain numbers stay numbers") << "F_price - 2" << 2 << "18";

    QTest::newRow("Nz with replacement") << "Nz(F_price, 5)" << 4 << "5";
    QTest::newRow("Nz of a value") << "Nz(F_price, 5)" << 2 << "20";
    // Nz with no replacement gives a value that counts as 0 in arithmetic, so null + 1 gives 1.
    QTest::newRow("Nz alone is empty, 0 in sums") << "Nz(F_price) + 1" << 4 << "1";
    QTest::newRow("Len") << "Len(F_name)" << 2 << "4";
    QTest::newRow("Len counts characters") << "len('洗衣店')" << 2 << "3";
    QTest::newRow("Len of null") << "Len(F_day)" << 4 << "<null>";
    QTest::newRow("Left") << "Left(F_name, 2)" << 2 << "be";
    QTest::newRow("Right") << "Right(F_name, 2)" << 2 << "ta";
    // A length longer than the text returns the whole text.
    QTest::newRow("Right longer than the text") << "Right('洗衣店', 5)" << 2 << "洗衣店";
    QTest::newRow("Mod") << "7 Mod 3" << 2 << "1";
    // IsNull answers 1 or 0, not true or false.
    QTest::newRow("IsNull of null") << "IsNull(F_day)" << 4 << "1";
    QTest::newRow("IsNull of a value") << "IsNull(F_day)" << 2 << "0";

    // Amounts (the currency type) read as the file's numbers.
    QTest::newRow("Format of an amount") << "Format(F_money,'0.00')" << 2 << "0.10";
    QTest::newRow("Nz of an amount") << "Nz(F_money, 5)" << 4 << "5";
    // iif compares a currency value with a double: 0.1 < 20, so the amount 0.1 is returned.
    QTest::newRow("iif between an amount and a number") << "iif(F_money < F_price, F_money, F_price)" << 2 << "0.1";
    // Row 3's amount reads as the text 1712741.3: its first three characters, 171, joined with its
    // length, 9, give 1719.
    QTest::newRow("Mid and Len of an amount") << "mid(F_money,1,3) & Len(F_money)" << 3 << "1719";
    // 0.1 × 3 - 20 / 2 = 0.3 - 10 = -9.7, printed without binary noise at 15 digits.
    QTest::newRow("an amount in arithmetic") << "F_money * 3 - F_price / 2" << 2 << "-9.7";

    QTest::newRow("Short Date") << "Format(F_stamp,'Short Date')" << 2 << "2024-01-05";
    // Long Date writes year, month and day with Chinese characters and no leading zeros.
    QTest::newRow("Long Date") << "Format(F_stamp,'Long Date')" << 2 << "2024年1月5日";
    QTest::newRow("General Date with a time") << "Format(F_stamp,'General Date')" << 2 << "2024-01-05 18:30:00";
    // General Date leaves the time out at midnight, but includes it otherwise, as the row before
    // shows.
    QTest::newRow("General Date at midnight") << "Format(F_stamp,'General Date')" << 3 << "2024-01-06";
}

// The expression is selected from the one row of t named by id, so exactly one result row is
// expected.
void TestJetSql::functions()
{
    QFETCH(QString, expr);
    QFETCH(int, id);
    QFETCH(QString, expected);
    QStringList rows;
    QString error;
    QVERIFY2(run("select " + expr + " from t where F_ID = " + QString::number(id), &rows, &error), qPrintable(error));
    QCOMPARE(rows, QStringList{expected});
}

void TestJetSql::statements_data()
{
    QTest::addColumn<QStringList>("jet");
    QTest::addColumn<QString>("check");
    QTest::addColumn<QStringList>("expected");

    // true in a set list stores 1, while row 3's -1 is untouched. The check lists the nonzero
    // flags, so row 2 now shows 1.
    QTest::newRow("set true assigns 1")
        << QStringList{"Update t set F_name = 'x',F_flag = true Where F_ID = 2 and F_flag = false"}
        << "select F_ID, F_flag + 0 from t where F_flag <> 0 order by F_ID" << QStringList{"1|1", "2|1", "3|-1"};
    // Rows 1 and 3 (flags 1 and -1) are deleted through a subquery on the same table.
    QTest::newRow("delete through in (select)")
        << QStringList{"delete from t where F_ID in (select F_ID from t where (F_flag = true))"}
        << "select F_ID from t order by F_ID" << QStringList{"2", "4"};
    // The income chart's day labels: insert … select, Format, insert … select … group by.
    QTest::newRow("income by day")
        << QStringList{"delete from tempFXsr",
                       "insert into tempFXsr(F_name,F_date,F_price,F_flag) select '',F_stamp,F_price,0 from t where "
                       "(F_ID <> 3)and(F_stamp >= #2024-01-01# and F_stamp <= #2024-01-05#) ",
                       "insert into tempFXsr(F_name,F_date,F_price,F_flag) select '',F_day,F_price,0 from t where "
                       "(F_day >= #2024-01-05# and F_day <= #2024-01-05#) ",
                       "update tempFXsr set F_name = Format(F_date,'yyyy年mm月dd日') ",
                       "insert into tempFXsr(F_name,F_price,F_flag) select F_name,sum(F_price) as F_price,1 from "
                       "tempFXsr group by F_name",
                       "delete from tempFXsr where F_flag = 0"}
        << "select F_name, F_price from tempFXsr order by F_name"
        << QStringList{"2024年01月04日|10", "2024年01月05日|40"};
}

// rows is shared with the check query, so the expected list assumes the statements themselves
// append nothing. The first failing statement ends the row.
void TestJetSql::statements()
{
    QFETCH(QStringList, jet);
    QFETCH(QString, check);
    QFETCH(QStringList, expected);
    QStringList rows;
    QString error;
    for (const QString &s : jet)
        QVERIFY2(run(s, &rows, &error), qPrintable(error));
    QVERIFY2(run(check, &rows, &error), qPrintable(error));
    QCOMPARE(rows, expected);
}

void TestJetSql::translationText_data()
{
    QTest::addColumn<QString>("jet");
    QTest::addColumn<QString>("expected");

    // Nothing inside a text literal, a bracketed name, a qualified name or a parameter changes,
    // even when it spells date, now, Format, top, true or a day literal. Names such as F_dated or
    // F_endDate, which contain a function name, stay as well.
    const QString untouched =
        "select F_date, F_endDate, m.date, [Format(] from [Sheet1$] as m where F_name = 'a #2024-01-05# "
        "& true Format(date()) top 1 \"q\"' and F_dated = :date and F_now = :now";
    QTest::newRow("literals, names, params untouched") << untouched << untouched;
    // Functions get jet_ names, whatever their case and even with a space before the parenthesis;
    // a double-quoted text becomes single-quoted.
    QTest::newRow("functions renamed")
        << "select DateDiff(\"y\",date(),F_endDate)  as f_num, MID(Now (),1,4)"
        << "select jet_datediff('y',jet_date(),F_endDate)  as f_num, jet_mid(jet_now (),1,4)";
    // TOP n moves to LIMIT n after the whole statement, and the trailing space is kept.
    QTest::newRow("limit at the end") << "select top 1 F_endDate,F_end from t_JBrec order by F_ID Desc "
                                      << "select F_endDate,F_end from t_JBrec order by F_ID Desc LIMIT 1 ";
    // true becomes 1 in a set list but <> 0 in a condition, so -1 flags still match; named
    // parameters are left alone.
    QTest::newRow("true in set and where")
        << "Update XYbillM set F_CXdate = :CXdate,F_useFlag = true Where F_ID = :ID and F_IFqz = true"
        << "Update XYbillM set F_CXdate = :CXdate,F_useFlag = 1 Where F_ID = :ID and F_IFqz <> 0";
    // "<= day" becomes "< next day" (2024-12-31 becomes 2025-01-01), and a between upper bound
    // becomes the day's last millisecond. Short dates gain zeros, and the month/day/year literal
    // with a time becomes 2024-01-05 08:05:00.
    QTest::newRow("date literals")
        << "where a <= #2024-12-31# and b between #2024-2-28# and #2024-02-29# and c = #1/5/2024 8:05#"
        << "where a < '2025-01-01' and b between '2024-02-28' and '2024-02-29 23:59:59.999' and "
           "c = '2024-01-05 08:05:00'";
}

// Only the translated text is compared; no database is touched.
void TestJetSql::translationText()
{
    QFETCH(QString, jet);
    QFETCH(QString, expected);
    QCOMPARE(JetToSqlite(jet), expected);
}

// A backslash in a searched text is a backslash on either engine (the file's Like has no
// escape character), also in a pattern put together or bound.
void TestJetSql::backslashSearches_data()
{
    QTest::addColumn<QString>("jet");
    QTest::addColumn<QString>("pattern"); // bound as :p
    QTest::addColumn<QStringList>("expected");
    // The backslash is an ordinary character: %\data% finds row 1, C:\data\1, but not C:data1.
    QTest::newRow("literal") << R"(select F_ID from s where F_name Like '%\data%' order by F_ID)" << QString()
                             << QStringList{"1"};
    // \_ is no escaped underscore: _ still matches any one character, so the four-character x\_y
    // matches row 3 and not the three-character x_y.
    QTest::newRow("backslash before a wildcard")
        << R"(select F_ID from s where (F_name Like 'x\_y' and F_ID > 0) order by F_ID)" << QString() << QStringList{"3"};
    QTest::newRow("ends in a backslash") << R"(select F_ID from s where F_name like '%\')" << QString()
                                         << QStringList{"5"};
    // not Like keeps the rows without a backslash, C:data1 and x_y.
    QTest::newRow("not like") << R"(select F_ID from s where not F_name Like '%\%' order by F_ID)" << QString()
                              << QStringList{"2", "4"};
    QTest::newRow("bound") << "select F_ID from s where F_name Like :p order by F_ID" << R"(x\_y)"
                           << QStringList{"3"};
    // A pattern built with & around a bound value still reads the backslash literally;
    // serverTranslationText shows such a Like getting ESCAPE ''.
    QTest::newRow("put together") << "select F_ID from s where F_name Like '%' & :p & '%' or F_ID = 0 order by F_ID"
                                  << R"(\data)" << QStringList{"1"};
    // Like inside iif in the select list follows the same rule: row 1 has a backslash and row 2
    // has none.
    QTest::newRow("in a list of columns")
        << R"(select F_ID, iif(F_name like '%\%', 1, 0) from s where F_ID < 3 order by F_ID)" << QString()
        << QStringList{"1|1", "2|0"};
}

// Table s is rebuilt for each row here rather than in init. :p is bound only when the row gives a
// pattern; a null QString means none.
void TestJetSql::backslashSearches()
{
    QFETCH(QString, jet);
    QFETCH(QString, pattern);
    QFETCH(QStringList, expected);
    m_c.execScript(R"(
        drop table if exists s;
        create table s (F_ID INTEGER PRIMARY KEY AUTOINCREMENT, F_name TEXT COLLATE NOCASE);
        insert into s(F_name) values ('C:\data\1'), ('C:data1'), ('x\_y'), ('x_y'), ('D:\');
    )");
    QStringList rows;
    QString error;
    QVERIFY2(run(jet, &rows, &error, pattern.isNull() ? QVariantMap() : QVariantMap{{"p", pattern}}),
             qPrintable(error));
    QCOMPARE(rows, expected);
}

void TestJetSql::serverTranslationText_data()
{
    QTest::addColumn<QString>("jet");
    QTest::addColumn<QString>("expected");
    // Named parameters become $n, numbered by first use and matched without regard to case: :b and
    // :B share $1, and :A is $2.
    QTest::newRow("parameters by number, in first-use order")
        << "select F_ID from t where F_name = :b and F_ID > :A or F_name = :B"
        << "select F_ID from t where F_name = $1 and F_ID > $2 or F_name = $1";
    // Brackets are dropped, iif becomes CASE, and date() becomes the fixed clock's day as a text.
    // Like becomes ILIKE with no escape character, plus a citext range from 'x' to 'y' on the
    // prefix.
    QTest::newRow("brackets, Like, iif, today")
        << "select [F_ID], iif(F_day < date(), 'a', (1)) from [t] where F_name like 'x%'"
        << "select F_ID, (CASE WHEN F_day < '2024-12-30'::text THEN 'a' ELSE (1) END) from t where (F_name ILIKE 'x%' "
           "ESCAPE '' AND F_name::citext >= 'x' AND F_name::citext < 'y')";
    // A plain prefix gets a range the column's index can use; a 9 carries to the digit before.
    QTest::newRow("prefix range")
        << "select max(m.F_code) from XYbillM as m where m.F_code Like 'XY20261219%' or not F_code Like 'a%'"
        << "select max(m.F_code) from XYbillM as m where (m.F_code ILIKE 'XY20261219%' ESCAPE '' AND m.F_code::citext "
           ">= 'xy20261219' AND m.F_code::citext < 'xy2026122') or not (F_code ILIKE 'a%' ESCAPE '' AND F_code::citext "
           ">= 'a' AND F_code::citext < 'b')";
    // No range is added for not like, for a pattern with a wildcard before its end, or when the
    // prefix has nothing to step, as in zz9.
    QTest::newRow("no range: not like, wildcards inside, nothing to step")
        << "select 1 from t where F_a not like 'x%' and F_b like '%x%' and F_c like 'zz9%'"
        << "select 1 from t where F_a not ILIKE 'x%' ESCAPE '' and F_b ILIKE '%x%' ESCAPE '' and F_c ILIKE 'zz9%' "
           "ESCAPE ''";
    // ILIKE gets ESCAPE '' after a concatenation or a column pattern too, and & becomes ||. A Like
    // that names its own escape keeps it.
    QTest::newRow("no escape character, also after a pattern put together")
        << "select 1 from t where F_a like '%' & :p & '%' and (F_b like m.F_c) or F_d like 'a' escape '!'"
        << "select 1 from t where F_a ILIKE '%' || $1 || '%' ESCAPE '' and (F_b ILIKE m.F_c ESCAPE '') or F_d ILIKE "
           "'a' escape '!'";
}

void TestJetSql::serverTranslationText()
{
    QFETCH(QString, jet);
    QFETCH(QString, expected);
    QCOMPARE(JetToPostgres(jet), expected);
}

void TestJetSql::failures_data()
{
    QTest::addColumn<QString>("jet");
    // Each row must make run return false with an error text rather than produce a result.
    QTest::newRow("unknown DateDiff interval") << "select DateDiff(\"q\",date(),date())";
    QTest::newRow("mid from 0") << "select mid('abc',0,1)";
    // February 30 is no date, so the literal is refused.
    QTest::newRow("impossible date literal") << "select F_ID from t where F_day = #2024-02-30#";
    // Refused rather than run with another meaning.
    QTest::newRow("unknown function") << "select Val(F_name) from t";
    QTest::newRow("function SQLite rounds otherwise") << "select Round(F_price) from t";
    QTest::newRow("date plus a text") << "select F_day + 'x' from t";
    QTest::newRow("iif without its three parts") << "select iif(F_ID > 1, 2) from t";
}

// The failure must come back as a DbError caught by run, with a non-empty text.
void TestJetSql::failures()
{
    QFETCH(QString, jet);
    QStringList rows;
    QString error;
    QVERIFY(!run(jet, &rows, &error));
    QVERIFY(!error.isEmpty());
}

// QTEST_GUILESS_MAIN runs the slots with a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestJetSql)
#include "tst_jetsql.moc"
