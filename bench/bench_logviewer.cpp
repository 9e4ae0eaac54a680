// Times the operation log viewer's month query on the demo shop's log: the statement of "查询"
// run into the grid for the last whole month of the log, as the clerk sees it after pressing
// the button on that month's last evening.
//
//   bench_logviewer [DATABASE]   a copy of DATABASE (made by "corvane-sql --demo FOLDER"), or
//                                without it a demo of two years made on the spot
#include "BenchDb.h"
#include "Clock.h"
#include "DBGridEh.h"
#include "DataDm.h"
#include "PubUnit.h"
#include "ufrmRZlistGL.h"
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
    const QDate newest = QDate::fromString(dm.ScalarText(QStringLiteral("select max(F_OperDate) from LogRec")).left(10),
                                           QStringLiteral("yyyy-MM-dd"));
    const QDate monthEnd = QDate(newest.year(), newest.month(), 1).addDays(-1);
    std::printf("%d log lines, the month up to %s\n", dm.ScalarInt(QStringLiteral("select count(*) from LogRec")),
                qPrintable(monthEnd.toString(QStringLiteral("yyyy-MM-dd"))));
    Clock::setFixed(QDateTime(monthEnd, QTime(23, 59, 59)));
    QElapsedTimer t;
    t.start();
    TfrmRZlistGL frm;
    frm.show();
    QApplication::processEvents();
    for (int run = 0; run < 3; ++run) {
        t.restart();
        frm.tbQuery->click();
        QApplication::processEvents();
        std::printf("month query into the grid: %lld ms (%d rows)\n", t.elapsed(), frm.QryTable->recordCount());
    }
    return 0;
}
