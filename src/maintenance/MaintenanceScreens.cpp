/*
 * Registers the maintenance screens with the screen registry under their keys, and starts the
 * automatic backup. The backup reads everything it needs from the data module on the calling
 * thread, runs AutoBackup::Run on the thread pool, and reports a failure back through a watcher.
 * The watcher belongs to the application object, so it outlives the call that created it.
 */
#include "MaintenanceScreens.h"
#include "AutoBackup.h"
#include "BackupStore.h"
#include "Clock.h"
#include "DataDm.h"
#include "PubUnit.h"
#include "Screens.h"
#include "SupportLib.h"
#include "uFrmDataBack.h"
#include "uFrmDataClear.h"
#include "uFrmUserInfo.h"
#include "ufrmExcelImport.h"
#include <QCoreApplication>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

namespace {
// The table name is a template argument, so the lambda captures nothing. Each table gets its own
// instantiation of this function.
template <const char *Table> void registerImport(const QString &key)
{
    RegisterScreen(key, [](const ScreenCall &call) {
        TfrmExcelImport screen(QString::fromLatin1(Table), call.parent);
        RunScreen(&screen, call);
    });
}
// These are char arrays with static storage so they can be passed as non-type template arguments
// to registerImport.
constexpr char PriceTable[] = "t_FWprice";
constexpr char MemberTable[] = "t_Client";
} // namespace

void RegisterMaintenanceScreens()
{
    RegisterDialogScreen<TFrmUserInfo>(QStringLiteral("101"));
    RegisterDialogScreen<TFrmDataBack>(QStringLiteral("106"));
    RegisterDialogScreen<TFrmDataClear>(QStringLiteral("107"));
    RegisterScreen(QStringLiteral("108"), [](const ScreenCall &) { CompactDatabaseAction(); });
    registerImport<PriceTable>(QStringLiteral("111"));
    registerImport<MemberTable>(QStringLiteral("112"));
    // Without a data module this key does nothing.
    RegisterScreen(QStringLiteral("autobak"), [](const ScreenCall &) {
        if (dmData)
            StartAutoBackup(*dmData);
    });
}

QFuture<AutoBackup::Result> StartAutoBackup(TdmData &dm)
{
    AutoBackup::Job job;
    job.choice = AutoBackup::CurrentChoice();
    // Returns a ready future holding the default Result, whose kind is NotDue. No thread is
    // started in that case.
    if (job.choice == AutoBackup::Never || !dm.IsConnected)
        return QtFuture::makeReadyFuture(AutoBackup::Result{});
    // The path, folder, keep count, time and operator are all copied into the job here. Run never
    // reads the data module from the worker thread.
    job.dbFile = dm.ADOcnn.path();
    job.folder = BackupStore::FolderOrDefault(dm.QueryString(QStringLiteral("Select F_BakPath from SysInfo")));
    job.keep = AutoBackup::KeepCount();
    job.now = Clock::now();
    job.operName = CurOperName;
    // QtConcurrent::run copies the job, so the worker keeps its own copy after this function
    // returns.
    QFuture<AutoBackup::Result> future = QtConcurrent::run(AutoBackup::Run, job);
    // The watcher has no owner on the stack. It is parented to the application instance and
    // deletes itself once the result has been read.
    auto *watcher = new QFutureWatcher<AutoBackup::Result>(QCoreApplication::instance());
    // Because the watcher is the context object, the lambda runs in the watcher's thread rather
    // than on the worker.
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher] {
        const AutoBackup::Result r = watcher->result();
        watcher->deleteLater();
        // Only a failure is shown; Taken and NotDue pass silently.
        if (r.kind == AutoBackup::Result::Failed)
            ShowMess(AutoBackup::FailedText + QLatin1Char('\n') + r.error, MessInfo);
    });
    watcher->setFuture(future);
    return future;
}
