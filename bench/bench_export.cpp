// Times the spreadsheet export of a large order list (200 000 rows, 15 columns of text, codes
// with leading zeros, money, counts, date-times and a yes/no column) through the list screens'
// own call, progress dialog included, and prints the peak memory the export adds to the loaded
// list. Target: under 5 s and under 150 MB.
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
    TdmData &dm = bench.dm();

    const int rows = 200000;
    QElapsedTimer t;
    t.start();
    dm.ADOcnn.execScript(
        QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO XYbillM(F_code,F_beginDate,F_endDate,F_KHcode,F_KHname,F_KHphone,F_KHjibie,F_YSprice,"
            "F_YWnum,F_Jifen,F_SSprice,F_YHprice,F_IFzf,F_IFqz,F_memo1) "
            "SELECT printf('XY%08d', i), "
            "printf('20%02d-%02d-%02d %02d:%02d:%02d', 15 + i % 10, 1 + i % 12, 1 + i % 28, 8 + i % 12, i % 60, "
            "(i * 7) % 60), "
            "CASE WHEN i % 4 = 0 THEN '1900-08-14' ELSE printf('20%02d-%02d-%02d', 15 + i % 10, 1 + (i + 1) % 12, "
            "1 + i % 28) END, "
            "printf('%06d', i % 20000), "
            "CASE i % 5 WHEN 0 THEN '张三' WHEN 1 THEN '李四' WHEN 2 THEN '王五' WHEN 3 THEN '赵六' ELSE '散客' END, "
            "printf('1%010d', (i * 7919) % 1000000000), CASE i % 3 WHEN 0 THEN '金卡' WHEN 1 THEN '银卡' ELSE '' END, "
            "((i * 7919) % 3000) / 2.0, 1 + i % 7, (i * 13) % 5000, ((i * 7919) % 3000) / 2.0 * 0.9, "
            "((i * 7919) % 3000) / 2.0 * 0.1, CASE i % 2 WHEN 0 THEN '已付款' ELSE '未付款' END, i % 2, "
            "CASE WHEN i % 17 = 0 THEN '加急，衣领处有污渍' ELSE '' END FROM n")
            .arg(rows - 1));
    std::printf("fixture: %d orders in %lld ms\n", rows, t.elapsed());

    Dataset qry(&dm.ADOcnn, QStringLiteral("QryMain"));
    qry.setSql(QStringLiteral("select * from XYbillM order by F_ID"));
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
