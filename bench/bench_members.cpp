// Times the member screens on a large shop: opening the member list, a keystroke of its
// search, and a card replacement moving a member with many orders, as the clerk sees them
// (queries, grids, footers and the recharge list refreshed).
// bench_members [DATABASE]: a copy of the given database (for example one made by
// "corvane-sql --demo"), or without an argument a fixture of 20 000 members, one of them with
// 1 000 orders.
#include "BenchDb.h"
#include "DataDm.h"
#include "Dataset.h"
#include "DateTimePicker.h"
#include "PubUnit.h"
#include "ufrmHYbkEdit.h"
#include "ufrmHYcltGL.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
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

void buildFixture(TdmData &dm)
{
    // 20 000 members registered over ten years; HY000001 has 1 000 orders of two lines and
    // 50 recharges, 100 000 other orders spread over the others.
    dm.ADOcnn.execScript(QStringLiteral(
        "BEGIN;"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
        "INSERT INTO t_client(F_code,F_name,F_type,F_phone,F_CSdate,F_sex,F_beginDate,F_flag,F_HYjibie,F_HYzhekou,"
        "F_HYjifen,F_XFprice,F_XFnum,F_YEprice,F_memo1,F_OperName) "
        "SELECT printf('HY%06d', i), '会员' || i, CASE i % 3 WHEN 0 THEN '普通会员' WHEN 1 THEN '金卡会员' ELSE "
        "'VIP会员' END, printf('139%08d', (i * 7919) % 100000000), '1900-08-14', '女', "
        "date('2016-12-01', '+' || (i * 3653 / 20000) || ' days'), i % 50 = 0, '金卡', 9.5, i % 300, i * 3.5, "
        "i % 40, 100, '', 'admin' FROM n;"
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 100999) "
        "INSERT INTO XYbillM(F_code,F_beginDate,F_endDate,F_KHcode,F_KHname,F_KHphone,F_YSprice,F_YWnum,F_Jifen,"
        "F_SSprice,F_YHprice,F_flag,F_empName,F_operName,F_IFcx,F_IFpf,F_IFzf,F_IFqz,F_XJ,F_K,F_useFlag) "
        "SELECT printf('XY%08d%03d', i / 500, i % 500 + 1), '2020-01-01 10:00:00', '2020-01-04', "
        "printf('HY%06d', m), '会员' || m, '', 48, 2, 4, 48, 0, 1, '张三', 'admin', '无重洗', '无赔付', '已付款', 1, "
        "48, 0, 0 FROM (SELECT i, CASE WHEN i < 1000 THEN 1 ELSE 2 + i % 19999 END AS m FROM n);"
        "INSERT INTO XYbillD(F_code,F_YWcode,F_YWname,F_price,F_rate,F_amount,F_totalprice,F_IFpf,F_IFcx,F_IFqz) "
        "SELECT m.F_code, printf('%06d', k), '衬衫', 30, 0.8, 1, 24, '无赔付', '无重洗', 1 "
        "FROM XYbillM m, (SELECT 1 AS k UNION ALL SELECT 2) WHERE m.F_KHcode = 'HY000001';"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50) "
        "INSERT INTO t_CZrec(F_code,F_name,F_mainID,F_date,F_SKprice,F_SJprice,F_operName) "
        "SELECT F_code, F_name, F_ID, '2021-01-01 09:00:00', 100, 100, 'admin' FROM t_client, n "
        "WHERE F_code = 'HY000001';"
        "COMMIT;"));
}
} // namespace

