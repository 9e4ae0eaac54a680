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

enum class FileCheck {
    Own,     // a whole database of this system, not newer than this program
    Missing, // no such file
    NotOurs, // no database, or one of another program
    Newer,   // of a newer program
    Damaged  // a database of this system whose pages are damaged (integrity check)
};
// What the file is; *detail says why it is not our own (for a damaged one every finding
// of the integrity check).
FileCheck CheckDatabase(const QString &file, QString *detail = nullptr);
// The file is a database of this system, not newer than this program, and whole.
bool IsOwnDatabase(const QString &file, QString *error = nullptr);

enum class RestoreOutcome {
    Restored, // the chosen file's content is the database now; the replaced one was kept
    NotOurs,  // the chosen file is no backup of this system: nothing changed
    Damaged,  // the chosen backup is damaged: nothing changed, the findings are in the log
    InUse,    // another program has the database open: nothing changed
    Failed    // the copy failed: the database is as before
};
struct RestoreResult {
    RestoreOutcome outcome = RestoreOutcome::Failed;
    QString kept;    // the replaced content, beside the database file
    QString error;   // why it was refused or failed
    QString logFile; // where the findings about a damaged backup were written; empty when unwritten
};
// Replaces the connected database's content with the chosen file. Closes the data module's
// connection and leaves it closed. The replaced content is kept beside the database file,
// for the last KeptRestores restores.
RestoreResult Restore(TdmData &dm, const QString &chosenFile);
inline constexpr int KeptRestores = 3;
// The copies of replaced content beside a database file, oldest first.
QStringList RestoreCopies(const QString &dbFile);
// The log beside a database file that damaged backups are written to.
QString RestoreLogFile(const QString &dbFile);

// Copies, restores and compaction work on the database file; a database on a server is
// backed up by the server's own tools.
inline const QString ServerRefused =
    QStringLiteral("数据库在服务器上，请用数据库服务器的备份工具（pg_dump / pg_restore）备份和恢复！");

// Closes the connection, compacts the database file and connects again. False when the
// compaction failed (the connection is reopened all the same).
bool Compact(TdmData &dm);

} // namespace BackupStore
