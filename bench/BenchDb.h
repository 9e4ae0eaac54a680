#pragma once
// The shop every benchmark measures on is the demo shop: a copy of a database made by
// "corvane-sql --demo FOLDER" given on the command line, or without one a smaller demo made on
// the spot. Either sits in the tests' fixture folder, which stands in for the executable's
// folder, with "admin" logged in.
#include "DemoShop.h"
#include "TestSupport.h"
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>

inline void BenchOffscreen()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// Puts the demo shop in place of the fixture's fresh database: a copy of `database` (the given
// file is never written, whatever the benchmark does), or when it is empty a demo of `years`
// ending now. Prints which shop it is. False, with the reason printed, when the copy cannot be
// made or opened.
inline bool OpenBenchShop(TempDb &bench, const QString &database, double years)
{
    TdmData &dm = bench.dm();
    QElapsedTimer t;
    t.start();
    if (database.isEmpty()) {
        try {
            const DemoCounts c = MakeDemoShop(dm, years);
            std::printf("shop: a demo of %g years made in %lld ms (%lld members, %lld orders, %lld lines, %lld log "
                        "rows); give a database made by \"corvane-sql --demo\" for ten years\n",
                        years, t.elapsed(), c.members, c.orders, c.lines, c.logRows);
        } catch (const DbError &e) {
            std::fprintf(stderr, "cannot make the demo shop: %s\n", qPrintable(e.text()));
            return false;
        }
    } else if (Connection::IsServerUri(database)) {
        // A server database is used as it is: make a throw-away one with corvane-sql --copy.
        dm.ADOcnn.close();
        QString error;
        if (!dm.ConnectTo(database, &error)) {
            std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(database), qPrintable(error));
            return false;
        }
        std::printf("shop: the server database %s, used as it is (connected in %lld ms)\n", qPrintable(database),
                    t.elapsed());
    } else {
        dm.ADOcnn.close();
        for (const char *suffix : {"", "-wal", "-shm"})
            QFile::remove(bench.dbFile() + QLatin1String(suffix));
        // A write-ahead log beside the file may hold committed rows: it goes with the copy.
        bool copied = QFile::copy(database, bench.dbFile());
        if (copied && QFile::exists(database + QStringLiteral("-wal")))
            copied = QFile::copy(database + QStringLiteral("-wal"), bench.dbFile() + QStringLiteral("-wal"));
        if (!copied) {
            std::fprintf(stderr, "cannot copy %s\n", qPrintable(database));
            return false;
        }
        QString error;
        if (!dm.ConnectTo(bench.dbFile(), &error)) {
            std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(database), qPrintable(error));
            return false;
        }
        std::printf("shop: a copy of %s (copied and connected in %lld ms)\n", qPrintable(database), t.elapsed());
    }
    bench.logInAs(QStringLiteral("admin"));
    std::fflush(stdout);
    return true;
}
