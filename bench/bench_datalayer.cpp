// The data layer's cost over raw SQLite: the same statement on the same connection, read once
// by sqlite3_step taking every column in its own type, and once by a dataset's open. Runs are
// alternated and the median is printed with the ratio (target: at most 1.3).
//
//   bench_datalayer [DATABASE]   without a database a fixture of the same size is made
#include "BenchDb.h"
#include "DataDm.h"
#include "Dataset.h"
#include "JetSql.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>
#include <vector>

namespace {

volatile long long g_sink = 0; // keeps the raw reads from being optimised away

// Works on a copy of the vector. With the five runs used here, it returns the third smallest, at
// index 2.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Every column of every row, as a reader that keeps nothing would take them.
double rawRead(Connection &c, const QString &jetSql, long long *rows)
{
    // The timing includes the translation from the Jet dialect and the prepare, so both readers
    // pay for getting from the same text to rows.
    QElapsedTimer t;
    t.start();
    const QByteArray sql = JetToSqlite(jetSql).toUtf8();
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(c.handle(), sql.constData(), int(sql.size()), &st, nullptr);
    const int n = sqlite3_column_count(st);
    long long count = 0, sink = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int i = 0; i < n; ++i) {
            // Each value is really fetched: integers are summed, doubles truncated into the sum,
            // nulls skipped. Text and blobs add their byte count and first byte.
            switch (sqlite3_column_type(st, i)) {
            case SQLITE_INTEGER: sink += sqlite3_column_int64(st, i); break;
            case SQLITE_FLOAT: sink += (long long)sqlite3_column_double(st, i); break;
            case SQLITE_NULL: break;
            default: sink += sqlite3_column_bytes(st, i) + *sqlite3_column_text(st, i);
            }
        }
        ++count;
    }
    sqlite3_finalize(st);
    // The sum goes into the volatile global, so the loop has an effect the compiler must keep.
    g_sink = sink;
    *rows = count;
    return t.nsecsElapsed() / 1e6;
}

// A fresh Dataset is built and opened on each call. Its destructor runs after the return value is
// computed, so freeing its rows is not timed.
double datasetRead(Connection &c, const QString &jetSql, long long *rows)
{
    QElapsedTimer t;
    t.start();
    Dataset q(&c, QStringLiteral("q"));
    q.setSql(jetSql);
    q.open();
    *rows = q.recordCount();
    return t.nsecsElapsed() / 1e6;
}

// Raw and dataset reads alternate within each run, so warm caches help both alike. The row counts
// of the last run are printed side by side to show both read the same rows. Example: medians of 10
// ms raw and 13 ms dataset give a ratio of 1.30.
void compare(Connection &c, const char *what, const QString &jetSql)
{
    std::vector<double> raw, ds;
    long long rawRows = 0, dsRows = 0;
    for (int run = 0; run < 5; ++run) {
        raw.push_back(rawRead(c, jetSql, &rawRows));
        ds.push_back(datasetRead(c, jetSql, &dsRows));
    }
    const double r = median(raw), d = median(ds);
    std::printf("%-34s rows %lld/%lld  raw sqlite3_step %.1f ms  dataset open %.1f ms  ratio %.2f (target <= 1.30)\n",
                what, rawRows, dsRows, r, d, d / r);
}

} // namespace

int main(int argc, char *argv[])
{
    BenchOffscreen();
    QCoreApplication app(argc, argv);
    TempDb bench;
    // By default the fixture's connection is used. A database given on the command line is opened
    // directly on `own` and only read by the selects.
    Connection *c = &bench.cnn();
    Connection own;
    if (argc > 1) {
        QString error;
        if (!own.open(QString::fromLocal8Bit(argv[1]), &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        c = &own;
    } else {
        QElapsedTimer t;
        t.start();
        // There are 150 000 orders, 150 a day from 2020-01-01, shared among 20 000 member codes (i
        // % 20000), every seventh with a memo. There are 1 000 000 log rows, 300 a day. All are
        // made in one transaction.
        c->execScript(QStringLiteral(
            "BEGIN;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 150000) "
            "INSERT INTO XYbillM(F_code,F_beginDate,F_endDate,F_KHcode,F_KHname,F_KHphone,F_YSprice,F_YWnum,"
            "F_Jifen,F_SSprice,F_YHprice,F_flag,F_empName,F_operName,F_IFcx,F_IFpf,F_IFzf,F_IFqz,F_XJ,F_K,"
            "F_memo1) SELECT printf('XY%012d', i), date('2020-01-01', '+' || (i / 150) || ' days') || ' 10:00:00', "
            "date('2020-01-01', '+' || (i / 150 + 3) || ' days'), printf('HY%06d', i % 20000), '会员' || (i % 20000), "
            "printf('139%08d', i), 48.5, 2, 4, 48.5, 0, 1, '张三', 'admin', '无重洗', '无赔付', '已付款', 1, 48.5, 0, "
            "CASE WHEN i % 7 = 0 THEN '加急' END FROM n;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000) "
            "INSERT INTO LogRec(F_EmpName,F_OperType,F_OperDate,F_OperTime) SELECT CASE i % 3 WHEN 0 THEN 'admin' "
            "ELSE '收银员' || (i % 3) END, '收取衣物', date('2020-01-01', '+' || (i / 300) || ' days'), "
            "printf('%02d:%02d:%02d', 8 + i % 12, i % 60, i % 60) FROM n;"
            "COMMIT;"));
        std::printf("fixture: 150 000 orders, 1 000 000 log rows in %lld ms\n", t.elapsed());
    }
    // "top" is Jet syntax; both readers pass it through JetToSqlite.
    compare(*c, "150 000 orders x 22 columns",
            QStringLiteral("select top 150000 F_ID,F_code,F_beginDate,F_endDate,F_KHcode,F_KHname,F_KHphone,F_YSprice,"
                           "F_YWnum,F_Jifen,F_SSprice,F_YHprice,F_memo1,F_flag,F_empName,F_operName,F_IFcx,F_IFpf,"
                           "F_IFzf,F_IFqz,F_XJ,F_K from XYbillM order by F_ID"));
    compare(*c, "log rows (all)", QStringLiteral("select * from LogRec order by F_ID"));
    return 0;
}
