// The counter and the lists on a shop that has used the program for ten years. Each line
// prints a measured figure beside its target; screens added later add their lines here.
//
//   bench_tenyears DATABASE   a copy of the database is used, so the file is left as it was
//   bench_tenyears postgresql://…   a server database, used as it is (a copy made with --copy)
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
#include "Modal.h"
#include "OrderBoxes.h"
#include "OrdersScreens.h"
#include "PubUnit.h"
#include "StatLists.h"
#include "uDLGxysfGL.h"
#include "uDLGyiwuXZ.h"
#include "ufrmEmpJBgl.h"
#include "ufrmHYSRawoke.h"
#include "ufrmMain.h"
#include "ufrmQYJDbillGL.h"
#include "ufrmSQYWbillGL.h"
#include "ufrmSRinfoTJ.h"
#include "ufrmWQYWawoke.h"
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// A figure of /proc/self/status in MB.
double residentMb(const char *key)
{
    // Linux only; any failure to open the file, or a key that no line starts with, gives 0 rather
    // than an error.
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// Runs fn and then drains the pending events, so queued repaints and deferred queries that fn set
// off count in the figure; the nanoseconds are returned as milliseconds.
double ms(const std::function<void()> &fn)
{
    QElapsedTimer t;
    t.start();
    fn();
    QApplication::processEvents();
    return t.nsecsElapsed() / 1e6;
}

// The vector is taken by value, so the caller's order is untouched. With an even count the upper
// middle is taken: of four sorts the third smallest.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A value at or above its target is marked OVER; the extra text follows after two spaces. Flushing
// makes each figure appear as soon as it is measured, which matters on a long run against a large
// database.
void line(const char *what, double value, double target, const char *unit = "ms", const QString &extra = QString())
{
    std::printf("%-58s %9.1f %s  (target < %.0f %s)%s%s\n", what, value, unit, target, unit,
                value < target ? "" : "  OVER", extra.isEmpty() ? "" : qPrintable(QStringLiteral("  ") + extra));
    std::fflush(stdout);
}

// The median of three opens of a list statement, as the list screens open it.
void listStatement(TdmData &dm, const char *what, const QString &sql, double target)
{
    // Each run opens a new dataset, so no run profits from rows the previous one already read; the
    // row count printed is the last run's.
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

// "查询" on a list screen with its default period, until the grid and its footers are
// painted; the median of three windows.
template <class Screen>
void listScreen(const char *what, double target, const std::function<void(Screen &)> &setup = {})
{
    std::vector<double> times;
    int rows = 0;
    // A new window per run. The setup is applied and its events are drained before the timer
    // starts, so a filter change settles outside the figure and only "查询", the repaint and the
    // events that follow are timed.
    for (int run = 0; run < 3; ++run) {
        Screen frm;
        frm.show();
        if (setup)
            setup(frm);
        QApplication::processEvents();
        times.push_back(ms([&] {
            frm.tbQuery->click();
            frm.repaint();
        }));
        rows = frm.QryTable->recordCount();
    }
    line(what, median(times), target, "ms", QStringLiteral("%1 rows").arg(rows));
}

} // namespace

int main(int argc, char *argv[])
{
    BenchOffscreen();
    QApplication app(argc, argv);
    // Unlike the other benches, no demo is made here: a ten-year database must be given.
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_tenyears DATABASE   (make one with: corvane-sql --demo FOLDER)\n");
        return 2;
    }
    TempDb bench;
    if (!OpenBenchShop(bench, QString::fromLocal8Bit(argv[1]), 0))
        return 1;
    TdmData &dm = bench.dm();
    // Today comes from Clock, so the default periods of the lists and the chart follow whatever
    // date Clock reports.
    const QDate today = Clock::today();
    // Taken before the main window exists, so the printed pair shows what the window itself added.
    const double rssBefore = residentMb("VmRSS:");

    // The counter.
    std::printf("\n-- counter --\n");
    // Held by a pointer so the window can be destroyed before the lists are timed.
    std::unique_ptr<TfrmMain> frm;
    // The login figure covers building the main window, applying permissions, showing it and the
    // events this sets off, board query included.
    const double login = ms([&] {
        frm = std::make_unique<TfrmMain>();
        frm->ApplyPermissions();
        frm->show();
    });
    line("login to main window shown with \"000000\"", login, 300, "ms",
         QStringLiteral("%1 orders listed").arg(frm->Board()->QryMain1->recordCount()));
    // VmRSS counts every resident page, database pages mapped into the process among them, while
    // RssAnon counts only the process's own anonymous memory, so the two together separate the
    // program's memory from the database's.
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
    // The busiest member and the walk-in member alternate, so every show really changes the
    // board's contents instead of reloading the same rows.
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

    // Receiving: the window opened as the board opens it, the picker's filter keystroke, and
    // the window's save of ten garments (payment window answered), board refreshed.
    const QStringList items = dm.TextColumn(QStringLiteral("select top 10 F_code from t_FWprice order by F_code"));
    // Receiving is measured twice: first for the busiest member, then for the walk-in member.
    for (const QString &customer : {busiest, BoardStore::WalkInCode()}) {
        const bool walk = customer == BoardStore::WalkInCode();
        frm->ShowMember(customer);
        std::vector<double> opens, saves, refreshes;
        for (int run = 0; run < 3; ++run) {
            TfrmSQYWbillGL *window = nullptr;
            double saveMs = 0;
            // Every modal dialog opened during the run passes through this hook. The payment
            // window is answered with a received amount equal to the amount due and confirmed. Any
            // other dialog that is not the receiving window is rejected. In the first run the
            // receiving window is rejected at once, so only its opening is timed; in the later
            // runs ten garments are added and its save is timed.
            SetModalHook([&](QDialog *dlg) {
                if (auto *pay = qobject_cast<TDLGxysfGL *>(dlg)) {
                    pay->ceSKprice->setValue(pay->ceSSprice->value());
                    pay->Button1->click();
                    return pay->result();
                }
                window = qobject_cast<TfrmSQYWbillGL *>(dlg);
                if (!window)
                    return int(QDialog::Rejected);
                if (run == 0)
                    return int(QDialog::Rejected); // the open alone
                // The lines are appended to the main window's receiving dataset, the same one
                // handed to the window's constructor, so the window saves exactly these ten lines.
                Dataset *lines = frm->ReceivingLines();
                for (const QString &item : items) {
                    lines->append();
                    lines->setValue(QStringLiteral("F_YWcode"), item);
                    lines->setValue(QStringLiteral("F_YWname"), QStringLiteral("西装"));
                    lines->setValue(QStringLiteral("F_price"), 30.0);
                    lines->setValue(QStringLiteral("F_rate"), 1.0);
                    lines->setValue(QStringLiteral("F_amount"), 1.0);
                    lines->setValue(QStringLiteral("F_totalprice"), 30.0);
                    lines->post();
                }
                // Totals are recomputed before the save so the order carries the ten lines' 10 ×
                // 30 = 300 and the payment window asks for that amount.
                window->RecomputeTotals();
                // Timed inside the hook, so the save figure includes the payment window being
                // answered but not the board refresh, which is timed separately after the window
                // returns.
                saveMs = ms([&] { window->Button3->click(); });
                return window->result();
            });
            // A new order number is taken in every run, so each saved order gets its own code.
            const QString no = frm->Board()->NextOrderNumber();
            if (run == 0) {
                opens.push_back(ms([&] {
                    frm->Board()->OpenNewOrderLines(no);
                    TfrmSQYWbillGL w(frm.get(), frm->ReceivingLines(), frm.get());
                    w.lblcode->setText(no);
                    w.ShowForCustomer(customer);
                }));
            } else {
                frm->Board()->OpenNewOrderLines(no);
                TfrmSQYWbillGL w(frm.get(), frm->ReceivingLines(), frm.get());
                w.lblcode->setText(no);
                w.ShowForCustomer(customer);
                saves.push_back(saveMs);
                refreshes.push_back(ms([&] { frm->RefreshAfterSave(); }));
            }
            // The order lines are relinked and the hook cleared after every run, so the next run
            // starts from the board's own lines and later dialogs are not answered by this hook.
            frm->Board()->RelinkOrderLines();
            SetModalHook(nullptr);
        }
        // Only the first run opens the window without saving, so the open figure is that single
        // value and not a median.
        line(walk ? "open the receiving window for \"000000\"" : "open the receiving window for a member", opens[0],
             100);
        line(walk ? "save 10 garments for \"000000\" (board refreshed)"
                  : "save 10 garments for a member (board refreshed)",
             median(saves), 100);
        line(walk ? "refresh after a \"000000\" save" : "refresh after a member's save", median(refreshes), 100);
    }
    {
        std::vector<double> keys;
        // The keystrokes are typed while the picker is held open by the hook: two characters into
        // the name filter, then two into the code filter, each timed with the events it sets off,
        // after which the picker is rejected.
        SetModalHook([&](QDialog *dlg) {
            auto *picker = qobject_cast<TDLGyiwuXZ *>(dlg);
            if (!picker)
                return int(QDialog::Rejected);
            for (const QChar ch : QStringLiteral("衣服"))
                keys.push_back(ms([&] { picker->edtName->insert(QString(ch)); }));
            for (const QChar ch : QStringLiteral("01"))
                keys.push_back(ms([&] { picker->edtCode->insert(QString(ch)); }));
            return int(QDialog::Rejected);
        });
        TDLGyiwuXZ picker(frm.get(), frm->ReceivingLines(), QStringLiteral("XY"));
        picker.Execute();
        SetModalHook(nullptr);
        line("garment picker, one filter keystroke (median)", median(keys), 100, "ms",
             QStringLiteral("worst %1 ms, %2 items")
                 .arg(*std::max_element(keys.begin(), keys.end()), 0, 'f', 1)
                 .arg(dm.ScalarInt(QStringLiteral("select count(*) from t_FWprice"))));
    }

    // The date column is found by its title; if no column has that title, the first column is
    // clicked instead.
    QHeaderView *header = frm->DBGridEh1->horizontalHeader();
    int dateColumn = 0;
    for (int i = 0; i < header->count(); ++i)
        if (frm->DBGridEh1->model()->headerData(i, Qt::Horizontal).toString() == QStringLiteral("登记日期"))
            dateColumn = i;
    std::vector<double> sorts;
    // Four clicks on the same title; their median is the third smallest time.
    for (int run = 0; run < 4; ++run)
        sorts.push_back(ms([&] { Q_EMIT header->sectionClicked(dateColumn); }));
    line("sort \"000000\" by a title click (登记日期)", median(sorts), 300);
    // Shows the walk-in member again, so the pick-up search below starts from that board.
    frm->ShowMember(BoardStore::WalkInCode());

    frm->RPClist->setCurrentWidget(frm->ti302);
    QApplication::processEvents();
    std::vector<double> keys;
    // Each text is typed into an emptied box, eight keystrokes in all; clearing the box is not
    // timed.
    for (const QString &typed : {QStringLiteral("HY00"), QStringLiteral("1390")}) {
        frm->Edit2->clear();
        QApplication::processEvents();
        for (const QChar ch : typed)
            keys.push_back(ms([&] { frm->Edit2->insert(QString(ch)); }));
    }
    line("pick-up search, one keystroke (median)", median(keys), 100, "ms",
         QStringLiteral("worst %1 ms").arg(*std::max_element(keys.begin(), keys.end()), 0, 'f', 1));

    // A receipt scanned into the pick-up search: Enter to the pick-up window shown; then that
    // window's save of every garment with the payment window answered, board refreshed.
    {
        // Up to three of the newest orders with F_IFqz false, F_useFlag false and F_IFzf '未付款',
        // each with at least one line whose F_IFqz is false.
        const QStringList scanned = dm.TextColumn(QStringLiteral(
            "select top 3 F_code from XYbillM where F_IFqz = false and F_useFlag = false and F_IFzf = '未付款' and "
            "F_code in (select F_code from XYbillD where F_IFqz = false) order by F_code desc"));
        std::vector<double> opens, saves;
        int garments = 0;
        RegisterOrdersScreens();
        frm->RefreshActionStates();
        // Started just before Enter and read in the hook once the pick-up window is shown, so the
        // open figure covers the search, building the window and its first paint.
        QElapsedTimer sinceEnter;
        SetModalHook([&](QDialog *dlg) {
            if (auto *pay = qobject_cast<TDLGxysfGL *>(dlg)) {
                pay->ceSKprice->setValue(pay->ceSSprice->value());
                pay->Button1->click();
                return pay->result();
            }
            auto *w = qobject_cast<TfrmQYJDbillGL *>(dlg);
            if (!w)
                return int(QDialog::Rejected);
            w->show();
            QApplication::processEvents();
            opens.push_back(sinceEnter.nsecsElapsed() / 1e6);
            QAbstractItemModel *lines = w->DBGridEh1->model();
            garments = lines->rowCount();
            // Every line is ticked in its first column before the save, so the save takes all of
            // the order's garments.
            for (int r = 0; r < lines->rowCount(); ++r)
                lines->setData(lines->index(r, 0), int(Qt::Checked), Qt::CheckStateRole);
            saves.push_back(ms([&] { w->Button3->click(); }));
            w->hide();
            return w->result();
        });
        for (const QString &no : scanned) {
            {
                // The blocker lives only until the closing brace, so setText starts no search,
                // while the Enter sent after it is delivered normally.
                const QSignalBlocker quiet(frm->Edit2); // the keystrokes' searches are measured above
                frm->Edit2->setText(no);
            }
            sinceEnter.start();
            Q_EMIT frm->Edit2->returnPressed();
        }
        SetModalHook(nullptr);
        // Nothing is printed as a figure when no order matched or no pick-up window was opened.
        if (opens.empty()) {
            std::printf("no unpaid open order to scan\n");
        } else {
            line("scan a receipt: Enter to the pick-up window shown (median)", median(opens), 100, "ms",
                 QStringLiteral("%1 receipts").arg(opens.size()));
            line("pick-up save of every garment, paid (board refreshed)", median(saves), 100, "ms",
                 QStringLiteral("%1 garments in the last").arg(garments));
        }
    }

    // Re-wash, compensation and cancellation from the pick-up tab, each on its own open order:
    // the window opened as the board opens it, and its save of one ticked line, board refreshed.
    {
        MessageRecorder messages; // the cancellation's message
        frm->Edit2->clear();
        QApplication::processEvents();
        // Nine orders, three for each window below; takeFirst hands every window its own orders,
        // so with fewer than nine matches the later windows get fewer runs or none at all.
        QStringList orders = dm.TextColumn(QStringLiteral(
            "select top 9 F_code from XYbillM m where F_IFqz = false and F_useFlag = false and exists (select F_ID "
            "from XYbillD d where d.F_code = m.F_code and d.F_IFqz = false) order by F_code desc"));
        // Each entry pairs an action code passed to ExecuteAction with the labels of its two
        // figures.
        const struct {
            const char *code, *open, *save;
        } windows[] = {{"307", "open the re-wash window", "re-wash: save one ticked line (board refreshed)"},
                       {"308", "open the compensation window", "compensation: save one ticked line (board refreshed)"},
                       {"309", "open the cancellation window", "cancellation: save (board refreshed)"}};
        for (const auto &w : windows) {
            std::vector<double> opens, saves;
            int saved = 0;
            for (int run = 0; run < 3 && !orders.isEmpty(); ++run) {
                // The order is selected among the open orders first, so the action applies to it.
                frm->OpenOrders()->locate(QStringLiteral("F_code"), orders.takeFirst());
                // The first call rejects whatever dialog opens, so only opening the window is
                // timed and nothing is saved.
                SetModalHook([](QDialog *) { return int(QDialog::Rejected); });
                opens.push_back(ms([&] { frm->ExecuteAction(QString::fromLatin1(w.code)); }));
                SetModalHook([&](QDialog *dlg) {
                    // A dialog without a grid named DBGridEh1 gets no ticked line, and its save is
                    // clicked as it is.
                    if (auto *grid = dlg->findChild<DBGridEh *>(QStringLiteral("DBGridEh1")))
                        grid->gridModel()->setData(grid->gridModel()->index(0, 0), int(Qt::Checked),
                                                   Qt::CheckStateRole);
                    saves.push_back(ms([&] { dlg->findChild<QPushButton *>(QStringLiteral("Button3"))->click(); }));
                    // Counts the saves that ended accepted; the note of how many saved appears
                    // only when some did not.
                    saved += dlg->result() == QDialog::Accepted;
                    return dlg->result();
                });
                frm->ExecuteAction(QString::fromLatin1(w.code));
                SetModalHook(nullptr);
            }
            if (opens.empty())
                continue;
            line(w.open, median(opens), 100);
            line(w.save, median(saves), 100, "ms",
                 saved == int(saves.size()) ? QString()
                                            : QStringLiteral("%1 of %2 saved").arg(saved).arg(saves.size()));
        }
    }
    // The main window is destroyed before the lists, so they are timed without its board alive.
    frm.reset();

    // The statistics lists with their default periods (this year, today) from "查询" to a
    // painted grid with its footers, the overdue reminder as it opens at start, and the
    // handover's sums.
    std::printf("\n-- lists --\n");
    // The same screen twice: first with cbIFqz ticked, then with its default settings.
    listScreen<TfrmSQYWdetailTJ>("garment lines received, this year, taken included", 1000,
                                 [](TfrmSQYWdetailTJ &f) { f.cbIFqz->setChecked(true); });
    listScreen<TfrmSQYWdetailTJ>("garment lines received, this year (default)", 1000);
    listScreen<TfrmSQYWtotalTJ>("order summary with garments in the shop, this year", 300);
    listScreen<TfrmSQYWtotalTJ>("order summary, garment name filter (exists), this year", 300,
                                [](TfrmSQYWtotalTJ &f) { f.edtYWname->setText(QStringLiteral("西装")); });
    listScreen<TfrmHYCZdetailTJ>("member recharges, this year", 300);
    listScreen<TfrmHYXFdetailTJ>("member consumption, this year", 300);
    listScreen<TfrmSPYWdetailTJ>("compensation cases, this year", 300);
    listScreen<TfrmCXDDdetailTJ>("cancelled orders, this year", 300);
    listScreen<TfrmFHCXdetailTJ>("re-washed orders, this year", 300);
    listScreen<TfrmGQWQdetailTJ>("overdue unclaimed orders, this year", 300);
    listScreen<TfrmDTSQdetailTJ>("today's intake (garment lines)", 300);
    {
        std::vector<double> times;
        int rows = 0;
        for (int run = 0; run < 3; ++run) {
            TfrmWQYWawoke *w = nullptr;
            times.push_back(ms([&] {
                // OpenAtStart can return no window; then only the attempt is timed and 0 rows are
                // reported. Each window that did open is closed and its events drained before the
                // next run.
                w = TfrmWQYWawoke::OpenAtStart(nullptr);
                if (w)
                    w->repaint();
            }));
            rows = w ? w->QryTable->recordCount() : 0;
            if (w)
                w->close();
            QApplication::processEvents();
        }
        line("overdue reminder at start (today), shown", median(times), 100, "ms", QStringLiteral("%1 rows").arg(rows));
    }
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
        // Each period moves through every row of the list: the row is (i + 1) modulo the count, so
        // with three rows it visits 1, 2 and then 0, and every visit is a change that refreshes
        // the chart.
        for (const bool wholeYear : {false, true}) {
            chart.dtpfromDate->setDate(wholeYear ? QDate(today.year(), 1, 1) : QDate(today.year(), today.month(), 1));
            for (int i = 0; i < chart.ListBox1->count(); ++i) {
                const int row = (i + 1) % chart.ListBox1->count(); // a change of row refreshes
                const double t = ms([&] { chart.ListBox1->setCurrentRow(row); });
                const QString what = QStringLiteral("chart refresh, %1: %2")
                                         .arg(wholeYear ? QStringLiteral("this year") : QStringLiteral("this month"),
                                              chart.ListBox1->item(row)->text());
                // The whole year gets a 300 ms target and the month 200 ms; the points are the
                // rows of the chart's query after the refresh.
                line(qPrintable(what), t, wholeYear ? 300 : 200, "ms",
                     QStringLiteral("%1 points").arg(chart.QryTable->recordCount()));
            }
        }
    }
    return 0;
}
