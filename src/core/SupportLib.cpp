/*
 * Holds the replaceable message sink behind ShowMess, the reversible scrambling of stored
 * passwords, and compaction of the SQLite database file.
 */
#include "SupportLib.h"
#include <QByteArray>
#include <QFileInfo>
#include <cstdio>
#include <sqlite3.h>

namespace {
MessageSink &sinkRef()
{
    // The sink lives in a function-local static, so it exists on first use.
    static MessageSink s;
    return s;
}
const QByteArray kScramble = QByteArrayLiteral("Corvane-counter:7f3a");
} // namespace

void SetMessageSink(MessageSink sink) { sinkRef() = std::move(sink); }
MessageSink CurrentMessageSink() { return sinkRef(); }

int ShowMess(const QString &text, int kind)
{
    int r = 0;
    if (MessageSink s = sinkRef()) {
        r = s(text, kind);
    } else {
        std::fprintf(stderr, "%s\n", text.toUtf8().constData());
        // Without a sink the result is 2, so a question counts as answered no.
        r = 2;
    }
    // Callers test for 1 or "not 2": a question never answers anything else.
    if (kind == MessQuestion || kind == MessSystemQuestion)
        return r == 1 ? 1 : 2;
    return 0;
}

QString SavePass(const QString &plain)
{
    if (plain.isEmpty())
        return {};
    const QByteArray b = plain.toUtf8();
    QByteArray out(b.size(), '\0');
    for (int i = 0; i < b.size(); ++i)
        out[i] = char(quint8(b[i]) ^ quint8(kScramble[i % kScramble.size()]) ^ quint8((i * 37 + 11) & 0xFF));
    // A leading "~" marks scrambled text, written as upper-case hex.
    return QStringLiteral("~") + QString::fromLatin1(out.toHex().toUpper());
}

QString GetPass(const QString &stored)
{
    if (stored.isEmpty())
        return {};
    if (!stored.startsWith(QLatin1Char('~')))
        return stored; // never scrambled: taken as typed
    const QByteArray in = QByteArray::fromHex(stored.mid(1).toLatin1());
    QByteArray b(in.size(), '\0');
    for (int i = 0; i < in.size(); ++i)
        b[i] = char(quint8(in[i]) ^ quint8(kScramble[i % kScramble.size()]) ^ quint8((i * 37 + 11) & 0xFF));
    return QString::fromUtf8(b);
}

int CompactDatabase(const QString &path, const QString &password)
{
    Q_UNUSED(password); // the embedded database carries no password of its own
    if (!QFileInfo(path).isFile())
        return 0;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return 0;
    }
    // Waits up to five seconds for a lock held by another connection.
    sqlite3_busy_timeout(db, 5000);
    // The checkpoint empties the write-ahead log after VACUUM. A missing file or any failure
    // returns 0.
    const int rc = sqlite3_exec(db, "VACUUM; PRAGMA wal_checkpoint(TRUNCATE);", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return rc == SQLITE_OK ? 1 : 0;
}
