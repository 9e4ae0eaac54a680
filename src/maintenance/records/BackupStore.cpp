/*
 * Keeps backups of the SQLite database: hand-made backups named dp + yyyyMMdd + .back, a check
 * that a file is this system's database, copies, restores and compaction. Every copy uses SQLite's
 * online backup into a .part file that is checked and then renamed over the target. Restore
 * refuses a damaged or foreign file and makes sure no other program has the live file open. It
 * then keeps a before-restore copy and writes the chosen backup's pages into the live file.
 * Restore and Compact both close the data module's queries and connection before they open the
 * file themselves.
 */
#include "BackupStore.h"
#include "Clock.h"
#include "DataDm.h"
#include "PubUnit.h"
#include "Schema.h"
#include "SupportLib.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <filesystem>
#include <sqlite3.h>

namespace BackupStore {

QString FileName(const QDate &day)
{
    // One name per day: a second hand-made backup on the same day gets the same name.
    return QStringLiteral("dp") + day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".back");
}

QDate DayOfFile(const QString &fileName)
{
    static const QRegularExpression re(QStringLiteral("^dp(\\d{8})\\.back$"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(fileName);
    return m.hasMatch() ? QDate::fromString(m.captured(1), QStringLiteral("yyyyMMdd")) : QDate();
}

QString FolderOrDefault(const QString &stored)
{
    const QString f = stored.trimmed();
    // A blank or all-space stored path falls back to the backup folder under the application
    // directory.
    return f.isEmpty() ? AppDir() + QStringLiteral("backup") : f;
}

QString StoredFolder(TdmData &dm) { return dm.ScalarText(QStringLiteral("Select F_BakPath from SysInfo")); }

bool CreateFolder(const QString &path)
{
    if (path.trimmed().isEmpty())
        return false;
    // Both must hold: mkpath has to succeed, and the path has to be a directory afterwards.
    return QDir().mkpath(path) && QFileInfo(path).isDir();
}

namespace {

// Owns one SQLite handle and closes it on scope exit. sqlite3_close_v2 accepts a null handle, so
// an unopened Db is harmless.
struct Db {
    sqlite3 *db = nullptr;
    ~Db() { sqlite3_close_v2(db); }
    bool open(const QString &file, int flags)
    {
        // sqlite3_open_v2 can leave a handle even on failure; error() reads its message and the
        // destructor closes it.
        if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, flags, nullptr) != SQLITE_OK)
            return false;
        // Waits up to five seconds for locks held by other connections instead of failing at once.
        sqlite3_busy_timeout(db, 5000);
        return true;
    }
    // A null handle means SQLite could not even allocate one, so a fixed text is given.
    QString error() const { return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("无法打开数据库"); }
    // First column of every row as text; false when the statement failed.
    bool texts(const char *sql, QStringList *out) const
    {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
            return false;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            *out << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        return rc == SQLITE_DONE;
    }
    // First column of the first row as text; empty when none or on failure.
    QString text(const char *sql, bool *ok = nullptr) const
    {
        sqlite3_stmt *st = nullptr;
        QString out;
        bool good = sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK;
        if (good) {
            const int rc = sqlite3_step(st);
            if (rc == SQLITE_ROW && sqlite3_column_text(st, 0))
                out = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
            // No row (SQLITE_DONE) still counts as success, with an empty result.
            good = rc == SQLITE_ROW || rc == SQLITE_DONE;
        }
        sqlite3_finalize(st);
        if (ok)
            *ok = good;
        return out;
    }
};

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// Copies every page of source into dest in one step, so the copy is one moment of source.
bool copyPages(sqlite3 *dest, sqlite3 *source, QString *error)
{
    sqlite3_backup *b = sqlite3_backup_init(dest, "main", source, "main");
    if (!b)
        return fail(error, QString::fromUtf8(sqlite3_errmsg(dest)));
    // A count of -1 copies all remaining pages in a single step. Anything other than SQLITE_DONE,
    // such as a busy or locked source, is a failure.
    const int rc = sqlite3_backup_step(b, -1);
    // finish is called on every path to release the backup object; the error text comes from the
    // step's code.
    sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE)
        return fail(error, QString::fromUtf8(sqlite3_errstr(rc)));
    return true;
}

