#pragma once
#include <QDate>
#include <QString>
#include <QStringList>

// The automatic-backup choice and the backup taken by itself at start.
namespace AutoBackup {

enum Choice { Never = 0, EveryStart = 1, EveryMonday = 2, FirstOfMonth = 3 };

// The choice of this run: read from ibak of [config] in config.ini at its first use, so the
// screen shows the choice the start-up acts on.
int CurrentChoice();
// Stores the choice for this run and as ibak in config.ini; false when the file refused it.
bool SetChoice(int choice);
// Forgets the choice of this run (a new run reads config.ini again).
void ForgetChoice();
// How many automatic backups are kept: bakkeep of [config], 30 when missing or below 1.
int KeepCount();

// The first day of the period a backup is due for: today for every start, the Monday of
// this week, the first of this month; invalid for "never".
QDate PeriodStart(int choice, const QDate &today);
// An automatic backup's file: "auto-" + yyyyMMdd-hhmmss + ".back" (a number after the time
// when that name is taken), never the name of a backup made by hand.
QString FileName(const QDateTime &at);
// The day of an automatic backup's file name; invalid for any other name.
QDate DayOfFile(const QString &fileName);

// Due when the choice asks for backups and no backup of the period (from its first day to
// today, made by hand or automatically) lies in the folder. Every start is always due.
bool IsDue(int choice, const QDate &today, const QString &folder);
// Deletes the oldest automatic backups of the folder beyond the newest keep. Backups made by
// hand and other files are never touched. Returns the deleted names.
QStringList Prune(const QString &folder, int keep);

struct Job {
    QString dbFile;
    QString folder;
    int choice = Never;
    int keep = 30;
    QDateTime now;
    QString operName;
};
struct Result {
    enum Kind { NotDue, Taken, Failed } kind = NotDue;
    QString file;
    QString error;
    QStringList removed;
};
// Takes the due backup through connections of its own (safe on a worker thread), keeps the
// newest files and writes the log line. Never touches the data module.
Result Run(const Job &job);

// Texts of the log line and the failure message.
inline const QString LogText = QStringLiteral("系统自动备份数据！");
inline const QString FailedText = QStringLiteral("系统自动备份数据失败！");

} // namespace AutoBackup
