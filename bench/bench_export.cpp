// Times the spreadsheet export of a large order list of the demo shop (its newest 200 000
// orders, 15 columns of text, codes with leading zeros, money, counts, date-times and a yes/no
// column) through the list screens' own call, progress dialog included, and prints the peak
// memory the export adds to the loaded list. Target: under 5 s and under 150 MB.
//
//   bench_export [DATABASE]   a copy of DATABASE (made by "corvane-sql --demo FOLDER"), or
//                             without it a demo of four years made on the spot
#include "BenchDb.h"
#include "DBGridEh.h"
#include "DataDm.h"
#include "GridExport.h"
#include "GridOps.h"
#include "PubUnit.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <ctime>
#include <malloc.h>

namespace {

// A figure of /proc/self/status in kB ("VmRSS", "VmHWM").
long statusKb(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray want = QByteArray(key) + ':';
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(want))
            return line.mid(want.size()).trimmed().split(' ').value(0).toLong();
    return -1;
}

// CPU time of the process in ms: on a shared machine it shows the export's own work.
qint64 cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Starts a new peak at the present resident size.
bool resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

} // namespace

int main(int argc, char *argv[])
{
    BenchOffscreen();
    QApplication app(argc, argv);
    TempDb bench;
    if (!OpenBenchShop(bench, argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString(), 4))
        return 1;
    TdmData &dm = bench.dm();
    // The newest 200 000 orders, as a list by date from the oldest of them (all of a smaller shop).
    const int rows = 200000;
    const QString from = dm.ScalarText(
        QStringLiteral("select F_beginDate from XYbillM order by F_beginDate desc limit 1 offset %1").arg(rows - 1));
    std::printf("list: the orders received since %s\n", from.isEmpty() ? "the first" : qPrintable(from));
    QElapsedTimer t;
    t.start();

    Dataset qry(&dm.ADOcnn, QStringLiteral("QryMain"));
    qry.setSql(QStringLiteral("select * from XYbillM where F_beginDate >= '") + from +
               QStringLiteral("' order by F_ID"));
    DBGridEh grid;
    grid.setObjectName(QStringLiteral("DBGridEh1"));
    grid.resize(1000, 600);
    grid.setDataset(&qry);
    const QStringList fields{"F_code",    "F_beginDate", "F_endDate", "F_KHcode", "F_KHname",
                             "F_KHphone", "F_KHjibie",   "F_YSprice", "F_YWnum",  "F_Jifen",
                             "F_SSprice", "F_YHprice",   "F_IFzf",    "F_IFqz",   "F_memo1"};
    for (const QString &f : fields)
        grid.addColumn(f, f, 90);
    AmountFormat = TdmData::NumberFormat(0, 3);
    ApplyMoneyFormats(&grid, 2);
    grid.setBoolTexts(QStringLiteral("F_IFqz"), QStringLiteral("已取走"), QStringLiteral("未取走"));
    qry.open();
    grid.show();
    QApplication::processEvents();
    std::printf("list: %d rows x %d columns, resident %ld MB\n", qry.recordCount(), grid.columnCount(),
                statusKb("VmRSS") / 1024);

    SetExportFolder(bench.dir() + QStringLiteral("export"));
    SetExportOpener([](const QString &) { return true; });
    SetMessageSink([](const QString &text, int) {
        std::printf("message: %s\n", qPrintable(text));
        return 0;
    });
    for (int run = 0; run < 3; ++run) {
        // Memory the previous run freed goes back first, so every run starts from the list alone.
        malloc_trim(0);
        const long before = statusKb("VmRSS");
        const bool peakReset = resetPeak();
        const qint64 cpu = cpuMs();
        t.restart();
        const bool ok = ExportGrid(&grid, QStringLiteral("收取衣物统计列表"), true);
        const qint64 ms = t.elapsed();
        const qint64 cpuUsed = cpuMs() - cpu;
        const long peak = statusKb("VmHWM");
        const QString file = LastExportFile();
        std::printf("export %d rows x %d columns: %s in %lld ms (target < 5000; CPU %lld ms), peak beyond the list %s "
                    "(target < 150 MB), file %.1f MB\n",
                    qry.recordCount(), int(fields.size()), ok ? "written" : "FAILED", ms, cpuUsed,
                    peakReset ? qPrintable(QStringLiteral("%1 MB").arg((peak - before) / 1024.0, 0, 'f', 1))
                              : "unknown (no clear_refs)",
                    QFileInfo(file).size() / 1048576.0);
        QFile::remove(file);
    }
    return 0;
}
