// Times the counter board on the demo shop: showing the busiest member and the walk-in member
// "000000" on the receiving tab, and each keystroke of the pick-up search, as the clerk sees
// them (queries, grids and totals lines refreshed).
//
//   bench_board [DATABASE]   a copy of DATABASE (made by "corvane-sql --demo FOLDER"), or
//                            without it a demo of three years made on the spot
#include "BenchDb.h"
#include "BoardStore.h"
#include "DataDm.h"
#include "Dataset.h"
#include "PubUnit.h"
#include "SqlQuote.h"
#include "ufrmMain.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTabWidget>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double worst(const std::vector<double> &v) { return *std::max_element(v.begin(), v.end()); }
} // namespace

int main(int argc, char *argv[])
{
    BenchOffscreen();
    QApplication app(argc, argv);
    TempDb bench;
    if (!OpenBenchShop(bench, argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString(), 3))
        return 1;
    TdmData &dm = bench.dm();

    const QString walkIn = BoardStore::WalkInCode();
    const QString busiest = dm.ScalarText(QStringLiteral(
        "select top 1 F_KHcode from XYbillM where F_KHcode <> '000000' group by F_KHcode order by count(*) desc"));
    // What a clerk types on the pick-up tab: the start of the member code and of the telephone
    // number of the newest open order of a member.
    const QString openCode = dm.ScalarText(QStringLiteral(
        "select top 1 F_KHcode from XYbillM where F_IFqz = false and F_KHcode <> '000000' and F_KHphone <> '' "
        "order by F_ID desc"));
    const QString openPhone = dm.ScalarText(QStringLiteral("select F_phone from t_client where F_code = '") +
                                            QuoteSql(openCode) + QStringLiteral("'"));
    std::printf(
        "%d orders (%d open), %d of \"%s\", %d of %s\n", dm.ScalarInt(QStringLiteral("select count(*) from XYbillM")),
        dm.ScalarInt(QStringLiteral("select count(*) from XYbillM where F_IFqz = false")),
        dm.ScalarInt(QStringLiteral("select count(*) from XYbillM where F_KHcode = '000000'")), qPrintable(walkIn),
        dm.ScalarInt(QStringLiteral("select count(*) from XYbillM where F_KHcode = '") + QuoteSql(busiest) +
                     QStringLiteral("'")),
        qPrintable(busiest));

    TfrmMain frm;
    frm.ApplyPermissions();
    frm.show();
    QApplication::processEvents();

    // The two members in turn, so neither is shown from what the other left.
    QElapsedTimer t;
    std::vector<double> member, walk;
    int memberRows = 0, walkRows = 0;
    for (int run = 0; run < 5; ++run) {
        t.restart();
        frm.ShowMember(busiest);
        QApplication::processEvents();
        member.push_back(t.nsecsElapsed() / 1e6);
        memberRows = frm.Board()->QryMain1->recordCount();
        t.restart();
        frm.ShowMember(walkIn);
        QApplication::processEvents();
        walk.push_back(t.nsecsElapsed() / 1e6);
        walkRows = frm.Board()->QryMain1->recordCount();
    }
    std::printf("ShowMember of the busiest member (%d orders): median %.1f ms, worst %.1f ms (5 runs, target < 100)\n",
                memberRows, median(member), worst(member));
    std::printf("ShowMember of \"%s\" (%d orders): median %.1f ms, worst %.1f ms (5 runs, target < 100)\n",
                qPrintable(walkIn), walkRows, median(walk), worst(walk));

    frm.RPClist->setCurrentWidget(frm.ti302);
    QApplication::processEvents();
    // Typing a member code, then a telephone number, one key at a time.
    std::vector<double> times;
    for (const QString &typed : {openCode.left(6), openPhone.left(5)}) {
        frm.Edit2->clear();
        QApplication::processEvents();
        for (const QChar ch : typed) {
            t.restart();
            frm.Edit2->insert(QString(ch));
            QApplication::processEvents();
            const double ms = t.nsecsElapsed() / 1e6;
            times.push_back(ms);
            std::printf("  pick-up search \"%s\": %d open orders in %.1f ms\n", qPrintable(frm.Edit2->text()),
                        frm.Board()->QryMain2->recordCount(), ms);
        }
    }
    if (times.empty()) {
        std::fprintf(stderr, "no open order of a member to search for\n");
        return 1;
    }
    std::printf("pick-up search, one keystroke: median %.1f ms, worst %.1f ms (%zu keys, target < 100)\n",
                median(times), worst(times), times.size());
    return 0;
}
