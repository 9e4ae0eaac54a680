// Times the grid on a large garment-line list of the demo shop, a year of garment lines: the
// query opened into a shown grid, a title click on the amount column, and the footer sums the
// clerk sees under it.
//
//   bench_grid [DATABASE]   a copy of DATABASE (made by "corvane-sql --demo FOLDER"), or
//                           without it a demo of two years made on the spot
#include "BenchDb.h"
#include "DBGridEh.h"
#include "DataDm.h"
#include "GridOps.h"
#include "PubUnit.h"
#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <cstdio>

int main(int argc, char *argv[])
{
    BenchOffscreen();
    QApplication app(argc, argv);
    TempDb bench;
    if (!OpenBenchShop(bench, argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString(), 2))
        return 1;
    TdmData &dm = bench.dm();
    // The year up to the shop's newest order.
    const QDate newest = QDate::fromString(
        dm.ScalarText(QStringLiteral("select max(F_beginDate) from XYbillM")).left(10), QStringLiteral("yyyy-MM-dd"));
    const QString from = newest.addYears(-1).addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
    std::printf("list: the garment lines of the orders received from %s to %s\n", qPrintable(from),
                qPrintable(newest.toString(QStringLiteral("yyyy-MM-dd"))));
    QElapsedTimer t;
    t.start();

    Dataset qry(&dm.ADOcnn, QStringLiteral("QryDetail"));
    qry.setSql(QStringLiteral("select d.* from XYbillD as d inner join XYbillM as m on d.F_code = m.F_code "
                              "where m.F_beginDate >= '") +
               from + QStringLiteral("'"));
    DBGridEh grid;
    grid.setObjectName(QStringLiteral("DBGridEh1"));
    grid.resize(1000, 600);
    grid.setDataset(&qry);
    const QStringList fields{"F_code",  "F_YWname", "F_YWguahao",   "F_FWtype", "F_yanse",
                             "F_price", "F_amount", "F_totalprice", "F_memo1"};
    for (const QString &f : fields)
        grid.addColumn(f, f, 90);
    ApplyMoneyFormats(&grid, 3);
    grid.show();
    QApplication::processEvents();
    const int total = grid.column(QStringLiteral("F_totalprice"))->index();
    const int amount = grid.column(QStringLiteral("F_amount"))->index();

    for (int run = 0; run < 3; ++run) {
        t.restart();
        qry.open();
        QApplication::processEvents(); // the grid and its footer painted
        std::printf("open + show in grid: %lld ms (%d rows)\n", t.elapsed(), grid.gridModel()->rowCount());
    }

    for (int run = 0; run < 3; ++run) {
        t.restart();
        grid.clickTitle(total);
        const qint64 sorted = t.elapsed();
        const QString sum = grid.footerText(total) + QLatin1Char(' ') + grid.footerText(amount);
        const qint64 footer = t.elapsed() - sorted;
        QApplication::processEvents();
        std::printf("sort by F_totalprice %s: %lld ms, footer sums: %lld ms, with repaint: %lld ms (%s)\n",
                    grid.columnAt(total)->sortMarker() == SortMarker::Ascending ? "ASC " : "DESC", sorted, footer,
                    t.elapsed(), qPrintable(sum));
    }
    return 0;
}
