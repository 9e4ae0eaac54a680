#pragma once
#include <QDate>
#include <QString>
#include <QStringList>

class TdmData;
struct sqlite3;

// Backup, restore and compaction of the database file the program is connected to.
namespace BackupStore {

// "dp" + yyyymmdd + ".back"; the day of such a name, invalid for any other name.
QString FileName(const QDate &day);
QDate DayOfFile(const QString &fileName);
// The backup folder stored in SysInfo, or the folder "backup" beside the executable when
// none is stored.
QString StoredFolder(TdmData &dm);
QString FolderOrDefault(const QString &stored);

// Creates a folder with its missing parents; false when it cannot be made.
bool CreateFolder(const QString &path);

// Copies an open database to target through SQLite's backup API (one consistent moment,
// while other connections go on writing), checks the copy and only then puts it in place of
// an older file of that name. On failure nothing at target changes.
bool CopyDatabase(sqlite3 *source, const QString &target, QString *error = nullptr);
// The same from a database file, through a connection of its own (any thread).
bool CopyDatabaseFile(const QString &sourceFile, const QString &target, QString *error = nullptr);

// The file is a database of this system, not newer than this program, and whole
// (integrity check).
bool IsOwnDatabase(const QString &file, QString *error = nullptr);

enum class RestoreOutcome {
    Restored, // the chosen file's content is the database now; the replaced one was kept
    NotOurs,  // the chosen file is no database of this system, or damaged: nothing changed
    InUse,    // another program has the database open: nothing changed
    Failed    // the copy failed: the database is as before
};
// Replaces the connected database's content with the chosen file. Closes the data module's
// connection and leaves it closed; the replaced content is kept beside the database file
// (*kept names it).
RestoreOutcome Restore(TdmData &dm, const QString &chosenFile, QString *kept = nullptr, QString *error = nullptr);

// Copies, restores and compaction work on the database file; a database on a server is
// backed up by the server's own tools.
inline const QString ServerRefused =
    QStringLiteral("数据库在服务器上，请用数据库服务器的备份工具（pg_dump / pg_restore）备份和恢复！");

// Closes the connection, compacts the database file and connects again. False when the
// compaction failed (the connection is reopened all the same).
bool Compact(TdmData &dm);

} // namespace BackupStore
