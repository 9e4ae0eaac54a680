// Times the backup of a large shop while another connection keeps writing, and checks that
// the copy passes the integrity check.
//   bench_backup [SHOP.db]   a demo database (corvane-sql --demo FOLDER --years 10); it is
//                            copied first and left as it is. Without one, a generated shop.
#include "BackupStore.h"
#include "BenchDb.h"
#include "DataDm.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <cstdio>
#include <thread>

int main(int argc, char *argv[])
{
    BenchOffscreen();
    QCoreApplication app(argc, argv);
    TempDb bench;
    TdmData &dm = bench.dm();
    QElapsedTimer t;
    t.start();
    // With a shop on the command line, the fixture's own database file is replaced by a copy of
    // it, so the given file is never opened here. The fixture's "-wal" and "-shm" files go first
    // so that none of them is left lying beside the copy.
    if (argc > 1) {
        const QString shop = QString::fromLocal8Bit(argv[1]);
        const QString file = bench.dbFile();
        dm.ADOcnn.close();
        for (const char *s : {"", "-wal", "-shm"})
            QFile::remove(file + QLatin1String(s));
        if (!QFile::copy(shop, file) || !dm.ConnectTo(file)) {
            std::fprintf(stderr, "cannot use %s\n", argv[1]);
            return 1;
        }
    } else {
        // Without a shop, 300 000 orders are made (i from 0 to 299 999), 150 to a day from
        // 2016-12-12. The last one, 299 999 / 150 = 1 999, falls 1 999 days on. Each order gets
        // one garment line, copied from the orders in the same transaction.
        dm.ADOcnn.execScript(QStringLiteral(
            "BEGIN;"
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 299999) "
            "INSERT INTO XYbillM(F_code,F_beginDate,F_KHcode,F_KHname,F_YSprice,F_YWnum,F_IFzf,F_IFqz,F_IFcx,F_IFpf) "
            "SELECT printf('XY%09d', i), date('2016-12-12', '+' || (i / 150) || ' days'), '000000', '散客', 48, 2, "
            "'已付款', 1, '无重洗', '无赔付' FROM n;"
            "INSERT INTO XYbillD(F_code,F_YWcode,F_YWname,F_price,F_rate,F_amount,F_totalprice,F_IFpf,F_IFcx,F_IFqz) "
            "SELECT F_code, '000001', '衬衫', 30, 0.8, 1, 24, '无赔付', '无重洗', 1 FROM XYbillM;"
            "COMMIT;"));
    }
    // The size is the main file's bytes over 1 048 576, printed as MB.
    std::printf("shop: %d orders, %d lines, %d log rows, %.0f MB, ready in %lld ms\n",
                dm.QueryInt(QStringLiteral("select count(*) from XYbillM")),
                dm.QueryInt(QStringLiteral("select count(*) from XYbillD")),
                dm.QueryInt(QStringLiteral("select count(*) from LogRec")),
                QFileInfo(bench.dbFile()).size() / 1048576.0, t.elapsed());

    // Another counter goes on saving while the backup runs.
    std::atomic<bool> stop{false};
    std::atomic<int> written{0};
    // The writer opens its own Connection on the same file, so its inserts compete with the
    // backup. If that open fails, it returns without writing.
    std::thread writer([&] {
        Connection c;
        if (!c.open(bench.dbFile()))
            return;
        while (!stop) {
            c.exec(QStringLiteral("insert into LogRec(F_EmpName,F_OperType,F_OperDate,F_OperTime) "
                                  "values('clerk','收取衣物','2026-12-12','10:00:00')"));
            ++written;
        }
    });
    // The backup starts only after ten inserts, so writing is surely under way while it copies.
    while (written < 10)
        std::this_thread::yield();
    // The count at the start is kept so that the printed figure covers only the rows written from
    // the backup's start until the join.
    const int before = written;
    t.restart();
    QString error;
    const QString target = bench.dir() + QStringLiteral("dp20261212.back");
    const bool ok = BackupStore::CopyDatabase(dm.ADOcnn.handle(), target, &error);
    const qint64 ms = t.elapsed();
    // The writer is stopped only after the elapsed time is taken, so it keeps writing through the
    // whole copy. The join comes before `written` is read for the final count.
    stop = true;
    writer.join();
    std::printf("backup with integrity check of the copy: %lld ms, %s%s; %d rows written by the other "
                "connection meanwhile\n",
                ms, ok ? "copy whole" : "FAILED ", qPrintable(error), written - before);
    t.restart();
    // The exit code is 0 only when both the backup and this second check of the copy succeed.
    const bool own = BackupStore::IsOwnDatabase(target, &error);
    std::printf("checking the copy again: %lld ms, %s\n", t.elapsed(), own ? "ok" : qPrintable(error));
    return ok && own ? 0 : 1;
}
