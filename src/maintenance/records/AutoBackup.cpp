#include "AutoBackup.h"
#include "BackupStore.h"
#include "Clock.h"
#include "Connection.h"
#include "DateText.h"
#include "IniFile.h"
#include "PubUnit.h"
#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace AutoBackup {

namespace {
int &choiceSlot()
{
    static int choice = -1; // -1: not read yet
    return choice;
}
} // namespace

int CurrentChoice()
{
    int &c = choiceSlot();
    if (c < 0) {
        c = SettingsFile ? SettingsFile->ReadInteger(QStringLiteral("config"), QStringLiteral("ibak"), 0) : 0;
        if (c < Never || c > FirstOfMonth)
            c = Never;
    }
    return c;
}

bool SetChoice(int choice)
{
    choiceSlot() = std::clamp(choice, int(Never), int(FirstOfMonth));
    return SettingsFile && SettingsFile->WriteInteger(QStringLiteral("config"), QStringLiteral("ibak"), choiceSlot());
}

void ForgetChoice() { choiceSlot() = -1; }

int KeepCount()
{
    const int n =
        SettingsFile ? SettingsFile->ReadInteger(QStringLiteral("config"), QStringLiteral("bakkeep"), 30) : 30;
    return n < 1 ? 30 : n;
}

QDate PeriodStart(int choice, const QDate &today)
{
    switch (choice) {
    case EveryStart: return today;
    case EveryMonday: return today.addDays(1 - today.dayOfWeek());
    case FirstOfMonth: return QDate(today.year(), today.month(), 1);
    default: return {};
    }
}

namespace {
// Backup files of the folder with their days, newest first.
QList<QPair<QDate, QString>> backupFiles(const QString &folder)
{
    QList<QPair<QDate, QString>> files;
    const QStringList names = QDir(folder).entryList({QStringLiteral("dp*.back")}, QDir::Files);
    for (const QString &n : names)
        if (const QDate d = BackupStore::DayOfFile(n); d.isValid())
            files.append({d, n});
    std::sort(files.begin(), files.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    return files;
}
} // namespace

bool IsDue(int choice, const QDate &today, const QString &folder)
{
    const QDate from = PeriodStart(choice, today);
    if (!from.isValid())
        return false;
    if (choice == EveryStart)
        return true;
    for (const auto &f : backupFiles(folder))
        if (f.first >= from && f.first <= today)
            return false;
    return true;
}

QStringList Prune(const QString &folder, int keep)
{
    QStringList removed;
    const auto files = backupFiles(folder);
    for (int i = std::max(keep, 1); i < files.size(); ++i)
        if (QFile::remove(QDir(folder).filePath(files[i].second)))
            removed << files[i].second;
    return removed;
}

Result Run(const Job &job)
{
    Result r;
    if (!IsDue(job.choice, job.today, job.folder))
        return r;
    if (!BackupStore::CreateFolder(job.folder)) {
        r.kind = Result::Failed;
        r.error = QStringLiteral("目录") + job.folder + QStringLiteral(" 创建失败,请检测路径是否合法!");
        return r;
    }
    const QString target = QDir(job.folder).filePath(BackupStore::FileName(job.today));
    if (!BackupStore::CopyDatabaseFile(job.dbFile, target, &r.error)) {
        r.kind = Result::Failed;
        return r;
    }
    r.kind = Result::Taken;
    r.file = target;
    r.removed = Prune(job.folder, job.keep);
    // The line goes through a connection of this job, never the screens' one.
    Connection c;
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
