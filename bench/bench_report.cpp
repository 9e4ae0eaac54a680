// Renders the received-garments list (a 22-column A4 table) of the demo shop's newest 2 000
// garment lines to PDF and prints the time of each step.
//
//   bench_report [DATABASE] [ROWS] [RUNS]   a copy of DATABASE (made by "corvane-sql --demo
//                                           FOLDER"), or without it a demo of one year made on
//                                           the spot; a first argument that is a number is ROWS
#include "BenchDb.h"
#include "DataDm.h"
#include "Dataset.h"
#include "SqlQuote.h"
#include "frxReport.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>

// Reads the arguments, opens the shop, builds the list statement from ROWS, then renders the list
// RUNS times, each from a fresh query to a written PDF. It prints each run's step times and the
// best total, and exits 0 when the best run stays under 2 s, 3 when it does not, and 1 when the
// shop, the template or the PDF fails.
int main(int argc, char *argv[])
{
    BenchOffscreen();
    QApplication app(argc, argv);
    // mid(1) drops the program name, so args holds only DATABASE, ROWS and RUNS.
    QStringList args = app.arguments().mid(1);
    QString database;
    bool number = false;
    // A first argument that parses as a whole number is ROWS rather than a database: "bench_report
    // 500" lists 500 lines from the demo, while "bench_report shop.db 500 5" lists 500 lines five
    // times from a copy of shop.db.
    if (!args.isEmpty()) {
        args.front().toInt(&number);
        if (!number)
            database = args.takeFirst();
    }
    // A value that is not a number parses as 0 and is raised to 1, as is any negative count.
    const int rows = args.size() > 0 ? std::max(1, args[0].toInt()) : 2000;
    const int runs = args.size() > 1 ? std::max(1, args[1].toInt()) : 3;

    TempDb bench;
    if (!OpenBenchShop(bench, database, 1))
        return 1;
    TdmData &dm = bench.dm();
    // The garment lines received since the order that holds the ROWS-th newest one.
    const QString oldest =
        dm.ScalarText(QStringLiteral("select F_code from XYbillD order by F_ID desc limit 1 offset %1").arg(rows - 1));
    // The period starts at that order's registration date, so every line of that day and later is
    // listed and the count can exceed ROWS; an empty code falls back to a date early enough to
    // take every line.
    const QString from = oldest.isEmpty()
                             ? QStringLiteral("1900-08-14")
                             : dm.ScalarText(QStringLiteral("select F_beginDate from XYbillM where F_code = '") +
                                             QuoteSql(oldest) + QStringLiteral("'"));
    // Used only in the printed period and the report heading; the statement itself has no upper
    // bound.
    const QString to = dm.ScalarText(QStringLiteral("select max(F_beginDate) from XYbillM"));
    std::printf("list: the garment lines received from %s to %s\n", qPrintable(from), qPrintable(to));

    const QString sql =
        QStringLiteral(
            "select m.F_code,m.F_beginDate,m.F_endDate,m.F_KHcode,m.F_KHname, m.F_KHphone,d.F_YWcode,d.F_YWname,"
            "d.F_YWguahao,d.F_FWtype,d.F_pinPai, d.F_fuJian,d.F_XiaCi,d.F_yanSE,d.F_price,d.F_rate,d.F_amount, "
            "d.F_totalPrice,d.F_memo1,d.F_IFqz,d.F_IFpf,d.F_IFcx from XYbillD as d Left join XYbillM as m on "
            "d.F_code = m.F_code where (m.F_UseFlag = false) and (m.F_beginDate >= '") +
        from + QStringLiteral("') Order By m.F_beginDate ");
    // Loaded again in every run, so each run's total includes the template load even though no
    // step figure shows it.
    const QString templ = QStringLiteral(CORVANE_RESOURCES "/Qr/frSQYWdetailTJ.fr3");
    const QString pdf = bench.dir() + QStringLiteral("list.pdf");

    double best = 1e9;
    int listed = 0;
    for (int run = 1; run <= runs; ++run) {
        QElapsedTimer t;
        t.start();
        // A new dataset per run, so every run pays for the query rather than reusing rows already
        // read.
        Dataset list(&dm.ADOcnn, QStringLiteral("QryTable"));
        list.setSql(sql);
        list.open();
        const qint64 tQuery = t.elapsed();
        TfrxReport report;
        if (!report.LoadFromFile(templ)) {
            std::fprintf(stderr, "cannot load %s\n", qPrintable(templ));
            return 1;
        }
        // left(10) keeps the date part of the stored texts in the heading.
        report.SetText(QStringLiteral("MemoDate"),
                       QStringLiteral("登记日期：自 %1 至 %2").arg(from.left(10), to.left(10)));
        report.SetDataset(QStringLiteral("frxDM"), &list);
        const qint64 t0 = t.elapsed();
        report.PrepareReport();
        const qint64 tPrepare = t.elapsed() - t0;
        const qint64 t1 = t.elapsed();
        if (!report.Prepared().exportPdf(pdf)) {
            std::fprintf(stderr, "cannot write the PDF\n");
            return 1;
        }
        const qint64 tPdf = t.elapsed() - t1;
        // The total runs from the start of the query to the written PDF, so it also holds the
        // template load and the dataset binding and can exceed the sum of the three step times.
        const double total = t.elapsed() / 1000.0;
        best = std::min(best, total);
        listed = list.recordCount();
        std::printf("run %d: %d rows, %d pages, query %lld ms, layout %lld ms, pdf %lld ms, total %.3f s, %lld KB\n",
                    run, list.recordCount(), report.PageCount(), tQuery, tPrepare, tPdf, total,
                    QFileInfo(pdf).size() / 1024);
    }
    std::printf("best: %.3f s for %d rows to PDF (target under 2 s)\n", best, listed);
    // The exit code compares the best run, not the last one, against the 2 s target.
    return best < 2.0 ? 0 : 3;
}