void removeFileAndJournals(const QString &file)
{
    // The file and any SQLite journal files beside it are removed. Files that are absent are
    // simply skipped.
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(file + QLatin1String(suffix));
}

} // namespace

FileCheck CheckDatabase(const QString &file, QString *detail)
{
    auto say = [&](FileCheck check, const QString &text) {
        if (detail)
            *detail = text;
        return check;
    };
    // Missing is decided before SQLite is asked, so opening never creates a file.
    if (!QFileInfo(file).isFile())
        return say(FileCheck::Missing, QStringLiteral("文件不存在：") + file);
    const QString notOurs = QStringLiteral("该文件无法作为数据库读取。");
    Db d;
    if (!d.open(file, SQLITE_OPEN_READONLY))
        return say(FileCheck::NotOurs, notOurs);
    // A read that failed: a file SQLite finds damaged is a damaged database (its words go to
    // the log), anything else is no database at all.
    auto failedRead = [&] {
        // Masking to the low byte turns an extended result code into its primary code, so every
        // kind of corruption matches.
        if ((sqlite3_errcode(d.db) & 0xff) == SQLITE_CORRUPT)
            return say(FileCheck::Damaged, d.error());
        return say(FileCheck::NotOurs, notOurs);
    };
    bool ok = false;
    // All five tables must exist, matched case-insensitively. The first one missing is named in
    // the message.
    for (const char *table : {"OperList", "cfg_Grid", "KeyValue", "SysInfo", "XYbillM"}) {
        const QString sql = QStringLiteral("select count(*) from sqlite_master where type = 'table' and name = '%1' "
                                           "collate nocase")
                                .arg(QLatin1String(table));
        const QString found = d.text(sql.toUtf8().constData(), &ok);
        if (!ok)
            return failedRead();
        if (found != QLatin1String("1"))
            return say(FileCheck::NotOurs,
                       QStringLiteral("这不是本系统的数据库文件（缺少数据表 %1）！").arg(QLatin1String(table)));
    }
    const QString version = d.text("PRAGMA user_version", &ok);
    if (!ok)
        return failedRead();
    // Only a newer schema is refused; an equal or older user_version passes.
    if (version.toInt() > CurrentSchemaVersion)
        return say(FileCheck::Newer, QStringLiteral("数据库版本比本程序新，不能使用！"));
    QStringList findings;
    // A sound file gives exactly one row, "ok". Otherwise each row is a finding.
    if (!d.texts("PRAGMA integrity_check", &findings)) {
        if (findings.isEmpty())
            return failedRead();
        // Rows read before the failure are kept, and the error is added after them.
        findings << d.error(); // the check gave up part way
    }
    if (findings != QStringList{QStringLiteral("ok")})
        return say(FileCheck::Damaged, findings.join(QLatin1Char('\n')));
    return say(FileCheck::Own, QString());
}

bool IsOwnDatabase(const QString &file, QString *error)
{
    QString detail;
    const FileCheck check = CheckDatabase(file, &detail);
    if (error)
        *error = check == FileCheck::Damaged ? QStringLiteral("数据库文件已损坏！") + detail : detail;
    return check == FileCheck::Own;
}

