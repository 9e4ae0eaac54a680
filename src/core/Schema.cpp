#include "Schema.h"
#include "Clock.h"
#include "Connection.h"
#include "DateText.h"
#include "GridDefaults.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <memory>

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
    seed.replace(QLatin1String("{TODAY}"), DateText(Clock::today()));
    c.execScript(seed);
    // The system only ever updates cfg_Grid rows, so every layout gets its rows here.
    AddMissingGridRows(c);
    c.execScript(QStringLiteral("PRAGMA user_version = %1").arg(CurrentSchemaVersion));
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

const std::vector<SchemaStep> &SchemaSteps()
{
    // Version 1 is the schema of resources/schema.sql; later versions append steps here.
    static const std::vector<SchemaStep> steps;
    return steps;
}

int SchemaVersionOf(Connection &c) { return c.scalar(QStringLiteral("PRAGMA user_version")).toInt(); }

void UpgradeSchema(Connection &c, const std::vector<SchemaStep> &steps, int target)
{
    for (const char *table : {"OperList", "cfg_Grid", "KeyValue"}) {
        if (c.tableColumns(QString::fromLatin1(table)).isEmpty())
            throw DbError(QStringLiteral("这不是本系统的数据库文件（缺少数据表 %1）！").arg(QLatin1String(table)));
    }
    int version = std::max(1, SchemaVersionOf(c));
    if (version > target)
        throw DbError(
            QStringLiteral("数据库版本为 %1，本程序只支持到版本 %2，请使用新版程序打开！").arg(version).arg(target));
    for (const SchemaStep &step : steps) {
        if (step.to <= version || step.to > target)
            continue;
        TransactionGuard tx(c);
        step.run(c);
        c.execScript(QStringLiteral("PRAGMA user_version = %1").arg(step.to));
        tx.commit();
        version = step.to;
    }
    if (SchemaVersionOf(c) != version)
        c.execScript(QStringLiteral("PRAGMA user_version = %1").arg(version));
    AddMissingGridRows(c);
}

void AddMissingGridRows(Connection &c)
{
    const ResultSet rs = c.select(QStringLiteral("select F_name, F_FieldName, F_Order from cfg_Grid"));
    QSet<QString> have;
    QHash<QString, int> lastOrder;
    for (const Row &r : rs.rows) {
        const QString layout = r.value(0).toString().toLower();
        have.insert(layout + QLatin1Char('\n') + r.value(1).toString().toLower());
        lastOrder[layout] = std::max(lastOrder.value(layout, -1), r.value(2).toInt());
    }
    const QString sql = QStringLiteral(
        "insert into cfg_Grid(F_name,F_FieldName,F_Caption,F_Width,F_Visible,F_ReadOnly,F_DisplayFormat,"
        "F_FooterValue,F_FooterType,F_Alignment,F_Order) values(:name,:field,:caption,:width,:visible,:readOnly,"
        ":format,:footerValue,:footerType,:alignment,:ord)");
    std::unique_ptr<TransactionGuard> tx;
    for (const QString &name : DefaultGridLayoutNames()) {
        const QString layout = name.toLower();
        for (const GridDefaultColumn &col : DefaultGridColumns(name)) {
            const QString field = QString::fromUtf8(col.field);
            if (have.contains(layout + QLatin1Char('\n') + field.toLower()))
                continue;
            if (!tx)
                tx = std::make_unique<TransactionGuard>(c);
            const int ord = lastOrder.value(layout, -1) + 1;
            lastOrder[layout] = ord;
            c.exec(sql, {{QStringLiteral("name"), layout},
                         {QStringLiteral("field"), field},
                         {QStringLiteral("caption"), QString::fromUtf8(col.caption)},
                         {QStringLiteral("width"), col.width},
                         {QStringLiteral("visible"), col.visible},
                         {QStringLiteral("readOnly"), col.readOnly},
                         {QStringLiteral("format"), QString::fromUtf8(col.displayFormat)},
                         {QStringLiteral("footerValue"), QString::fromUtf8(col.footerValue)},
                         {QStringLiteral("footerType"), col.footerType},
                         {QStringLiteral("alignment"), col.alignment},
                         {QStringLiteral("ord"), ord}});
        }
    }
    if (tx)
        tx->commit();
}
