// The counter and the lists on a shop that has used the program for ten years. Each line
// prints a measured figure beside its target; screens added later add their lines here.
//
//   bench_tenyears DATABASE   a copy of the database is used, so the file is left as it was
//                             (make one with: corvane-sql --demo FOLDER)
#include "BenchDb.h"
#include "BoardStore.h"
#include "Clock.h"
#include "DBGridEh.h"
#include "DataDm.h"
#include "Dataset.h"
#include "DateText.h"
#include "DateTimePicker.h"
#include "DocumentCodes.h"
#include "HandoverStore.h"
#include "PubUnit.h"
#include "ufrmEmpJBgl.h"
#include "ufrmHYSRawoke.h"
#include "ufrmMain.h"
#include "ufrmSRinfoTJ.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// A figure of /proc/self/status in MB.
double residentMb(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

double ms(const std::function<void()> &fn)
{
    QElapsedTimer t;
    t.start();
    fn();
    QApplication::processEvents();
    return t.nsecsElapsed() / 1e6;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void line(const char *what, double value, double target, const char *unit = "ms", const QString &extra = QString())
{
    std::printf("%-58s %9.1f %s  (target < %.0f %s)%s%s\n", what, value, unit, target, unit,
                value < target ? "" : "  OVER", extra.isEmpty() ? "" : qPrintable(QStringLiteral("  ") + extra));
    std::fflush(stdout);
}

// The median of three opens of a list statement, as the list screens open it.
void listStatement(TdmData &dm, const char *what, const QString &sql, double target)
{
    std::vector<double> times;
    int rows = 0;
    for (int run = 0; run < 3; ++run) {
        Dataset q(&dm.ADOcnn, QStringLiteral("q"));
        times.push_back(ms([&] {
            dm.Open(q, sql);
            rows = q.recordCount();
        }));
    }
    line(what, median(times), target, "ms", QStringLiteral("%1 rows").arg(rows));
}

QString d(const QDate &day) { return day.toString(QStringLiteral("yyyy-MM-dd")); }

} // namespace

int main(int argc, char *argv[])
{
    BenchOffscreen();
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_tenyears DATABASE   (make one with: corvane-sql --demo FOLDER)\n");
        return 2;
    }
    TempDb bench;
    TdmData &dm = bench.dm();
    QElapsedTimer t;
    t.start();
    dm.ADOcnn.close();
    QFile::remove(bench.dbFile());
    if (!QFile::copy(QString::fromLocal8Bit(argv[1]), bench.dbFile())) {
        std::fprintf(stderr, "cannot copy %s\n", argv[1]);
        return 1;
    }
    QString error;
    if (!dm.ConnectTo(bench.dbFile(), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    bench.logInAs(QStringLiteral("admin"));
    std::printf("database copied and connected in %lld ms\n", t.elapsed());
    const QDate today = Clock::today();
    const QString yearFrom = QStringLiteral("%1-01-01").arg(today.year()),
                  yearTo = QStringLiteral("%1-12-31").arg(today.year());
    const double rssBefore = residentMb("VmRSS:");

    // The counter.
    std::printf("\n-- counter --\n");
    std::unique_ptr<TfrmMain> frm;
    const double login = ms([&] {
        frm = std::make_unique<TfrmMain>();
        frm->ApplyPermissions();
        frm->show();
    });
    line("login to main window shown with \"000000\"", login, 300, "ms",
         QStringLiteral("%1 orders listed").arg(frm->Board()->QryMain1->recordCount()));
    line("memory after login (resident, mapped database pages included)", residentMb("VmRSS:"), 100, "MB",
         QStringLiteral("%1 MB before the window; own memory %2 MB")
             .arg(rssBefore, 0, 'f', 1)
             .arg(residentMb("RssAnon:"), 0, 'f', 1));

    // Counting the whole shop reads every table: only after the memory figure.
    std::printf("database: %d orders (%d of \"000000\"), %d lines, %d members, %d recharges, %d log rows\n",
                dm.ScalarInt(QStringLiteral("select count(*) from XYbillM")),
                dm.ScalarInt(QStringLiteral("select count(*) from XYbillM where F_KHcode = '000000'")),
                dm.ScalarInt(QStringLiteral("select count(*) from XYbillD")),
                dm.ScalarInt(QStringLiteral("select count(*) from t_client")),
                dm.ScalarInt(QStringLiteral("select count(*) from t_CZrec")),
                dm.ScalarInt(QStringLiteral("select count(*) from LogRec")));
    const QString busiest =
        dm.ScalarText(QStringLiteral("select top 1 F_KHcode from XYbillM where F_KHcode <> '000000' group by F_KHcode "
                                     "order by count(*) desc"));
    std::vector<double> member, walkIn;
    for (int run = 0; run < 5; ++run) {
        member.push_back(ms([&] { frm->ShowMember(busiest); }));
        walkIn.push_back(ms([&] { frm->ShowMember(BoardStore::WalkInCode()); }));
    }
    line("show a member (the busiest)", median(member), 100, "ms",
         QStringLiteral("%1, %2 orders")
             .arg(busiest)
             .arg(dm.ScalarInt(QStringLiteral("select count(*) from XYbillM where F_KHcode = '") + busiest +
                               QStringLiteral("'"))));
    line("show \"000000\"", median(walkIn), 100, "ms",
         QStringLiteral("%1 orders").arg(frm->Board()->QryMain1->recordCount()));

    QHeaderView *header = frm->DBGridEh1->horizontalHeader();
    int dateColumn = 0;
    for (int i = 0; i < header->count(); ++i)
        if (frm->DBGridEh1->model()->headerData(i, Qt::Horizontal).toString() == QStringLiteral("登记日期"))
            dateColumn = i;
    std::vector<double> sorts;
    for (int run = 0; run < 4; ++run)
        sorts.push_back(ms([&] { Q_EMIT header->sectionClicked(dateColumn); }));
    line("sort \"000000\" by a title click (登记日期)", median(sorts), 300);
    frm->ShowMember(BoardStore::WalkInCode());

    // A walk-in order as the receiving window stores it: number drawn inside the save.
    std::vector<double> saves, refreshes;
    for (int run = 0; run < 3; ++run) {
        saves.push_back(ms([&] {
            TransactionGuard tx(dm.ADOcnn);
            const QString no = ClaimDocumentCode(dm, DocumentSeries::Order);
            dm.Exec(QStringLiteral("insert into XYbillM(F_code,F_beginDate,F_endDate,F_KHcode,F_KHname,F_YSprice,"
                                   "F_YWnum,F_SSprice,F_XJ,F_IFzf,F_IFcx,F_IFpf,F_operName) values(:c,:b,:e,'000000',"
                                   "'散客',30,1,30,30,'已付款','无重洗','无赔付','admin')"),
                    {{QStringLiteral("c"), no},
                     {QStringLiteral("b"), Clock::now()},
                     {QStringLiteral("e"), today.addDays(3)}});
            dm.Exec(QStringLiteral("insert into XYbillD(F_code,F_YWcode,F_YWname,F_price,F_rate,F_amount,F_totalprice,"
                                   "F_IFpf,F_IFcx) values(:c,'000001','西装',30,1,1,30,'无赔付','无重洗')"),
                    {{QStringLiteral("c"), no}});
            tx.commit();
        }));
        refreshes.push_back(ms([&] { frm->RefreshAfterSave(); }));
    }
    line("save a walk-in order (statements)", median(saves), 100);
    line("refresh after a walk-in save", median(refreshes), 100);

    frm->RPClist->setCurrentWidget(frm->ti302);
    QApplication::processEvents();
    std::vector<double> keys;
    for (const QString &typed : {QStringLiteral("HY00"), QStringLiteral("1390")}) {
        frm->Edit2->clear();
        QApplication::processEvents();
        for (const QChar ch : typed)
            keys.push_back(ms([&] { frm->Edit2->insert(QString(ch)); }));
    }
    line("pick-up search, one keystroke (median)", median(keys), 100, "ms",
         QStringLiteral("worst %1 ms").arg(*std::max_element(keys.begin(), keys.end()), 0, 'f', 1));
    frm.reset();

    // The statistics lists with their default periods (this year, today), the overdue
    // reminder and the handover's sums.
    std::printf("\n-- lists --\n");
    const QString year = QStringLiteral("(m.F_beginDate >= #%1# And m.F_beginDate <= #%2#)").arg(yearFrom, yearTo);
    const QString open = QStringLiteral("(m.F_endDate >= #1900-08-14# And m.F_endDate <= #3000-08-14#)");
    listStatement(dm, "garment lines received, this year",
                  QStringLiteral("select m.F_code,m.F_beginDate,m.F_endDate,m.F_KHcode,m.F_KHname, m.F_KHphone,"
                                 "d.F_YWcode,d.F_YWname,d.F_YWguahao,d.F_FWtype,d.F_pinPai, d.F_fuJian,d.F_XiaCi,"
                                 "d.F_yanSE,d.F_price,d.F_rate,d.F_amount, d.F_totalPrice,d.F_memo1,d.F_IFqz,d.F_IFpf,"
                                 "d.F_IFcx from XYbillD as d Left join XYbillM as m on d.F_code = m.F_code where "
                                 "(m.F_UseFlag = false)and") +
                      year + QStringLiteral("and ") + open + QStringLiteral(" Order By m.F_beginDate "),
                  1000);
    listStatement(dm, "order summary with garments in the shop, this year",
                  QStringLiteral("select * from XYbillM as m where (m.F_IFqz = false)and(m.F_UseFlag = false) and") +
                      year + QStringLiteral("and ") + open +
                      QStringLiteral(" and exists (select 1 from XYbillD as d where d.F_code = m.F_code and "
                                     "d.F_IFqz = false) Order By m.F_beginDate "),
                  300);
    listStatement(dm, "order summary, garment name filter (exists), this year",
                  QStringLiteral("select * from XYbillM as m where (m.F_UseFlag = false) and") + year +
                      QStringLiteral("and ") + open +
                      QStringLiteral(" and exists (select 1 from XYbillD as d where d.F_code = m.F_code and "
                                     "d.F_YWname like '%西装%') Order By m.F_beginDate "),
                  300);
    listStatement(dm, "member recharges, this year",
                  QStringLiteral("select d.F_code,d.F_name,d.F_date,d.F_SKprice,d.F_SJprice,d.F_memo1, d.F_operName,"
                                 "m.F_type,m.F_phone,m.F_flag from t_CZrec as d Left join t_client as m on d.F_mainID "
                                 "= m.F_ID where (d.F_date >= #%1# And d.F_date <= #%2#) Order By d.F_code ")
                      .arg(yearFrom, yearTo),
                  300);
    listStatement(dm, "member consumption, this year",
                  QStringLiteral("select * from XYbillM as m where (m.F_UseFlag = false)and") + year +
                      QStringLiteral("and ") + open + QStringLiteral(" Order By m.F_beginDate "),
                  300);
    listStatement(dm, "compensation cases, this year",
                  QStringLiteral("select tp.F_TPcode,tp.F_TPdate,tp.F_TPprice,tp.F_memo1,tp.F_TPemp, m.F_code,"
                                 "m.F_KHcode,m.F_KHname,m.F_KHphone,m.F_IFpf from t_TPrec as tp left join XYbillM as "
                                 "m on tp.F_Mcode = m.F_code where (m.F_UseFlag = false)and(tp.F_TPdate >= #%1# And "
                                 "tp.F_TPdate <= #%2#) Order By tp.F_TPdate ")
                      .arg(yearFrom, yearTo),
                  300);
    listStatement(dm, "cancelled orders, this year",
                  QStringLiteral("select F_CXdate,F_code,F_beginDate,F_endDate,F_KHcode,F_KHname, F_CXmem,F_CXemp,"
                                 "F_useFlag from XYbillM where (F_useFlag = true)and(F_CXdate >= #%1# And F_CXdate <= "
                                 "#%2#) Order By F_CXdate ")
                      .arg(yearFrom, yearTo),
                  300);
    listStatement(dm, "re-washed orders, this year",
                  QStringLiteral("select * from XYbillM as m where (m.F_UseFlag = false)and(m.F_IFcx = '有重洗')and") +
                      year + QStringLiteral("and ") + open + QStringLiteral(" Order By m.F_beginDate "),
                  300);
    listStatement(dm, "overdue unclaimed orders, this year",
                  QStringLiteral("select * from XYbillM as m where (m.F_UseFlag = false)and(m.F_endDate >= #%1# And "
                                 "m.F_endDate <= #%2#)and (m.F_beginDate >= #1900-08-14# And m.F_beginDate <= "
                                 "#3000-08-14#) Order By m.F_beginDate ")
                      .arg(yearFrom, yearTo),
                  300);
    listStatement(
        dm, "today's intake (garment lines)",
        QStringLiteral("select m.F_code,m.F_beginDate,d.F_YWcode,d.F_YWname,d.F_price,d.F_totalPrice,d.F_IFqz "
                       "from XYbillD as d Left join XYbillM as m on d.F_code = m.F_code where "
                       "(m.F_UseFlag = false)and(m.F_beginDate >= #%1# And m.F_beginDate <= #%1#)and ")
                .arg(d(today)) +
            open + QStringLiteral(" Order By m.F_beginDate "),
        300);
    listStatement(dm, "overdue reminder at start (today)",
                  QStringLiteral("select F_code,F_beginDate,F_endDate,F_KHcode,F_KHname,F_YSprice,F_YWnum,F_XJ, F_K,"
                                 "F_SSprice,F_memo1,F_memo2,F_IFcx,F_IFzf,DateDiff(\"y\",date(),F_endDate)  as f_num "
                                 "from XYbillM where (F_UseFlag = false) and(F_endDate >= #%1# And F_endDate <= #%1#) "
                                 "order by F_endDate")
                      .arg(d(today)),
                  100);
    // The handover's sums over one shift (the last eight hours), as the window works them out.
    std::vector<double> sums;
    for (int run = 0; run < 5; ++run)
        sums.push_back(ms([&] { HandoverStore(dm).Sums(Clock::now().addSecs(-8 * 3600), Clock::now()); }));
    line("handover: the three sums of a shift", median(sums), 1);
    listStatement(dm, "log viewer: operation drop-down",
                  QStringLiteral("select distinct F_operType from LogRec where F_operType <> '' "), 50);
    listStatement(dm, "log viewer: operator drop-down",
                  QStringLiteral("select distinct F_empName from LogRec where F_EmpName <> '' "), 50);

    // The income chart, the birthday reminder and the handover window.
    std::printf("\n-- analysis --\n");
    {
        std::vector<double> opens;
        for (int run = 0; run < 3; ++run)
            opens.push_back(ms([&] { TfrmEmpJBgl w; }));
        line("handover window open (sums and history)", median(opens), 100);
        std::vector<double> reminders;
        for (int run = 0; run < 3; ++run)
            reminders.push_back(ms([&] { TfrmHYSRawoke w; }));
        line("birthday reminder open (both lists)", median(reminders), 100);
        TfrmSRinfoTJ chart;
        chart.show();
        for (const bool wholeYear : {false, true}) {
            chart.dtpfromDate->setDate(wholeYear ? QDate(today.year(), 1, 1) : QDate(today.year(), today.month(), 1));
            for (int i = 0; i < chart.ListBox1->count(); ++i) {
                const int row = (i + 1) % chart.ListBox1->count(); // a change of row refreshes
                const double t = ms([&] { chart.ListBox1->setCurrentRow(row); });
                const QString what = QStringLiteral("chart refresh, %1: %2")
                                         .arg(wholeYear ? QStringLiteral("this year") : QStringLiteral("this month"),
                                              chart.ListBox1->item(row)->text());
                line(qPrintable(what), t, wholeYear ? 300 : 200, "ms",
                     QStringLiteral("%1 points").arg(chart.QryTable->recordCount()));
            }
        }
    }
    return 0;
}