int main(int argc, char *argv[])
{
    BenchOffscreen();
    QApplication app(argc, argv);
    TempDb bench;
    TdmData *dm = &bench.dm();
    QElapsedTimer t;
    t.start();
    if (argc > 1) {
        // A copy, so the card replacement leaves the given database as it was.
        if (!OpenBenchShop(bench, QString::fromLocal8Bit(argv[1]), 0))
            return 2;
    } else {
        buildFixture(*dm);
    }
    // The member with the most orders (the walk-in member aside), topped up to 1 000 orders from
    // the walk-in member's when it has fewer.
    const QString busiest = dm->QueryString(QStringLiteral(
        "select top 1 F_KHcode from XYbillM where F_KHcode <> '000000' group by F_KHcode order by count(*) desc"));
    const QString ofBusiest = QStringLiteral(" where F_KHcode = '") + busiest + QStringLiteral("'");
    const int had = dm->QueryInt(QStringLiteral("select count(*) from XYbillM") + ofBusiest);
    if (had < 1000)
        dm->Exec(QStringLiteral("update XYbillM set F_KHcode = '%1' where F_ID in (select F_ID from XYbillM where "
                                "F_KHcode = '000000' order by F_ID desc limit %2)")
                     .arg(busiest)
                     .arg(1000 - had));
    const QString phone = dm->QueryString(QStringLiteral("select F_phone from t_client where F_code = '") + busiest +
                                          QStringLiteral("'"));
    std::printf(
        "%s: %d members, %d orders; %s has %d orders (%d before) and %d recharges (%lld ms)\n",
        argc > 1 ? argv[1] : "fixture", dm->QueryInt(QStringLiteral("select count(*) from t_client")),
        dm->QueryInt(QStringLiteral("select count(*) from XYbillM")), qPrintable(busiest),
        dm->QueryInt(QStringLiteral("select count(*) from XYbillM") + ofBusiest), had,
        dm->QueryInt(QStringLiteral("select count(*) from t_CZrec where F_code = '") + busiest + QStringLiteral("'")),
        t.elapsed());

    std::vector<double> open, all;
    int shown = 0, listed = 0;
    for (int run = 0; run < 5; ++run) {
        t.restart();
        TfrmHYcltGL f;
        f.show();
        QApplication::processEvents();
        open.push_back(t.nsecsElapsed() / 1e6);
        shown = f.QryMain->recordCount();
        // Every member registered up to today.
        t.restart();
        f.dtpFromDate->setChecked(false);
        QApplication::processEvents();
        all.push_back(t.nsecsElapsed() / 1e6);
        listed = f.QryMain->recordCount();
    }
    std::printf("open the member list (%d members of this month): median %.1f ms, worst %.1f ms (target < 100)\n",
                shown, median(open), worst(open));
    std::printf("list every member (%d shown): median %.1f ms, worst %.1f ms (target < 100)\n", listed, median(all),
                worst(all));
    // The statement alone, read into a query no window shows: what the data layer takes of it.
    {
        TfrmHYcltGL probe;
        probe.dtpFromDate->setChecked(false);
        const QString sql = probe.QueryText();
        std::vector<double> reads;
        Dataset q(&dm->ADOcnn, QString());
        for (int run = 0; run < 5; ++run) {
            t.restart();
            dm->Open(q, sql);
            reads.push_back(t.nsecsElapsed() / 1e6);
        }
        std::printf("  of which reading the %d rows: median %.1f ms\n", q.recordCount(), median(reads));
    }

    TfrmHYcltGL f;
    f.show();
    f.dtpFromDate->setChecked(false);
    f.cbFlag->setChecked(true);
    QApplication::processEvents();
    std::vector<double> keys;
    // The busiest member's telephone number typed digit by digit.
    f.ComboBox1->setCurrentIndex(2); // 电话
    for (int run = 0; run < 3; ++run) {
        f.Edit1->clear();
        QApplication::processEvents();
        for (const QChar ch : phone.left(6)) {
            t.restart();
            f.Edit1->insert(QString(ch));
            QApplication::processEvents();
            keys.push_back(t.nsecsElapsed() / 1e6);
            if (run == 0)
                std::printf("  search \"%s\": %d members in %.1f ms\n", qPrintable(f.Edit1->text()),
                            f.QryMain->recordCount(), keys.back());
        }
    }
    std::printf("filter keystroke over the whole list: median %.1f ms, worst %.1f ms (%zu keys, target < 100)\n",
                median(keys), worst(keys), keys.size());

    // Card replacement of the busiest member from the full list: the save and the list reopened
    // on the new number.
    f.Edit1->clear();
    QApplication::processEvents();
    std::vector<double> cards, saves;
    QString code = busiest;
    for (int run = 0; run < 3; ++run) {
        f.QryMain->locate(QStringLiteral("F_code"), code);
        const QString next = QStringLiteral("BK%1").arg(run + 1);
        TfrmHYbkEdit dlg(&f, f.QryMain);
        dlg.afterSave = [&](const QString &newCode) {
            saves.push_back(t.nsecsElapsed() / 1e6); // the statements, before the list reopens
            f.RunQuery();
            f.QryMain->locate(QStringLiteral("F_code"), newCode);
        };
        dlg.edtCode->setText(code);
        dlg.edtNewCode->setText(next);
        t.restart();
        dlg.Button1->click();
        QApplication::processEvents();
        cards.push_back(t.nsecsElapsed() / 1e6);
        if (f.QryMain->asString(QStringLiteral("F_code")) != next) {
            std::fprintf(stderr, "card replacement did not reach %s\n", qPrintable(next));
            return 1;
        }
        code = next;
    }
    std::printf(
        "card replacement moving %d orders (list of %d reopened): median %.1f ms, worst %.1f ms (target < "
        "200); the save alone: median %.1f ms\n",
        dm->QueryInt(QStringLiteral("select count(*) from XYbillM where F_KHcode = '") + code + QStringLiteral("'")),
        f.QryMain->recordCount(), median(cards), worst(cards), median(saves));
    return 0;
}
