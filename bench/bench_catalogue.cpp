// Times the price list filtered on every keystroke: a 2 000-item list, the window shown, a
// filter text typed and erased character by character (each keystroke requeries and redraws
// the grid), then a type prefix. Target: under 50 ms a keystroke.
#include "BenchDb.h"
#include "DBGridEh.h"
#include "DataDm.h"
#include "Dataset.h"
#include "ufrmYiWuJGset.h"
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
struct Timing {
    std::vector<double> ms;
    void add(double v) { ms.push_back(v); }
    void print(const char *what) const
    {
        double sum = 0, worst = 0;
        for (double v : ms) {
            sum += v;
            worst = std::max(worst, v);
        }
        std::printf("%-44s %3zu keystrokes  mean %6.2f ms  worst %6.2f ms  target 50 ms  %s\n", what, ms.size(),
                    sum / double(ms.size()), worst, worst < 50 ? "ok" : "OVER");
    }
};
} // namespace

int main(int argc, char *argv[])
{
    BenchOffscreen();
    QApplication app(argc, argv);
    TempDb bench;
    TdmData &dm = bench.dm();

    const int items = 2000;
    QElapsedTimer t;
    t.start();
    dm.ADOcnn.execScript(
        QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO t_FWprice(F_type,F_code,F_name,F_unit,F_price,F_rate,F_memo1,F_flag) "
            "SELECT CASE i % 4 WHEN 0 THEN '干洗' WHEN 1 THEN '水洗' WHEN 2 THEN '熨烫' ELSE '皮衣护理' END, "
            "printf('%06d', i), "
            "CASE i % 8 WHEN 0 THEN '西装' WHEN 1 THEN '衬衫' WHEN 2 THEN '羽绒服' WHEN 3 THEN '大衣' "
            "WHEN 4 THEN '连衣裙' WHEN 5 THEN '皮夹克' WHEN 6 THEN '毛衣' ELSE '窗帘' END || '-' || (i / 8), "
            "CASE i % 3 WHEN 0 THEN '件' WHEN 1 THEN '套' ELSE '条' END, 10 + (i % 90), "
            "CASE WHEN i % 5 = 0 THEN 0.8 ELSE 1 END, CASE WHEN i % 7 = 0 THEN '加急 可上门取送' ELSE '' END, 0 "
            "FROM n")
            .arg(items));
    std::printf("fixture: %d price items in %lld ms\n", items, t.elapsed());

    TfrmYiWuJGset frm;
    frm.resize(1024, 700);
    frm.show();
    QApplication::processEvents();
    std::printf("list shown: %d rows\n", frm.QryPrice->recordCount());

    auto keystroke = [&](const std::function<void()> &press, Timing &timing) {
        QElapsedTimer k;
        k.start();
        press();
        QApplication::processEvents(); // the grid is drawn again
        timing.add(double(k.nsecsElapsed()) / 1e6);
    };

    for (int run = 0; run < 3; ++run) {
        Timing typing, erasing, typeBox;
        // Typed: a garment name, then its serial; each keystroke narrows the list.
        for (const QString &ch : {QStringLiteral("羽"), QStringLiteral("绒"), QStringLiteral("服"), QStringLiteral("-"),
                                  QStringLiteral("1")})
            keystroke([&] { frm.edtQryCode->insert(ch); }, typing);
        // Erased: each backspace widens it, the last one back to all 2 000 rows.
        while (!frm.edtQryCode->text().isEmpty())
            keystroke([&] { frm.edtQryCode->backspace(); }, erasing);
        // The type box: "干" as a prefix (a quarter of the list), then cleared.
        keystroke([&] { frm.cbbFWtype->setEditText(QStringLiteral("干")); }, typeBox);
        const int typed = frm.QryPrice->recordCount();
        keystroke([&] { frm.cbbFWtype->setEditText(QString()); }, typeBox);
        std::printf("run %d (type prefix \"干\": %d rows; cleared: %d rows)\n", run + 1, typed,
                    frm.QryPrice->recordCount());
        typing.print("  typing \"羽绒服-1\" into the filter box");
        erasing.print("  erasing it again");
        typeBox.print("  type prefix set and cleared");
    }
    return 0;
}
