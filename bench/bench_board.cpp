// Times the counter board on a large shop: showing a member with 200 orders on the
// receiving tab, and each keystroke of the pick-up search, as the clerk sees them (queries,
// grids and totals lines refreshed).
#include "BenchDb.h"
#include "BoardStore.h"
#include "DataDm.h"
#include "Dataset.h"
#include "PubUnit.h"
#include "Schema.h"
#include "ufrmMain.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTabWidget>
#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char *argv[])
{
    BenchOffscreen();
    QApplication app(argc, argv);
    TempDb bench;
    TdmData &dm = bench.dm();

    // 20 000 members; 500 000 orders over two and a half years, 2 000 of them still open;
    // the member HY000001 has every 2 500th order (200), the others about 25 each; two
    // lines per order.
    QElapsedTimer t;
    t.start();
    dm.ADOcnn.execScript(QStringLiteral(
        "BEGIN;"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 19999) "
        "INSERT INTO t_client(F_code,F_name,F_type,F_phone,F_beginDate,F_flag,F_HYjibie,F_HYzhekou,F_HYjifen,"
        "F_XFprice,F_XFnum,F_YEprice) "
        "SELECT printf('HY%06d', i), '会员' || i, '普通会员', printf('139%08d', (i * 7919) % 100000000), "
        "'2022-01-01', 0, '无卡用户等级', 9.5, i % 300, i * 3.5, i % 40, 100 FROM n;"
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 499999) "
        "INSERT INTO XYbillM(F_code,F_beginDate,F_endDate,F_KHcode,F_KHname,F_KHphone,F_YSprice,F_YWnum,F_Jifen,"
        "F_SSprice,F_YHprice,F_flag,F_empName,F_operName,F_IFcx,F_IFpf,F_IFzf,F_IFqz,F_XJ,F_K,F_useFlag) "
        "SELECT 'XY' || strftime('%Y%m%d', date('2022-01-01', '+' || (i / 600) || ' days')) || "
        "printf('%03d', i % 600 + 1), "
        "date('2022-01-01', '+' || (i / 600) || ' days') || ' 10:00:00', "
        "date('2022-01-01', '+' || (i / 600 + 3) || ' days'), "
        "printf('HY%06d', m), '会员' || m, printf('139%08d', (m * 7919) % 100000000), 48, 2, 4, "
        "CASE WHEN i % 500 = 1 THEN 0 ELSE 48 END, 0, 1, '张三', 'admin', '无重洗', '无赔付', "
        "CASE WHEN i % 500 = 1 THEN '未付款' ELSE '已付款' END, CASE WHEN i % 250 = 1 THEN 0 ELSE 1 END, "
        "CASE WHEN i % 500 = 1 THEN 0 ELSE 48 END, 0, 0 "
        "FROM (SELECT i, CASE WHEN i % 2500 = 0 THEN 1 ELSE 2 + (i * 13) % 19998 END AS m FROM n);"
        "INSERT INTO XYbillD(F_code,F_YWcode,F_YWname,F_YWguahao,F_FWtype,F_price,F_rate,F_amount,F_totalprice,"
        "F_IFpf,F_IFcx,F_IFqz) "
        "SELECT m.F_code, printf('%06d', k), CASE k WHEN 1 THEN '西装' ELSE '衬衫' END, m.F_ID * 2 + k, '干洗', "
        "30, 0.8, 1, 24, '无赔付', '无重洗', m.F_IFqz FROM XYbillM m, (SELECT 1 AS k UNION ALL SELECT 2);"
        "COMMIT;"));
    std::printf("fixture: 20 000 members, %d orders (%d open), %d lines in %lld ms\n",
                dm.QueryInt(QStringLiteral("select count(*) from XYbillM")),
                dm.QueryInt(QStringLiteral("select count(*) from XYbillM where F_IFqz = false")),
                dm.QueryInt(QStringLiteral("select count(*) from XYbillD")), t.elapsed());

    TfrmMain frm;
    frm.ApplyPermissions();
    frm.show();
    QApplication::processEvents();

    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::vector<double> times;
    for (int run = 0; run < 5; ++run) {
        frm.ShowMember(QStringLiteral("HY000002")); // another member in between, so nothing is reused
        QApplication::processEvents();
        t.restart();
        frm.ShowMember(QStringLiteral("HY000001"));
        QApplication::processEvents();
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("ShowMember of a member with %d orders: median %.1f ms, worst %.1f ms (5 runs)\n",
                frm.Board()->QryMain1->recordCount(), median(times), *std::max_element(times.begin(), times.end()));

    frm.RPClist->setCurrentWidget(frm.ti302);
    QApplication::processEvents();
    // Typing a member code, then a telephone number, one key at a time.
    times.clear();
    for (const QString &typed : {QStringLiteral("HY0000"), QStringLiteral("13900")}) {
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
    std::printf("pick-up search, one keystroke: median %.1f ms, worst %.1f ms (%zu keys)\n", median(times),
                *std::max_element(times.begin(), times.end()), times.size());
    return 0;
}
