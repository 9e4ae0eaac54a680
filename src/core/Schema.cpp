#include "Schema.h"
#include "Clock.h"
#include "Connection.h"
#include "GridDefaults.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
QString readResource(const QString &name)
{
    QFile f(QStringLiteral(":/db/") + name);
    if (!f.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("缺少数据库脚本：") + name);
    return QString::fromUtf8(f.readAll());
}
} // namespace

void CreateSchemaAndSeed(Connection &c)
{
    TransactionGuard tx(c);
    c.execScript(readResource(QStringLiteral("schema.sql")));
    QString seed = readResource(QStringLiteral("seed.sql"));
    seed.replace(QLatin1String("{TODAY}"), Clock::today().toString(QStringLiteral("yyyy-MM-dd")));
    c.execScript(seed);
    SeedGridLayouts(c);
    tx.commit();
}

bool CreateDefaultDatabase(const QString &filePath, QString *error)
{
    QDir().mkpath(QFileInfo(filePath).absolutePath());
    if (QFileInfo::exists(filePath)) {
        if (error)
            *error = QStringLiteral("数据库文件已存在：") + filePath;
        return false;
    }
    Connection c;
    if (!c.open(filePath, error, true))
        return false;
    try {
        CreateSchemaAndSeed(c);
    } catch (const DbError &e) {
        c.close();
        QFile::remove(filePath);
        if (error)
            *error = e.text();
        return false;
    }
    return true;
}
