#include "PubUnit.h"
#include "IniFile.h"
#include <QCoreApplication>
#include <QDir>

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
    static QString d;
    return d;
}
} // namespace

QString AppDir()
{
    QString d = appDirRef();
    if (d.isEmpty())
        d = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    if (!d.endsWith(QLatin1Char('/')))
        d += QLatin1Char('/');
    return d;
}

void SetAppDir(const QString &dir) { appDirRef() = dir; }
