#include "Application.h"
#include "EventGuard.h"
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHash>
#include <QIdentityProxyModel>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstdio>

namespace {
// Texts Qt's Chinese translation lacks.
class MissingQtTexts : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return QString();
        static const QHash<QByteArray, QString> kinds{
            {"Folder", QStringLiteral("文件夹")}, {"Drive", QStringLiteral("驱动器")},
            {"File", QStringLiteral("文件")},     {"%1 File", QStringLiteral("%1 文件")},
            {"Alias", QStringLiteral("别名")},    {"Shortcut", QStringLiteral("快捷方式")},
            {"Unknown", QStringLiteral("未知")}};
        return kinds.value(QByteArray(sourceText));
    }
};

// File sizes as a Chinese desktop writes them ("2.93 KB", not "2.93 KiB" or "2.93 kB").
class FileSizes : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex &index, int role) const override
    {
        auto *files = qobject_cast<QFileSystemModel *>(sourceModel());
        if (files && index.column() == 1 && role == Qt::DisplayRole) {
            const QModelIndex source = mapToSource(index);
            if (files->isDir(source))
                return QString();
            return QLocale()
                .formattedDataSize(files->size(source), 2, QLocale::DataSizeTraditionalFormat)
                .replace(QLatin1String("kB"), QLatin1String("KB"));
        }
        return QIdentityProxyModel::data(index, role);
    }
};

// Every file dialog of Qt's own gets the sizes above when it is first shown.
class FileDialogSizes : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            auto *dialog = qobject_cast<QFileDialog *>(watched);
            if (dialog && !dialog->proxyModel() && dialog->testOption(QFileDialog::DontUseNativeDialog))
                dialog->setProxyModel(new FileSizes(dialog));
        }
        return false;
    }
};
} // namespace

bool InstallQtTranslations()
{
    // Month and day names of the calendars, sizes in the file dialogs: the locale's, Chinese
    // whatever the system's locale is.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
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
            QCoreApplication::installTranslator(new MissingQtTexts(qApp));
            qApp->installEventFilter(new FileDialogSizes(qApp));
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
