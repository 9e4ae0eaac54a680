/*
 * Defines the process-wide constants and settings globals, and decides which folder the program
 * uses. AppDir returns the folder set through SetAppDir if there is one. Otherwise, once a
 * QCoreApplication exists, it returns a folder that ChooseAppDir picks once per run, and when that
 * folder is not the executable's, PrepareUserFolder fills it with the default files. Before an
 * application object exists, AppDir falls back to the current directory and caches nothing.
 */
#include "PubUnit.h"
#include "IniFile.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cstdio>

// The folder the package installs the program to (set by the build).
#ifndef CORVANE_INSTALL_DIR
#define CORVANE_INSTALL_DIR ""
#endif

const QString ProductTitle = QStringLiteral("Corvane洗衣店管理软件 ");
const QString VersionText = QStringLiteral("v1.80(企业版) ");
const QString VendorCaption = QStringLiteral("Corvane软件工作室");
const QString AppTitle = QStringLiteral("Corvane洗衣店管理软件(企业版)");
const QString DbPassword = QStringLiteral("qorvamplet");
const QString DbFileName = QStringLiteral("Tolmira.db");

QString CurOperName;
QDateTime LoginTime;
std::array<QString, 16> SettingSlots;
QString QuantityFormat, PriceFormat, AmountFormat;
QString ImeName;
IniFile *SettingsFile = nullptr;

namespace {
QString &appDirRef()
{
    // This stays empty until SetAppDir is called, and setting it back to empty brings back the
    // chosen folder.
    static QString d;
    return d;
}

QString withSeparator(QString d)
{
    if (!d.endsWith(QLatin1Char('/')))
        d += QLatin1Char('/');
    return d;
}

QString chosenAppDir()
{
    // The lambda runs on the first call only, so the folder is prepared and any error is printed
    // at most once per run.
    static const QString chosen = [] {
        const QString exeDir = QCoreApplication::applicationDirPath();
        const QString dir =
            ChooseAppDir(exeDir, QStringLiteral(CORVANE_INSTALL_DIR),
                         QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
        // Saving config.ini or the database then says what failed; this says why.
        if (dir != withSeparator(exeDir) && !PrepareUserFolder(dir, exeDir))
            std::fprintf(stderr, "cannot make %s or copy the default files into it\n", qPrintable(dir));
        return dir;
    }();
    return chosen;
}
} // namespace

QString ChooseAppDir(const QString &exeDir, const QString &installDir, const QString &dataHome)
{
    // canonicalFilePath is empty for a path that does not exist, so a missing folder never counts
    // as the install folder.
    const QString exe = QFileInfo(exeDir).canonicalFilePath();
    const bool installed = !exe.isEmpty() && !installDir.isEmpty() && !dataHome.isEmpty() &&
                           exe == QFileInfo(installDir).canonicalFilePath();
    // A dataHome of "/home/u/.local/share" gives "/home/u/.local/share/corvane/".
    return withSeparator(installed ? QDir::cleanPath(dataHome + QStringLiteral("/corvane")) : exeDir);
}

bool PrepareUserFolder(const QString &folder, const QString &from)
{
    const QDir to(folder);
    // mkpath makes the folder and its Qr subfolder together.
    if (!to.mkpath(QStringLiteral("Qr")))
        return false;
    const QDir src(from);
    QStringList files = QDir(src.filePath(QStringLiteral("Qr"))).entryList({QStringLiteral("*.fr3")}, QDir::Files);
    for (QString &f : files)
        f.prepend(QStringLiteral("Qr/"));
    files << QStringLiteral("sample.xls");
    bool ok = true;
    for (const QString &f : files) {
        const QString target = to.filePath(f);
        // A target that is already there is kept, and a source that is absent is skipped without
        // counting as a failure.
        if (QFileInfo::exists(target) || !QFileInfo::exists(src.filePath(f)))
            continue;
        // The installed originals are read-only; the shop's copy must take its edits.
        if (QFile::copy(src.filePath(f), target))
            QFile::setPermissions(target, QFile::permissions(target) | QFile::ReadOwner | QFile::WriteOwner);
        else
            ok = false;
    }
    return ok;
}

QString AppDir()
{
    QString d = appDirRef();
    if (d.isEmpty())
        return QCoreApplication::instance() ? chosenAppDir() : withSeparator(QDir::currentPath());
    return withSeparator(d);
}

void SetAppDir(const QString &dir) { appDirRef() = dir; }
