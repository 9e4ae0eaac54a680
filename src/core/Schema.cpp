#include "Schema.h"
#include "Clock.h"
#include "Connection.h"
#include "DateText.h"
#include "GridDefaults.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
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
    // The server first gets the kinds and functions the tables and statements use.
    if (c.isServer())
        c.execNative(readResource(QStringLiteral("pg_jet.sql")));
    c.execScript(readResource(QStringLiteral("schema.sql")));
    QString seed = readResource(QStringLiteral("seed.sql"));
    seed.replace(QLatin1String("{TODAY}"), DateText(Clock::today()));
    c.execScript(seed);
    c.setSchemaVersion(1);
    tx.commit();
    // The later versions' steps, and every layout's cfg_Grid rows (the system only ever
    // updates them, so a layout can be saved only if its rows are there).
    UpgradeSchema(c);
}

bool CreateDefaultDatabase(const QString &filePath, QString *error)
{
    if (Connection::IsServerUri(filePath)) {
        // The database is made on the server by its administrator; it must still be empty.
        Connection c;
        if (!c.open(filePath, error, true))
            return false;
        if (!c.tableColumns(QStringLiteral("OperList")).isEmpty()) {
            if (error)
                *error = QStringLiteral("数据库已存在：") + Connection::ShownTarget(filePath);
            return false;
        }
        try {
            CreateSchemaAndSeed(c);
        } catch (const DbError &e) {
            if (error)
                *error = e.text();
            return false;
        }
        return true;
    }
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

namespace {

void addLog(Connection &c, const QString &text)
{
    const QDateTime now = Clock::now();
    c.exec(QStringLiteral("insert into LogRec(F_EmpName,F_OperType,F_OperDate,F_OperTime) values(:e,:t,:d,:h)"),
           {{QStringLiteral("e"), QStringLiteral("系统")},
            {QStringLiteral("t"), text},
            {QStringLiteral("d"), DateText(now.date())},
            {QStringLiteral("h"), TimeText(now.time())}});
}

bool taken(Connection &c, const QString &table, const QString &col, const QString &code)
{
    return c.scalar(QStringLiteral("select count(*) from %1 where %2 = :c").arg(table, col),
                    {{QStringLiteral("c"), code}})
               .toInt() > 0;
}

// Two counters could once issue one number twice. Before the number becomes unique, every
// later holder of a number gets the next free one of the same day (or a suffix), and the
// log says which, so the shop can look at them.
void renumberDuplicates(Connection &c, const QString &table, const QString &col)
{
    const ResultSet rs =
        c.select(QStringLiteral("select F_ID, %2 from %1 where %2 in (select %2 from %1 where %2 <> '' "
                                "group by %2 having count(*) > 1) order by %2, F_ID")
                     .arg(table, col));
    static const QRegularExpression dated(QStringLiteral("^([A-Za-z]{2}\\d{8})(\\d{3})$"));
    QString group;
    for (const Row &r : rs.rows) {
        const QString code = r.value(1).toString();
        if (code.compare(group, Qt::CaseInsensitive) != 0) {
            group = code; // the first holder keeps it
            continue;
        }
        QString fresh;
        const auto m = dated.match(code);
        if (m.hasMatch()) {
            const QString day = m.captured(1);
            const QString last = c.scalar(QStringLiteral("select max(%2) from %1 where %2 like :d").arg(table, col),
                                          {{QStringLiteral("d"), day + QLatin1Char('%')}})
                                     .toString();
            const int next = last.right(3).toInt() + 1;
            if (next <= 999)
                fresh = day + QStringLiteral("%1").arg(next, 3, 10, QLatin1Char('0'));
        }
        for (int n = 2; fresh.isEmpty() || taken(c, table, col, fresh); ++n)
            fresh = code + QLatin1Char('-') + QString::number(n);
        c.exec(QStringLiteral("update %1 set %2 = :c where F_ID = :id").arg(table, col),
               {{QStringLiteral("c"), fresh}, {QStringLiteral("id"), r.value(0)}});
        addLog(c, QStringLiteral("重复编号 %1 已改为 %2").arg(code, fresh));
    }
}

void uniqueNumbers(Connection &c)
{
    renumberDuplicates(c, QStringLiteral("t_client"), QStringLiteral("F_code"));
    renumberDuplicates(c, QStringLiteral("t_TPrec"), QStringLiteral("F_TPcode"));
    renumberDuplicates(c, QStringLiteral("OperList"), QStringLiteral("F_Name"));
    c.execScript(
        QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS ux_t_client_code ON t_client(F_code) WHERE F_code <> '';"
                       "CREATE UNIQUE INDEX IF NOT EXISTS ux_t_TPrec_code ON t_TPrec(F_TPcode) WHERE F_TPcode <> '';"
                       "CREATE UNIQUE INDEX IF NOT EXISTS ux_OperList_name ON OperList(F_Name) WHERE F_Name <> '';"
                       "CREATE UNIQUE INDEX IF NOT EXISTS ux_XYbillM_code ON XYbillM(F_code);"));
}

// Dates stored in other forms ("2026/12/9", "2026-12-12 00:00:00", spreadsheet serials)
// drop out of text comparisons; they are rewritten in the one stored form.
void canonicalDates(Connection &c)
{
    // A server database is made by this program or copied from a file of a later version.
    if (c.isServer())
        return;
    const ResultSet tables =
        c.select(QStringLiteral("select name from sqlite_master where type = 'table' and name not like 'sqlite%'"));
    for (const Row &t : tables.rows) {
        const QString table = t.value(0).toString();
        const ResultSet cols = c.select(QStringLiteral("PRAGMA table_info(%1)").arg(table));
        for (const Row &col : cols.rows) {
            const QString name = col.value(1).toString();
            const FieldType kind = Connection::typeFromDecl(col.value(2).toString());
            if (kind != FieldType::Date && kind != FieldType::DateTime && kind != FieldType::Time)
                continue;
            const bool timeOfDay = kind == FieldType::Time;
            const QString canonical =
                timeOfDay
                    ? QStringLiteral("%1 glob '[0-9][0-9]:[0-9][0-9]:[0-9][0-9]'")
                    : QStringLiteral("(%1 glob '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]' or (%1 glob "
                                     "'[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-9][0-9]:[0-9][0-9]:[0-9][0-9]'"
                                     " and %1 not like '% 00:00:00'))");
            const ResultSet odd =
                c.select(QStringLiteral("select rowid, %1, typeof(%1) from %2 where %1 is not null and "
                                        "(typeof(%1) <> 'text' or not ")
                             .arg(name, table) +
                         canonical.arg(name) + QStringLiteral(")"));
            for (const Row &r : odd.rows) {
                QString fixed;
                const QString type = r.value(2).toString();
                if (type == QLatin1String("integer") || type == QLatin1String("real")) {
                    const auto d = DateFromSerial(r.value(1).toDouble());
                    if (!d)
                        continue;
                    fixed = timeOfDay ? TimeText(d->time) : StoredDateText(QDateTime(d->date, d->time));
                } else {
                    fixed = CanonicalDateText(r.value(1).toString(), timeOfDay);
                }
                if (fixed == r.value(1).toString())
                    continue;
                c.exec(QStringLiteral("update %1 set %2 = :v where rowid = :id").arg(table, name),
                       {{QStringLiteral("v"), fixed}, {QStringLiteral("id"), r.value(0)}});
            }
        }
    }
}

// What the lists and the board filter on once a shop has years of orders: a member's orders
// in number and date order (with the board's money sums, so its footers read the index only),
// cancelled orders, garments still in the shop, the log's filters. Statistics follow, bounded
// so a large file is read in moments.
void listIndexes(Connection &c)
{
    c.execScript(QStringLiteral(
        "DROP INDEX IF EXISTS ix_XYbillM_khcode;"
        "CREATE INDEX IF NOT EXISTS ix_XYbillM_member ON XYbillM(F_KHcode, F_code, F_YSprice, F_SSprice, "
        "F_YHprice);"
        "CREATE INDEX IF NOT EXISTS ix_XYbillM_member_begin ON XYbillM(F_KHcode, F_beginDate, F_code);"
        "CREATE INDEX IF NOT EXISTS ix_XYbillM_cancel ON XYbillM(F_CXdate);"
        "CREATE INDEX IF NOT EXISTS ix_XYbillD_open ON XYbillD(F_IFqz, F_code);"
        "CREATE INDEX IF NOT EXISTS ix_LogRec_type ON LogRec(F_OperType);"
        "CREATE INDEX IF NOT EXISTS ix_LogRec_emp ON LogRec(F_EmpName);"
        "PRAGMA analysis_limit = 1000;"
        "ANALYZE;"));
}

// The walk-in customer ("000000") holds about a third of a shop's orders: the board lists
// them by number with its money sums. An index of those orders alone is read without testing
// each entry's customer code, which on the server halves the time of that list and its sums.
// The lines' index by order number carries what the year's lists and charts sum, so they join
// a year of orders to their lines from the index alone.
void coveringIndexes(Connection &c)
{
    c.execScript(QStringLiteral(
        "CREATE INDEX IF NOT EXISTS ix_XYbillM_walkin ON XYbillM(F_code, F_YSprice, F_SSprice, F_YHprice) "
        "WHERE F_KHcode = '000000';"
        "DROP INDEX IF EXISTS ix_XYbillD_code;"
        "CREATE INDEX ix_XYbillD_code ON XYbillD(F_code, F_FWtype, F_totalPrice, F_amount);"));
    // The file's other statistics stay as they were: measured afresh, they would lead the
    // pick-up search past the index of open orders.
    c.execScript(c.isServer() ? QStringLiteral("ANALYZE XYbillM; ANALYZE XYbillD;")
                              : QStringLiteral("PRAGMA analysis_limit = 1000; ANALYZE ix_XYbillM_walkin; "
                                               "ANALYZE ix_XYbillD_code;"));
}

// Price and characteristic codes were drawn by two counters at once on the server. Before
// they become unique (a characteristic's code within its kind), every later holder of a code
// gets the next free serial of its width (or a suffix), and the log says which.
void renumberSerialDuplicates(Connection &c, const QString &table, const QString &scope, int width)
{
    const QString key = scope.isEmpty() ? QStringLiteral("F_code") : scope + QStringLiteral(", F_code");
    const ResultSet rs = c.select(QStringLiteral("select F_ID, %2 from %1 where F_code <> '' and (%2) in (select %2 "
                                                 "from %1 where F_code <> '' group by %2 having count(*) > 1) "
                                                 "order by %2, F_ID")
                                      .arg(table, key));
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    const int codeAt = scope.isEmpty() ? 1 : 2;
    QString group;
    for (const Row &r : rs.rows) {
        const QString holder = (scope.isEmpty() ? QString() : r.value(1).toString() + QLatin1Char('\n')) +
                               r.value(codeAt).toString().toLower();
        if (holder != group) {
            group = holder; // the first holder keeps it
            continue;
        }
        const QString code = r.value(codeAt).toString();
        const QString same = scope.isEmpty() ? QString() : QStringLiteral(" and %1 = :s").arg(scope);
        const QVariantMap p = scope.isEmpty() ? QVariantMap() : QVariantMap{{QStringLiteral("s"), r.value(1)}};
        QString fresh;
        if (code.size() == width && digits.match(code).hasMatch()) {
            int highest = 0;
            for (const Row &h : c.select(QStringLiteral("select F_code from %1 where F_code <> ''").arg(table) + same,
                                         p)
                                    .rows) {
                const QString other = h.value(0).toString();
                if (other.size() == width && digits.match(other).hasMatch())
                    highest = std::max(highest, other.toInt());
            }
            if (QString::number(highest + 1).size() <= width)
                fresh = QStringLiteral("%1").arg(highest + 1, width, 10, QLatin1Char('0'));
        }
        auto holds = [&](const QString &candidate) {
            QVariantMap q = p;
            q.insert(QStringLiteral("c"), candidate);
            return c.scalar(QStringLiteral("select count(*) from %1 where F_code = :c").arg(table) + same, q).toInt() >
                   0;
        };
        for (int n = 2; fresh.isEmpty() || holds(fresh); ++n)
            fresh = code + QLatin1Char('-') + QString::number(n);
        c.exec(QStringLiteral("update %1 set F_code = :c where F_ID = :id").arg(table),
               {{QStringLiteral("c"), fresh}, {QStringLiteral("id"), r.value(0)}});
        addLog(c, QStringLiteral("重复编号 %1 已改为 %2").arg(code, fresh));
    }
}

void uniqueSerialCodes(Connection &c)
{
    renumberSerialDuplicates(c, QStringLiteral("t_FWprice"), QString(), 6);
    renumberSerialDuplicates(c, QStringLiteral("t_YWcode"), QStringLiteral("F_flag"), 3);
    c.execScript(QStringLiteral(
        "CREATE UNIQUE INDEX IF NOT EXISTS ux_t_FWprice_code ON t_FWprice(F_code) WHERE F_code <> '';"
        "CREATE UNIQUE INDEX IF NOT EXISTS ux_t_YWcode_code ON t_YWcode(F_flag, F_code) WHERE F_code <> '';"));
}

// Amounts of money become the currency type: four decimals, exact. The server converts its
// columns (a table rewritten once, its indexes with it); the file keeps doubles, written
// rounded from now on, and has the binary noise of old sums and products taken out once.
void exactMoney(Connection &c)
{
    static const char *const money[][2] = {
        {"XYbillM", "F_YSprice,F_SSprice,F_YHprice,F_XJ,F_K"},
        {"XYbillD", "F_price,F_totalprice"},
        {"tempBillD", "F_price,F_totalprice"},
        {"t_TPrec", "F_TPprice"},
        {"t_JBrec", "F_begin,F_enter,F_out,F_end,F_XJ,F_K,F_YY"},
        {"t_client", "F_XFprice,F_YEprice,F_XJ,F_K"},
        {"t_CZrec", "F_SKprice,F_SJprice"},
        {"t_FWprice", "F_price"},
        {"tempFXsr", "F_price"},
    };
    for (const auto &[tableName, columnNames] : money) {
        const QString table = QString::fromLatin1(tableName);
        const QStringList have = c.tableColumns(table);
        QStringList columns;
        for (const QString &col : QString::fromLatin1(columnNames).split(QLatin1Char(',')))
            if (have.contains(col, Qt::CaseInsensitive))
                columns << col;
        if (columns.isEmpty())
            continue;
        QStringList parts;
        if (c.isServer()) {
            for (const QString &col : columns)
                parts << QStringLiteral("ALTER COLUMN %1 TYPE numeric(19,4) USING round(%1::numeric, 4)").arg(col);
            c.execNative(QStringLiteral("ALTER TABLE %1 ").arg(table) + parts.join(QStringLiteral(", ")));
            continue;
        }
        QStringList noisy;
        for (const QString &col : columns) {
            parts << QStringLiteral("%1 = jet_money(%1)").arg(col);
            noisy << QStringLiteral("(typeof(%1) = 'real' and %1 <> jet_money(%1))").arg(col);
        }
        c.execNative(QStringLiteral("update %1 set %2 where %3")
                         .arg(table, parts.join(QStringLiteral(", ")), noisy.join(QStringLiteral(" or "))));
    }
}

} // namespace

const std::vector<SchemaStep> &SchemaSteps()
{
    // Version 1 is the schema of resources/schema.sql.
    static const std::vector<SchemaStep> steps{{2, uniqueNumbers},   {3, canonicalDates},    {4, listIndexes},
                                               {5, coveringIndexes}, {6, uniqueSerialCodes}, {7, exactMoney}};
    return steps;
}

int SchemaVersionOf(Connection &c) { return c.schemaVersion(); }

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
        c.setSchemaVersion(step.to);
        tx.commit();
        version = step.to;
    }
    if (SchemaVersionOf(c) != version)
        c.setSchemaVersion(version);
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
