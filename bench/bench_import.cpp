// Times the spreadsheet import through the wizard offscreen, step by step, and the memory the
// reading of a large sheet takes; then the sheets no spreadsheet program should cost much:
// one stray value in the last row, one in the last column.
//   bench_import [ROWS]   price items in the large sheet (100 000)
#include "BenchDb.h"
#include "Dataset.h"
#include "ImportStore.h"
#include "Modal.h"
#include "SupportLib.h"
#include "Workbook.h"
#include "ufrmExcelImport.h"
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <xlsxwriter.h>

namespace {
// Resident and peak resident memory of the process, in MB.
QPair<double, double> memory()
{
    QFile f(QStringLiteral("/proc/self/status"));
    double rss = 0, peak = 0;
    if (f.open(QIODevice::ReadOnly))
        for (const QByteArray &line : f.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                rss = line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
            else if (line.startsWith("VmHWM:"))
                peak = line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
        }
    return {rss, peak};
}

QString writePrices(const QString &file, int items, int strayRow = 0, int strayColumn = 0)
{
    lxw_workbook_options options{LXW_TRUE, nullptr, LXW_FALSE};
    lxw_workbook *wb = workbook_new_opt(file.toUtf8().constData(), &options);
    lxw_worksheet *ws = workbook_add_worksheet(wb, "价格");
    const char *head[] = {"类型", "编号", "名称", "单位", "单价", "最低折扣", "备注"};
    for (int c = 0; c < 7; ++c)
        worksheet_write_string(ws, 0, lxw_col_t(c), head[c], nullptr);
    for (int r = 1; r <= items; ++r) {
        worksheet_write_string(ws, lxw_row_t(r), 0, r % 2 ? "干洗" : "水洗", nullptr);
        worksheet_write_string(ws, lxw_row_t(r), 1, QByteArray::number(1000000 + r).constData(), nullptr);
        worksheet_write_string(ws, lxw_row_t(r), 2, QStringLiteral("西服%1").arg(r).toUtf8().constData(), nullptr);
        worksheet_write_string(ws, lxw_row_t(r), 3, "件", nullptr);
        worksheet_write_number(ws, lxw_row_t(r), 4, 20 + r % 30, nullptr);
        worksheet_write_number(ws, lxw_row_t(r), 5, 0.8, nullptr);
        worksheet_write_string(ws, lxw_row_t(r), 6, "批量导入", nullptr);
    }
    if (strayRow > 0)
        worksheet_write_string(ws, lxw_row_t(strayRow), lxw_col_t(strayColumn), "远", nullptr);
    workbook_close(wb);
    return file;
}
} // namespace

int main(int argc, char *argv[])
{
    BenchOffscreen();
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 100000;
    TempDb bench;
    QElapsedTimer t;
    t.start();
    const QString book = writePrices(bench.dir() + QStringLiteral("prices.xlsx"), rows);
    std::printf("sheet: %d price items, %.1f MB as .xlsx, written in %lld ms\n", rows,
                QFileInfo(book).size() / 1048576.0, t.elapsed());

    // The reading alone, first, so the peak is its own.
    auto [before, peakBefore] = memory();
    t.restart();
    {
        const auto wb = Workbook::Load(book);
        const auto [rss, peak] = memory();
        std::printf("reading: %lld ms, %d rows kept; memory %.0f MB before, %.0f MB after, peak %.0f MB "
                    "(+%.0f MB)\n",
                    t.elapsed(), wb ? int(wb->sheet(0).rows.size()) : -1, before, rss, peak, peak - before);
    }
    Q_UNUSED(peakBefore);

    // The wizard, step by step, as a clerk goes through it.
    TfrmExcelImport frm(QStringLiteral("t_FWprice"));
    frm.show();
    QStringList messages;
    SetMessageSink([&](const QString &text, int) {
        messages << text;
        return 1;
    });
    frm.edtXlsFileName->setText(book);
    for (const char *step : {"1 read the workbook", "2 mapping", "3 build the preview", "4 check and write"}) {
        t.restart();
        frm.btnNext->click();
        std::printf("step %s: %lld ms\n", step, t.elapsed());
    }
    const auto [rss, peak] = memory();
    std::printf("imported: %d items in the table; %s; memory %.0f MB, peak %.0f MB\n",
                bench.dm().QueryInt(QStringLiteral("select count(*) from t_FWprice")),
                qPrintable(messages.join(QStringLiteral(" / "))), rss, peak);

    // Stray values far away: read, not a million blank rows.
    for (const auto &[what, row, column] :
         {std::tuple{"a value in row 1 048 576", 1048575, 2}, std::tuple{"a value in column XFD", 2, 16383}}) {
        const QString file = writePrices(bench.dir() + QStringLiteral("stray.xlsx"), 10, row, column);
        t.restart();
        QString error;
        const auto wb = Workbook::Load(file, &error);
        std::printf("%s: %lld ms, %d rows kept %s\n", what, t.elapsed(), wb ? int(wb->sheet(0).rows.size()) : -1,
                    qPrintable(error));
    }
    return 0;
}
