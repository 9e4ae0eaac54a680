#include "Application.h"
#include "EventGuard.h"
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstdio>

bool InstallQtTranslations()
{
    static QTranslator *installed = nullptr;
    if (installed)
        return true;
    // A copy beside the executable comes first, so a deployed program needs no Qt install.
    const QStringList folders = {QCoreApplication::applicationDirPath() + QStringLiteral("/translations"),
                                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
    auto *tr = new QTranslator(qApp);
    for (const QString &folder : folders) {
        if (tr->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                     folder)) {
            QCoreApplication::installTranslator(tr);
            installed = tr;
            return true;
        }
    }
    delete tr;
    return false;
}

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    if (!InstallQtTranslations())
        std::fprintf(stderr, "Qt translations (qtbase_zh_CN.qm) not found; Qt dialogs stay in English\n");
}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        const QString text = FaultText(std::current_exception());
        // A fault while the message of another is up goes to the console only.
        static bool reporting = false;
        if (reporting) {
            std::fprintf(stderr, "%s\n", qPrintable(text));
            return false;
        }
        reporting = true;
        try {
            ShowMess(text, MessError);
        } catch (...) {
        }
        reporting = false;
    }
    return false;
}
