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
    return f.isEmpty() ? AppDir() + QStringLiteral("backup") : f;
}

QString StoredFolder(TdmData &dm) { return dm.ScalarText(QStringLiteral("Select F_BakPath from SysInfo")); }

bool CreateFolder(const QString &path)
{
    if (path.trimmed().isEmpty())
        return false;
    return QDir().mkpath(path) && QFileInfo(path).isDir();
}

namespace {

struct Db {
    sqlite3 *db = nullptr;
    ~Db() { sqlite3_close_v2(db); }
    bool open(const QString &file, int flags)
    {
        if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, flags, nullptr) != SQLITE_OK)
            return false;
        sqlite3_busy_timeout(db, 5000);
        return true;
    }
    QString error() const { return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("无法打开数据库"); }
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
    const int rc = sqlite3_backup_step(b, -1);
    sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE)
        return fail(error, QString::fromUtf8(sqlite3_errstr(rc)));
    return true;
}

void removeFileAndJournals(const QString &file)
{
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(file + QLatin1String(suffix));
}

} // namespace

bool IsOwnDatabase(const QString &file, QString *error)
{
    if (!QFileInfo(file).isFile())
        return fail(error, QStringLiteral("文件不存在：") + file);
    Db d;
    if (!d.open(file, SQLITE_OPEN_READONLY))
        return fail(error, d.error());
    bool ok = false;
    for (const char *table : {"OperList", "cfg_Grid", "KeyValue", "SysInfo", "XYbillM"}) {
        const QString sql = QStringLiteral("select count(*) from sqlite_master where type = 'table' and name = '%1' "
                                           "collate nocase")
                                .arg(QLatin1String(table));
        if (d.text(sql.toUtf8().constData(), &ok) != QLatin1String("1") || !ok)
            return fail(error,
                        ok ? QStringLiteral("这不是本系统的数据库文件（缺少数据表 %1）！").arg(QLatin1String(table))
                           : QStringLiteral("这不是本系统的数据库文件！"));
    }
    if (d.text("PRAGMA user_version").toInt() > CurrentSchemaVersion)
        return fail(error, QStringLiteral("数据库版本比本程序新，不能使用！"));
    const QString check = d.text("PRAGMA integrity_check", &ok);
    if (!ok || check != QLatin1String("ok"))
        return fail(error, QStringLiteral("数据库文件已损坏！") + check);
    return true;
}

bool CopyDatabase(sqlite3 *source, const QString &target, QString *error)
{
    if (!source)
        return fail(error, QStringLiteral("数据库未连接"));
    // Written beside the target first: a failed or damaged copy never replaces a good backup.
    const QString part = target + QStringLiteral(".part");
    removeFileAndJournals(part);
    {
        Db dest;
        if (!dest.open(part, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) {
            const QString e = dest.error();
            removeFileAndJournals(part);
            return fail(error, e);
        }
        if (!copyPages(dest.db, source, error)) {
            sqlite3_close_v2(dest.db);
            dest.db = nullptr;
            removeFileAndJournals(part);
            return false;
        }
        // The backup is a file complete in itself, without a write-ahead log beside it.
        dest.text("PRAGMA journal_mode=DELETE");
    }
    QString why;
    if (!IsOwnDatabase(part, &why)) {
        removeFileAndJournals(part);
        return fail(error, why);
    }
    std::error_code ec;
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
    if (!QFileInfo(sourceFile).isFile() || !src.open(sourceFile, SQLITE_OPEN_READONLY))
        return fail(error, QStringLiteral("无法打开数据库文件：") + sourceFile);
    return CopyDatabase(src.db, target, error);
}

RestoreOutcome Restore(TdmData &dm, const QString &chosenFile, QString *kept, QString *error)
{
    if (dm.ADOcnn.isServer()) {
        fail(error, ServerRefused);
        return RestoreOutcome::Failed;
    }
    const QString dbFile = dm.ADOcnn.path();
    if (!IsOwnDatabase(chosenFile, error))
        return RestoreOutcome::NotOurs;
    dm.QryPub->close();
    dm.QryTemp->close();
    dm.ADOcnn.close();
    dm.IsConnected = false;

    Db live;
    if (!live.open(dbFile, SQLITE_OPEN_READWRITE)) {
        fail(error, live.error());
        return RestoreOutcome::Failed;
    }
    // Leaving the write-ahead log needs the file to itself, and an exclusive lock is refused
    // while any other program reads: either way another program has the database open.
    sqlite3_busy_timeout(live.db, 200);
    bool ok = false;
    const QString mode = live.text("PRAGMA journal_mode=DELETE", &ok);
    if (!ok || mode.compare(QLatin1String("delete"), Qt::CaseInsensitive) != 0) {
        fail(error, live.error());
        return RestoreOutcome::InUse;
    }
    if (sqlite3_exec(live.db, "BEGIN EXCLUSIVE; ROLLBACK;", nullptr, nullptr, nullptr) != SQLITE_OK) {
        fail(error, live.error());
        sqlite3_exec(live.db, "ROLLBACK", nullptr, nullptr, nullptr);
        return RestoreOutcome::InUse;
    }
    sqlite3_busy_timeout(live.db, 5000);

    // The replaced content stays beside the database, in case the wrong backup was chosen.
    const QString keep =
        dbFile + QStringLiteral(".before-restore-") + Clock::now().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    if (!CopyDatabase(live.db, keep, error))
        return RestoreOutcome::Failed;
    if (kept)
        *kept = keep;

    Db chosen;
    if (!chosen.open(chosenFile, SQLITE_OPEN_READONLY)) {
        fail(error, chosen.error());
        return RestoreOutcome::Failed;
    }
    // All pages in one write transaction of the live file: complete, or not at all.
    if (!copyPages(live.db, chosen.db, error))
        return RestoreOutcome::Failed;
    return RestoreOutcome::Restored;
}

bool Compact(TdmData &dm)
{
    if (dm.ADOcnn.isServer())
        return false;
    const QString dbFile = dm.ADOcnn.path();
    dm.QryPub->close();
    dm.QryTemp->close();
    dm.ADOcnn.close();
    dm.IsConnected = false;
    const bool compacted = CompactDatabase(dbFile, DbPassword) != 0;
    dm.ConnectTo(dbFile);
    return compacted;
}

} // namespace BackupStore