bool CopyDatabase(sqlite3 *source, const QString &target, QString *error)
{
    if (!source)
        return fail(error, QStringLiteral("数据库未连接"));
    // Written beside the target first: a failed or damaged copy never replaces a good backup.
    const QString part = target + QStringLiteral(".part");
    // Leftovers from an earlier failed attempt are cleared so the copy starts on an empty file.
    removeFileAndJournals(part);
    {
        Db dest;
        if (!dest.open(part, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) {
            const QString e = dest.error();
            removeFileAndJournals(part);
            return fail(error, e);
        }
        if (!copyPages(dest.db, source, error)) {
            // The handle is closed before the files are deleted and nulled, so the destructor does
            // not close it a second time.
            sqlite3_close_v2(dest.db);
            dest.db = nullptr;
            removeFileAndJournals(part);
            return false;
        }
        // The backup is a file complete in itself, without a write-ahead log beside it.
        dest.text("PRAGMA journal_mode=DELETE");
    }
    QString why;
    // The destination handle closed at the end of the block above, so the check reads the finished
    // file. A copy that fails the check never takes the target's name.
    if (!IsOwnDatabase(part, &why)) {
        removeFileAndJournals(part);
        return fail(error, why);
    }
    std::error_code ec;
    // std::filesystem::rename replaces an existing target, which QFile::rename would refuse to do.
    std::filesystem::rename(QFile::encodeName(part).constData(), QFile::encodeName(target).constData(), ec);
    if (ec) {
        removeFileAndJournals(part);
        return fail(error, QString::fromLocal8Bit(ec.message().c_str()));
    }
    return true;
}

bool CopyDatabaseFile(const QString &sourceFile, const QString &target, QString *error)
{
    Db src;
    // A missing path fails here with the path in the message, before any copy is attempted.
    if (!QFileInfo(sourceFile).isFile() || !src.open(sourceFile, SQLITE_OPEN_READONLY))
        return fail(error, QStringLiteral("无法打开数据库文件：") + sourceFile);
    return CopyDatabase(src.db, target, error);
}

QStringList RestoreCopies(const QString &dbFile)
{
    const QFileInfo db(dbFile);
    // Matches "<database name>.before-restore-yyyyMMdd-hhmmss" with an optional "-n" in the
    // database's folder, and nothing else.
    const QRegularExpression re(QStringLiteral("^") + QRegularExpression::escape(db.fileName()) +
                                QStringLiteral("\\.before-restore-\\d{8}-\\d{6}(-\\d+)?$"));
    QStringList copies;
    for (const QString &name : db.dir().entryList(QDir::Files, QDir::Name))
        if (re.match(name).hasMatch())
            copies << db.dir().filePath(name);
    // Same-second copies carry a number; by time, then by that number.
    std::sort(copies.begin(), copies.end(), [](const QString &a, const QString &b) {
        // The part after the marker is the 15-character time, optionally followed by "-n". mid(16)
        // yields n, or 0 when there is none, so the oldest come first.
        const QString ta = a.section(QStringLiteral(".before-restore-"), -1);
        const QString tb = b.section(QStringLiteral(".before-restore-"), -1);
        if (ta.left(15) != tb.left(15))
            return ta.left(15) < tb.left(15);
        return ta.mid(16).toInt() < tb.mid(16).toInt();
    });
    return copies;
}

QString RestoreLogFile(const QString &dbFile)
{
    return QFileInfo(dbFile).dir().filePath(QStringLiteral("restore.log"));
}

namespace {
// Appends the findings about a refused backup to the log; its path, or empty when unwritten.
QString writeRestoreLog(const QString &dbFile, const QString &chosenFile, const QString &findings)
{
    const QString log = RestoreLogFile(dbFile);
    QFile f(log);
    // Append mode creates the log when it does not exist. An unwritable log yields an empty path.
    if (!f.open(QIODevice::Append | QIODevice::Text))
        return {};
    const QString entry = Clock::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + QStringLiteral("  ") +
                          QStringLiteral("备份文件已损坏，没有恢复：") + QDir::toNativeSeparators(chosenFile) +
                          QLatin1Char('\n') + findings + QStringLiteral("\n\n");
    if (f.write(entry.toUtf8()) < 0)
        return {};
    return log;
}
} // namespace

RestoreResult Restore(TdmData &dm, const QString &chosenFile)
{
    RestoreResult r;
    // A server connection has no file to replace, so restore stops with ServerRefused as its text.
    if (dm.ADOcnn.isServer()) {
        r.error = ServerRefused;
        return r;
    }
    const QString dbFile = dm.ADOcnn.path();
    // CheckDatabase fills r.error with its detail. Missing, NotOurs and Newer all end as NotOurs;
    // only Damaged writes the log.
    switch (CheckDatabase(chosenFile, &r.error)) {
    case FileCheck::Own: break;
    case FileCheck::Damaged:
        r.outcome = RestoreOutcome::Damaged;
        r.logFile = writeRestoreLog(dbFile, chosenFile, r.error);
        return r;
    default: r.outcome = RestoreOutcome::NotOurs; return r;
    }
    // From here on Restore never reconnects the data module, on any path. This process holds no
    // connection of its own that could block the checks below.
    dm.QryPub->close();
    dm.QryTemp->close();
    dm.ADOcnn.close();
    dm.IsConnected = false;

    Db live;
    if (!live.open(dbFile, SQLITE_OPEN_READWRITE)) {
        r.error = live.error();
        return r;
    }
    // Leaving the write-ahead log needs the file to itself, and an exclusive lock is refused
    // while any other program reads: either way another program has the database open.
    sqlite3_busy_timeout(live.db, 200);
    bool ok = false;
    const QString mode = live.text("PRAGMA journal_mode=DELETE", &ok);
    if (!ok || mode.compare(QLatin1String("delete"), Qt::CaseInsensitive) != 0) {
        r.error = live.error();
        r.outcome = RestoreOutcome::InUse;
        return r;
    }
    // Taking and releasing an exclusive lock shows that no other connection is reading right now.
    // Nothing is written.
    if (sqlite3_exec(live.db, "BEGIN EXCLUSIVE; ROLLBACK;", nullptr, nullptr, nullptr) != SQLITE_OK) {
        r.error = live.error();
        // Clears a transaction the failed statement may have left open.
        sqlite3_exec(live.db, "ROLLBACK", nullptr, nullptr, nullptr);
        r.outcome = RestoreOutcome::InUse;
        return r;
    }
    // The normal five-second wait is restored for the copies that follow.
    sqlite3_busy_timeout(live.db, 5000);

    // The replaced content stays beside the database, in case the wrong backup was chosen.
    const QString stamp =
        dbFile + QStringLiteral(".before-restore-") + Clock::now().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString keep = stamp;
    // Same-second copies get "-2", "-3" and so on, which RestoreCopies sorts by.
    for (int n = 2; QFileInfo::exists(keep); ++n)
        keep = stamp + QStringLiteral("-%1").arg(n);
    // If the kept copy fails, nothing has touched the live file yet and the chosen backup is never
    // opened.
    if (!CopyDatabase(live.db, keep, &r.error))
        return r;
    r.kept = keep;

    Db chosen;
    if (!chosen.open(chosenFile, SQLITE_OPEN_READONLY)) {
        r.error = chosen.error();
        return r;
    }
    // All pages in one write transaction of the live file: complete, or not at all.
    if (!copyPages(live.db, chosen.db, &r.error))
        return r;
    r.outcome = RestoreOutcome::Restored;
    // Only the last few restores keep their copy: each is a whole database.
    const QStringList copies = RestoreCopies(dbFile);
    // Copies are sorted oldest first, so the first size − KeptRestores go. For example, five
    // copies with KeptRestores at 3 remove the two oldest.
    for (qsizetype i = 0; i + KeptRestores < copies.size(); ++i)
        QFile::remove(copies[i]);
    return r;
}

bool Compact(TdmData &dm)
{
    // A server database is not compacted and the data module is left untouched.
    if (dm.ADOcnn.isServer())
        return false;
    const QString dbFile = dm.ADOcnn.path();
    dm.QryPub->close();
    dm.QryTemp->close();
    dm.ADOcnn.close();
    dm.IsConnected = false;
    // A nonzero return from CompactDatabase counts as success.
    const bool compacted = CompactDatabase(dbFile, DbPassword) != 0;
    // The data module is reconnected whether or not compaction worked.
    dm.ConnectTo(dbFile);
    return compacted;
}

} // namespace BackupStore
