// Times the grid on a large garment-line list: the query opened into a shown grid, a title
// click on the amount column, and the footer sums the clerk sees under it.
#include "BenchDb.h"
#include "DBGridEh.h"
#include "DataDm.h"
#include "GridOps.h"
#include "PubUnit.h"
#include "Schema.h"
#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>

int main(int argc, char *argv[])
{
    BenchOffscreen();
    QApplication app(argc, argv);
    TempDb bench;
    TdmData &dm = bench.dm();

    // Years of a busy counter: 200 000 garment lines, a few per order.
    const int rows = 200000;
    QElapsedTimer t;
    t.start();
    dm.ADOcnn.execScript(
        QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO XYbillD(F_code,F_YWcode,F_YWname,F_YWguahao,F_FWtype,F_pinPai,F_yanse,F_price,F_rate,"
            "F_amount,F_totalprice,F_memo1,F_IFqz) "
            "SELECT printf('XY%08d', i / 3), printf('%03d', i % 40), "
            "CASE i % 5 WHEN 0 THEN '衬衫' WHEN 1 THEN '西裤' WHEN 2 THEN '大衣' WHEN 3 THEN '羽绒服' ELSE '领带' END, "
            "printf('%05d', i % 99999), CASE i % 2 WHEN 0 THEN '干洗' ELSE '水洗' END, '', "
            "CASE i % 3 WHEN 0 THEN '黑' WHEN 1 THEN '白' ELSE '蓝' END, "
            "(i * 7919) % 300 + 0.5, 1, 1 + i % 3, ((i * 7919) % 300 + 0.5) * (1 + i % 3), "
            "CASE WHEN i % 17 = 0 THEN '加急' ELSE '' END, i % 2 FROM n")
            .arg(rows - 1));
    std::printf("fixture: %d garment lines in %lld ms\n", rows, t.elapsed());

    Dataset qry(&dm.ADOcnn, QStringLiteral("QryDetail"));
    qry.setSql(QStringLiteral("select * from XYbillD"));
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
