// Times the operation log viewer's month query on a large log: the statement of "查询" run
// into the grid, as the clerk sees it after pressing the button.
#include "BenchDb.h"
#include "Clock.h"
#include "DBGridEh.h"
#include "DataDm.h"
#include "PubUnit.h"
#include "Schema.h"
#include "ufrmRZlistGL.h"
#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>

int main(int argc, char *argv[])
{
    BenchOffscreen();
    QApplication app(argc, argv);
    TempDb bench;
    TdmData &dm = bench.dm();

    // A year and a half of a busy counter: 400 000 log lines, about 22 000 a month.
    const int rows = 400000;
    QElapsedTimer t;
    t.start();
    dm.ADOcnn.execScript(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                       "INSERT INTO LogRec(F_EmpName,F_OperType,F_OperDate,F_OperTime) "
                       "SELECT CASE i % 4 WHEN 0 THEN 'admin' WHEN 1 THEN '张三' WHEN 2 THEN '李四' ELSE '王五' END, "
                       "CASE i % 5 WHEN 0 THEN '收取衣物管理！' WHEN 1 THEN '取衣结单管理！' WHEN 2 THEN '会员充值！' "
                       "WHEN 3 THEN '操作员登录成功！' ELSE '返回重洗管理！' END, "
                       "date('2023-07-01', '+' || (i * 548 / %1) || ' days'), "
                       "printf('%02d:%02d:%02d', 8 + (i % 12), i % 60, (i * 7) % 60) FROM n")
            .arg(rows - 1));
    std::printf("fixture: %d log lines in %lld ms\n", rows, t.elapsed());

    Clock::setFixed(QDateTime(QDate(2024, 12, 31), QTime(18, 0)));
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
