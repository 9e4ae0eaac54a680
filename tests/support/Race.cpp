#include "Race.h"
#include "DataDm.h"
#include <QElapsedTimer>
#include <QRegularExpression>
#include <atomic>
#include <thread>

namespace {
// Sessions of the server waiting for a lock.
int serverWaiters(TdmData &watch)
{
    return watch.ScalarInt(QStringLiteral("select count(*) from pg_locks where not granted"));
}
} // namespace

RaceOutcome Interleave(const QString &target, Connection &first, const std::function<void()> &firstSave,
                       const std::function<void()> &secondSave, const QString &pauseAt)
{
    RaceOutcome out;
    const bool server = Connection::IsServerUri(target);
    TdmData watch;
    if (server && !watch.ConnectTo(target))
        qFatal("the race cannot watch the server");
    std::atomic<bool> secondDone{false};
    std::thread second;
    Connection::SetStatementHook([&](Connection &c, const QString &sql) {
        if (&c != &first || out.paused)
            return;
        // By its first write a save has taken its locks and made its checks.
        static const QRegularExpression write(QStringLiteral("^\\s*(insert|update|delete)\\b"),
                                              QRegularExpression::CaseInsensitiveOption);
        if (pauseAt.isEmpty() ? !write.match(sql).hasMatch() : !sql.contains(pauseAt, Qt::CaseInsensitive))
            return;
        out.paused = true;
        const int busyBefore = Connection::BusyWaits();
        second = std::thread([&] {
            secondSave();
            secondDone = true;
        });
        QElapsedTimer t;
        t.start();
        // The second either runs through (it needed nothing the first holds) or queues behind
        // the first; a bound keeps a broken engine from hanging the test.
        while (!secondDone && t.elapsed() < 20000) {
            if (server ? serverWaiters(watch) > 0 : Connection::BusyWaits() > busyBefore) {
                out.secondWaited = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    firstSave();
    Connection::SetStatementHook({});
    if (second.joinable())
        second.join();
    else
        secondSave();
    return out;
}
