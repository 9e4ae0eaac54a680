#pragma once
#include <QString>
#include <functional>

class Connection;

// Two counters' saves interleaved the same way every run. The first save runs on this
// thread; when its connection is about to run, inside its transaction, the first statement
// that contains pauseAt (its first insert, update or delete when empty), the second save starts on another thread
// with its own connection. The first goes on once the second has finished or is waiting for a
// lock the first holds (the file's write lock, a row on the server); then both finish.
// target: the database both counters use, for watching the server's lock queue.
struct RaceOutcome {
    bool paused = false;       // the first save reached its pause
    bool secondWaited = false; // the second had to wait for the first
};
RaceOutcome Interleave(const QString &target, Connection &first, const std::function<void()> &firstSave,
                       const std::function<void()> &secondSave, const QString &pauseAt = QString());
