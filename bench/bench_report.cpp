// Renders the received-garments list (a 22-column A4 table) over 2 000 garment lines to PDF
// and prints the time of each step. Usage: bench_report [ROWS] [RUNS]
#include "BenchDb.h"
#include "DataDm.h"
#include "Dataset.h"
#include "Schema.h"
#include "frxReport.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char *argv[])
{
    BenchOffscreen();
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::max(1, atoi(argv[1])) : 2000;
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 3;

    TempDb bench;
    TdmData &dm = bench.dm();
    {
        // Four garments per order, as a busy shop's month looks.
        TransactionGuard tx(dm.ADOcnn);
        static const char *names[] = {"衬衫", "羽绒服", "西裤", "真丝连衣裙", "皮夹克", "窗帘（大）"};
        for (int i = 0; i < rows; ++i) {
            const QString code = QStringLiteral("XY202401%1%2")
                                     .arg(1 + (i / 4) % 28, 2, 10, QLatin1Char('0'))
                                     .arg(i / 4 % 1000, 3, 10, QLatin1Char('0'));
            if (i % 4 == 0)
                dm.ADOcnn.exec(
                    QStringLiteral("insert into XYbillM(F_code,F_beginDate,F_endDate,F_KHcode,F_KHname,"
                                   "F_KHphone,F_useFlag,F_IFqz) values(:c,:b,:e,:k,:n,:p,0,0)"),
                    {{QStringLiteral("c"), code},
                     {QStringLiteral("b"), QStringLiteral("2024-01-%1 10:%2:00")
                                               .arg(1 + (i / 4) % 28, 2, 10, QLatin1Char('0'))
                                               .arg(i % 60, 2, 10, QLatin1Char('0'))},
                     {QStringLiteral("e"), QStringLiteral("2024-02-01")},
                     {QStringLiteral("k"), QStringLiteral("HY20240101%1").arg(i % 500, 3, 10, QLatin1Char('0'))},
                     {QStringLiteral("n"), QStringLiteral("顾客%1").arg(i % 500)},
                     {QStringLiteral("p"), QStringLiteral("138%1").arg(i, 8, 10, QLatin1Char('0'))}});
            dm.ADOcnn.exec(QStringLiteral("insert into XYbillD(F_code,F_YWcode,F_YWname,F_YWguahao,F_FWtype,F_pinPai,"
                                          "F_fujian,F_xiaci,F_yanse,F_price,F_rate,F_amount,F_totalprice,F_memo1,"
                                          "F_IFqz,F_IFpf,F_IFcx) values(:c,:y,:n,:g,'干洗','品牌','纽扣','污渍','白色',"
                                          ":p,0.8,2,:t,'',0,'无赔付','无重洗')"),
                           {{QStringLiteral("c"), code},
                            {QStringLiteral("y"), QStringLiteral("%1").arg(i % 200, 6, 10, QLatin1Char('0'))},
                            {QStringLiteral("n"), QString::fromUtf8(names[i % 6])},
                            {QStringLiteral("g"), QStringLiteral("A-%1").arg(i)},
                            {QStringLiteral("p"), 25.0 + i % 7},
                            {QStringLiteral("t"), (25.0 + i % 7) * 1.6}});
        }
        tx.commit();
    }

    const QString sql = QStringLiteral(
        "select m.F_code,m.F_beginDate,m.F_endDate,m.F_KHcode,m.F_KHname, m.F_KHphone,d.F_YWcode,d.F_YWname,"
        "d.F_YWguahao,d.F_FWtype,d.F_pinPai, d.F_fuJian,d.F_XiaCi,d.F_yanSE,d.F_price,d.F_rate,d.F_amount, "
        "d.F_totalPrice,d.F_memo1,d.F_IFqz,d.F_IFpf,d.F_IFcx from XYbillD as d Left join XYbillM as m on "
        "d.F_code = m.F_code where (m.F_UseFlag = false) Order By m.F_beginDate ");
    const QString templ = QStringLiteral(CORVANE_RESOURCES "/Qr/frSQYWdetailTJ.fr3");
    const QString pdf = bench.dir() + QStringLiteral("list.pdf");

    double best = 1e9;
    for (int run = 1; run <= runs; ++run) {
        QElapsedTimer t;
        t.start();
        Dataset list(&dm.ADOcnn, QStringLiteral("QryTable"));
        list.setSql(sql);
        list.open();
        const qint64 tQuery = t.elapsed();
        TfrxReport report;
        if (!report.LoadFromFile(templ)) {
            std::fprintf(stderr, "cannot load %s\n", qPrintable(templ));
            return 1;
        }
        report.SetText(QStringLiteral("MemoDate"), QStringLiteral("登记日期：自 1900-08-14 至 3000-08-14"));
        report.SetDataset(QStringLiteral("frxDM"), &list);
        const qint64 t0 = t.elapsed();
        report.PrepareReport();
        const qint64 tPrepare = t.elapsed() - t0;
        const qint64 t1 = t.elapsed();
        if (!report.Prepared().exportPdf(pdf)) {
            std::fprintf(stderr, "cannot write the PDF\n");
            return 1;
        }
        const qint64 tPdf = t.elapsed() - t1;
        const double total = t.elapsed() / 1000.0;
        best = std::min(best, total);
        std::printf("run %d: %d rows, %d pages, query %lld ms, layout %lld ms, pdf %lld ms, total %.3f s, %lld KB\n",
                    run, list.recordCount(), report.PageCount(), tQuery, tPrepare, tPdf, total,
                    QFileInfo(pdf).size() / 1024);
    }
    std::printf("best: %.3f s for %d rows to PDF (target under 2 s)\n", best, rows);
    return best < 2.0 ? 0 : 3;
}
