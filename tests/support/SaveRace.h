#pragma once
#include "TestSupport.h"
#include <QElapsedTimer>
#include <QUrl>
#include <atomic>
#include <functional>
#include <thread>

// Two counters' saves interleaved inside their transactions, the same way every time. The
// first save runs on this thread and is held inside its transaction once it holds what it
// saves: on a file at its first statement (the transaction holds the write lock), on the
// server at the statement after its first row lock (a select for update, or a write). The
// second save then runs on a thread of its own until it waits for the first (for the write
// lock, for the row lock); then the first goes on, and the second follows once the first has
// committed. Returns false when the second was never seen waiting (it ran past the first, so
// the test proves nothing). pauseAt, when given, names the statement the first is held before
// on both engines (a save that takes its rows one after the other).
inline bool InterleaveSaves(TempDb &db, TdmData &first, const std::function<void()> &firstSave,
                            const std::function<void()> &secondSave, const QString &pauseAt = QString())
{
    // A third connection sees the server's lock waits.
    TdmData watcher;
    if (db.onServer() && !watcher.ConnectTo(db.dbFile()))
        return false;
    auto secondWaits = [&](int busyBefore) {
        if (!db.onServer())
            return Connection::BusyWaits() > busyBefore;
        return watcher.ADOcnn
                   .scalar(QStringLiteral("select count(*) from pg_locks l join pg_stat_activity a on a.pid = l.pid "
                                          "where not l.granted and a.datname = :db"),
                           {{QStringLiteral("db"), QUrl(db.dbFile()).path().mid(1)}})
                   .toInt() > 0;
    };
    std::atomic<bool> secondDone{false};
    bool held = false, sawWait = false;
    std::thread second;
    bool locked = !db.onServer();
    Connection::SetStatementHook([&](Connection &c, const QString &sql) {
        if (&c != &first.ADOcnn || held)
            return;
        if (!pauseAt.isEmpty()) {
            if (!sql.contains(pauseAt, Qt::CaseInsensitive))
                return;
        } else if (!locked) {
            const QString s = sql.trimmed().toLower();
            locked = s.contains(QLatin1String(" for update")) || s.startsWith(QLatin1String("update")) ||
                     s.startsWith(QLatin1String("insert")) || s.startsWith(QLatin1String("delete"));
            return; // this statement takes the lock; the next one waits
        }
        held = true;
        const int busyBefore = Connection::BusyWaits();
        second = std::thread([&] {
            secondSave();
            secondDone = true;
        });
        QElapsedTimer t;
        t.start();
        while (!secondDone && t.elapsed() < 10000) {
            if (secondWaits(busyBefore)) {
                sawWait = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    auto settle = [&] {
        if (second.joinable())
            second.join();
        Connection::SetStatementHook({});
    };
    try {
        firstSave();
    } catch (...) {
        settle();
        throw;
    }
    settle();
    return sawWait && held;
}
