/*
 * Decides whether an automatic backup is due, takes it, trims old ones and logs it. The choice
 * comes from config.ini and is cached for the run in one slot that CurrentChoice, SetChoice and
 * ForgetChoice share. Run is the entry point: IsDue checks the period against the days read from
 * both backup name forms, BackupStore copies the database under a name of the form
 * auto-yyyyMMdd-hhmmss[-n].back, Prune deletes the oldest automatic files, and a connection owned
 * by the job writes the log line.
 */
#include "AutoBackup.h"
#include "BackupStore.h"
#include "Clock.h"
#include "Connection.h"
#include "DateText.h"
#include "IniFile.h"
#include "PubUnit.h"
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

namespace AutoBackup {

namespace {
int &choiceSlot()
{
    // Shared by CurrentChoice, SetChoice and ForgetChoice. It holds -1 until config.ini has been
    // read.
    static int choice = -1; // -1: not read yet
    return choice;
}
} // namespace

int CurrentChoice()
{
    int &c = choiceSlot();
    if (c < 0) {
        // With no settings file the choice is 0 (Never). A stored value outside 0..3, such as 7,
        // also becomes Never.
        c = SettingsFile ? SettingsFile->ReadInteger(QStringLiteral("config"), QStringLiteral("ibak"), 0) : 0;
        if (c < Never || c > FirstOfMonth)
            c = Never;
    }
    return c;
}

bool SetChoice(int choice)
{
    // Out-of-range input is pulled into 0..3, so 5 becomes FirstOfMonth and -2 becomes Never. The
    // cache keeps the value even when the file write fails.
    choiceSlot() = std::clamp(choice, int(Never), int(FirstOfMonth));
    return SettingsFile && SettingsFile->WriteInteger(QStringLiteral("config"), QStringLiteral("ibak"), choiceSlot());
}

void ForgetChoice() { choiceSlot() = -1; }

int KeepCount()
{
    const int n =
        SettingsFile ? SettingsFile->ReadInteger(QStringLiteral("config"), QStringLiteral("bakkeep"), 30) : 30;
    // A stored 0 or a negative number falls back to 30.
    return n < 1 ? 30 : n;
}

QDate PeriodStart(int choice, const QDate &today)
{
    switch (choice) {
    case EveryStart: return today;
    // dayOfWeek counts Monday as 1 and Sunday as 7. A Wednesday (3) goes back 2 days to Monday; a
    // Sunday goes back 6.
    case EveryMonday: return today.addDays(1 - today.dayOfWeek());
    case FirstOfMonth: return QDate(today.year(), today.month(), 1);
    default: return {};
    }
}

QString FileName(const QDateTime &at)
{
    // The fixed part "auto-" plus 8 digits, a dash and 6 digits is 20 characters long. Prune
    // relies on that length.
    return QStringLiteral("auto-") + at.toString(QStringLiteral("yyyyMMdd-hhmmss")) + QStringLiteral(".back");
}

QDate DayOfFile(const QString &fileName)
{
    // The optional -n matches the numbered names that Run makes when two backups fall in the same
    // second.
    static const QRegularExpression re(QStringLiteral("^auto-(\\d{8})-\\d{6}(-\\d+)?\\.back$"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(fileName);
    return m.hasMatch() ? QDate::fromString(m.captured(1), QStringLiteral("yyyyMMdd")) : QDate();
}

namespace {
// The days of the folder's backups made by hand and automatically.
QList<QDate> backupDays(const QString &folder)
{
    QList<QDate> days;
    // The automatic name form is tried first, then the hand-made dp form. A .back file of neither
    // form is ignored.
    for (const QString &n : QDir(folder).entryList({QStringLiteral("*.back")}, QDir::Files))
        if (const QDate d = DayOfFile(n).isValid() ? DayOfFile(n) : BackupStore::DayOfFile(n); d.isValid())
            days << d;
    return days;
}
} // namespace

bool IsDue(int choice, const QDate &today, const QString &folder)
{
    const QDate from = PeriodStart(choice, today);
    if (!from.isValid())
        return false;
    // Every start is due without the folder being read.
    if (choice == EveryStart)
        return true;
    for (const QDate &d : backupDays(folder))
        if (d >= from && d <= today)
            return false;
    return true;
}

QStringList Prune(const QString &folder, int keep)
{
    // Names of one form sort by their time, and a same-second number after it.
    QStringList automatic;
    for (const QString &n : QDir(folder).entryList({QStringLiteral("auto-*.back")}, QDir::Files))
        if (DayOfFile(n).isValid())
            automatic << n;
    // Sorts newest first. The 20-character time prefix compares as text in time order. A name
    // without a number yields "back" after position 21, which converts to 0, so within one second
    // "-3" comes before "-2", which comes before the plain name.
    std::sort(automatic.begin(), automatic.end(), [](const QString &a, const QString &b) {
        if (a.left(20) != b.left(20))
            return a.left(20) > b.left(20);
        return a.mid(21).section(QLatin1Char('.'), 0, 0).toInt() > b.mid(21).section(QLatin1Char('.'), 0, 0).toInt();
    });
    QStringList removed;
    // Indices from keep onward are the oldest files. A keep below 1 is treated as 1, so the newest
    // file always stays. A file that could not be removed is not listed.
    for (qsizetype i = std::max(keep, 1); i < automatic.size(); ++i)
        if (QFile::remove(QDir(folder).filePath(automatic[i])))
            removed << automatic[i];
    return removed;
}

Result Run(const Job &job)
{
    Result r;
    // When no backup is due, the result stays NotDue with no file and no error.
    if (!IsDue(job.choice, job.now.date(), job.folder))
        return r;
    if (!BackupStore::CreateFolder(job.folder)) {
        r.kind = Result::Failed;
        r.error = QStringLiteral("目录") + job.folder + QStringLiteral(" 创建失败,请检测路径是否合法!");
        return r;
    }
    // A name of its own: an automatic backup never replaces another backup.
    const QString name = FileName(job.now);
    QString target = QDir(job.folder).filePath(name);
    // If the name is taken, ".back" is chopped off and "-2.back", then "-3.back" and so on is
    // tried until the name is free.
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = QDir(job.folder).filePath(name.chopped(5) + QStringLiteral("-%1.back").arg(n));
    // The copy is written beside the target and checked before it takes the name. On failure
    // r.error carries the reason and nothing is pruned.
    if (!BackupStore::CopyDatabaseFile(job.dbFile, target, &r.error)) {
        r.kind = Result::Failed;
        return r;
    }
    r.kind = Result::Taken;
    r.file = target;
    // Pruning runs only after a successful copy, so the new file is among the newest kept.
    r.removed = Prune(job.folder, job.keep);
    // The line goes through a connection of this job, never the screens' one.
    Connection c;
    // If this connection cannot open, the result is still Taken, just without a log line.
    if (c.open(job.dbFile)) {
        const QDateTime now = Clock::now();
        try {
            c.exec(QStringLiteral("insert into LogRec(F_EmpName,F_OperType,F_OperDate,F_OperTime) "
                                  "values(:EmpName,:OperType,:OperDate,:OperTime)"),
                   {{QStringLiteral("EmpName"), job.operName},
                    {QStringLiteral("OperType"), LogText},
                    {QStringLiteral("OperDate"), DateText(now.date())},
                    {QStringLiteral("OperTime"), TimeText(now.time())}});
        } catch (...) {
            // Logging never spoils a backup that was taken.
        }
    }
    return r;
}

} // namespace AutoBackup
