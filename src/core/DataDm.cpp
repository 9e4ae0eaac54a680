/*
 * Holds the program's one database Connection and two shared Datasets, and offers two layers of
 * calls over it. The lower layer passes DbError up to the caller. The screen layer catches
 * DbError, shows it through ShowMess with failText, and returns false, zero or empty. Code numbers
 * come from nextCode: it first takes LockNumbering's advisory lock, then reads the caller's query
 * for the latest code and increments its trailing digits. LoadSettingSlots fills SettingSlots,
 * then ComputeSettingFormats derives the three number formats from slots 12 to 14.
 */
#include "DataDm.h"
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>
#include "Clock.h"
#include "DateText.h"
#include "IniFile.h"
#include "PubUnit.h"
#include "Schema.h"
#include "SettingsStore.h"
#include "SqlQuote.h"
#include "SupportLib.h"

// Set by the first TdmData constructed and cleared only when that same instance is destroyed; a
// later instance leaves it pointing at the first.
TdmData *dmData = nullptr;

TdmData::TdmData(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("dmData"));
    // Both shared queries run on ADOcnn and are children of this object, so Qt deletes them with
    // it.
    QryPub = new Dataset(&ADOcnn, QStringLiteral("QryPub"), this);
    QryTemp = new Dataset(&ADOcnn, QStringLiteral("QryTemp"), this);
    // A broken server link is not claimed as connected until a statement opened it again.
    ADOcnn.setLinkWatcher([this](bool up) { IsConnected = up; });
    if (!dmData)
        dmData = this;
}

TdmData::~TdmData()
{
    if (dmData == this)
        dmData = nullptr;
}

QString TdmData::ConfiguredFolder()
{
    // Without a settings file no folder is configured, and DataFolder falls back to the
    // application's data folder.
    if (!SettingsFile)
        return {};
    // Read as Windows reads ini values: blanks and surrounding quotes are not part of it.
    QString ds = SettingsFile->ReadString(QStringLiteral("config"), QStringLiteral("ds")).trimmed();
    // A padded, quoted value such as  "abc"  becomes abc; a lone quote or a mismatched pair such
    // as "abc' is kept as written.
    if (ds.size() >= 2 && (ds.front() == QLatin1Char('"') || ds.front() == QLatin1Char('\'')) && ds.back() == ds.front())
        ds = ds.mid(1, ds.size() - 2).trimmed();
    return ds;
}

QString TdmData::DataFolder()
{
    // Otherwise used as written: the file name follows it directly.
    const QString ds = ConfiguredFolder();
    return ds.isEmpty() ? AppDir() + QStringLiteral("data/") : ds;
}

QString TdmData::ConfiguredServer()
{
    if (!SettingsFile)
        return {};
    auto key = [](const char *k) {
        return SettingsFile->ReadString(QStringLiteral("server"), QLatin1String(k)).trimmed();
    };
    const QString host = key("host"), port = key("port"), database = key("database"), user = key("user"),
                  service = key("service");
    // With neither a database nor a service named, no server is configured and the result is
    // empty.
    if (database.isEmpty() && service.isEmpty())
        return {};
    QUrl url;
    url.setScheme(QStringLiteral("postgresql"));
    url.setHost(host);
    // A port of zero, a negative port or text that is not a number is left out of the URI.
    if (port.toInt() > 0)
        url.setPort(port.toInt());
    url.setPath(QLatin1Char('/') + database);
    QUrlQuery q;
    if (!user.isEmpty())
        q.addQueryItem(QStringLiteral("user"), user);
    if (!service.isEmpty())
        q.addQueryItem(QStringLiteral("service"), service);
    // Every URI carries a connect timeout of five seconds.
    q.addQueryItem(QStringLiteral("connect_timeout"), QStringLiteral("5"));
    url.setQuery(q);
    return url.toString(QUrl::FullyEncoded);
}

bool TdmData::ConnectTo(const QString &filePath, QString *error)
{
    // Both shared queries are closed before the connection is replaced, so neither keeps rows from
    // the previous database.
    QryPub->close();
    QryTemp->close();
    // Cleared on every attempt, so it describes only this call's outcome.
    SchemaRefused = false;
    IsConnected = ADOcnn.open(filePath, error);
    if (!IsConnected)
        return false;
    try {
        // A schema the upgrade refuses arrives as DbError: the file is closed again and
        // SchemaRefused tells the caller why the result is false. Other exception types are not
        // caught here.
        UpgradeSchema(ADOcnn);
    } catch (const DbError &e) {
        ADOcnn.close();
        IsConnected = false;
        SchemaRefused = true;
        if (error)
            *error = e.text();
    }
    return IsConnected;
}

namespace {
// The operation's own text, and what the clerk can do about a database fault.
QString failText(const QString &text, const DbError &e)
{
    // The database's own error text is added on a second line only when IsDatabaseFault accepts
    // the error; otherwise only the operation's text is shown.
    return IsDatabaseFault(e) ? text + QLatin1Char('\n') + e.text() : text;
}
} // namespace

int TdmData::Exec(const QString &sql, const QVariantMap &params) { return ADOcnn.exec(sql, params); }

QVariant TdmData::Scalar(const QString &sql, const QVariantMap &params) { return ADOcnn.scalar(sql, params); }

QString TdmData::valueText(const QString &sql, const QVariantMap &params)
{
    const ResultSet rs = ADOcnn.select(sql, params);
    if (rs.rows.empty() || rs.fields.isEmpty())
        return {};
    // Only the first row's first column counts, formatted by its field type as a grid shows it; no
    // rows or no columns give an empty string.
    return Dataset::displayText(rs.rows.front().value(0), rs.fields.front().type);
}

QString TdmData::ScalarText(const QString &sql, const QVariantMap &params) { return valueText(sql, params); }

double TdmData::ScalarFloat(const QString &sql, const QVariantMap &params)
{
    const QVariant v = ADOcnn.scalar(sql, params);
    if (v.isNull())
        return 0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    // A value that does not convert, such as text, throws rather than reading as 0.
    if (!ok)
        throw DbError(QStringLiteral("不是数值：") + v.toString());
    return d;
}

int TdmData::ScalarInt(const QString &sql, const QVariantMap &params)
{
    // Rounded half away from zero: 2.5 gives 3, -2.5 gives -3.
    return int(std::llround(ScalarFloat(sql, params)));
}

QStringList TdmData::TextColumn(const QString &sql, const QVariantMap &params)
{
    const ResultSet rs = ADOcnn.select(sql, params);
    QStringList items;
    if (rs.fields.isEmpty())
        return items;
    for (const Row &r : rs.rows) {
        const QString v = Dataset::displayText(r.value(0), rs.fields.front().type);
        if (!v.trimmed().isEmpty())
            items << v;
    }
    return items;
}

void TdmData::Open(Dataset &query, const QString &sql)
{
    // Closed first, so a failing statement cannot leave the previous rows showing under the new
    // SQL.
    query.close();
    query.setSql(sql);
    try {
        query.open();
    } catch (...) {
        query.close();
        throw;
    }
}

bool TdmData::DeleteByID(const QString &table, int id)
{
    try {
        // The id is formatted as a number, while the table name is inserted as given.
        ADOcnn.exec(QStringLiteral("delete from ") + table + QStringLiteral(" where F_ID = ") + QString::number(id));
        return true;
    } catch (const DbError &e) {
        ShowMess(failText(DmText::DeleteFailed, e), MessError);
        return false;
    }
}

bool TdmData::ExecStatement(const QString &sql)
{
    try {
        ADOcnn.exec(sql);
        return true;
    } catch (const DbError &e) {
        ShowMess(failText(DmText::OperFailed, e), MessError);
        return false;
    }
}

QString TdmData::QueryString(const QString &sql)
{
    try {
        return valueText(sql, {});
    } catch (const DbError &e) {
        ShowMess(failText(DmText::OperFailed, e), MessError);
        return {};
    }
}

double TdmData::QueryFloat(const QString &sql)
{
    try {
        return ScalarFloat(sql);
    } catch (const DbError &e) {
        ShowMess(failText(DmText::OperFailed, e), MessError);
        return 0;
    }
}

int TdmData::QueryInt(const QString &sql) { return int(std::llround(QueryFloat(sql))); }

bool TdmData::OpenQuery(const QString &sql, Dataset *query)
{
    if (!query)
        return false;
    try {
        Open(*query, sql);
        return true;
    } catch (const DbError &e) {
        ShowMess(failText(DmText::OpenFailed, e), MessError);
        return false;
    }
}

QStringList TdmData::ComboItems(const QString &sql)
{
    try {
        return TextColumn(sql);
    } catch (const DbError &e) {
        ShowMess(failText(DmText::OperFailed, e), MessError);
        return {};
    }
}

void TdmData::WriteLog(const QString &operText)
{
    // The moment is read once, so the date and time columns describe the same instant.
    const QDateTime now = Clock::now();
    try {
        ADOcnn.exec(QStringLiteral("insert into LogRec(F_EmpName,F_OperType,F_OperDate,F_OperTime) "
                                   "values(:EmpName,:OperType,:OperDate,:OperTime)"),
                    {{QStringLiteral("EmpName"), CurOperName},
                     {QStringLiteral("OperType"), operText},
                     {QStringLiteral("OperDate"), DateText(now.date())},
                     {QStringLiteral("OperTime"), TimeText(now.time())}});
    } catch (...) {
        // Logging never interrupts the caller.
    }
}

void TdmData::LockNumbering(const QString &table)
{
    // Only a server connection inside an open transaction locks; pg_advisory_xact_lock holds until
    // that transaction ends.
    if (!ADOcnn.isServer() || ADOcnn.transactionDepth() == 0)
        return;
    // The same key on every counter: a hash of the table's name that does not vary by process.
    quint32 key = 2166136261u;
    // Trimming and lowering first make " Bill" and "bill" share one key; each UTF-8 byte is folded
    // in by xor and then multiply, wrapping at 32 bits.
    for (const char ch : table.trimmed().toLower().toUtf8())
        key = (key ^ quint8(ch)) * 16777619u;
    // The unsigned hash is passed as a signed 32-bit value because the two-key form of
    // pg_advisory_xact_lock takes two int4 keys.
    ADOcnn.execNative(QStringLiteral("SELECT pg_advisory_xact_lock(%1, %2)")
                          .arg(0x436f7276) // the program's own lock space
                          .arg(qint32(key)));
}

QString TdmData::nextCode(const QString &sql, const QString &head0, int width)
{
    // The table the number is drawn over.
    static const QRegularExpression from(QStringLiteral("\\bfrom\\s+\\[?(\\w+)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = from.match(sql);
    // When no table name follows "from", the whole statement is hashed instead, so identical
    // statements still wait for each other.
    LockNumbering(m.hasMatch() ? m.captured(1) : sql);
    const QString s = valueText(sql, {}); // throws: the caller's action is abandoned
    QString head, serial;
    if (!s.isEmpty()) {
        // The last width characters are the serial and the rest is the head; a code shorter than
        // width is all serial, with an empty head.
        head = s.left(std::max<qsizetype>(0, s.size() - width));
        serial = s.right(width);
    } else {
        // head0 is used only when the query finds no code; a found code keeps its own head.
        head = head0;
        serial = QString(width, QLatin1Char('0'));
    }
    // Only ASCII digits pass: isDigit also accepts digits of other scripts, which the unicode()
    // check turns away.
    for (QChar ch : serial)
        if (!ch.isDigit() || ch.unicode() > '9')
            throw DbError(QStringLiteral("\"") + serial + QStringLiteral("\" 不是有效的整数"));
    bool ok = false;
    // A leading 1 keeps the zeros through the conversion. Serial 0042 becomes 10042, plus one is
    // 10043, and mid(1) gives 0043. Serial 9999 becomes 20000 and then 0000, which is refused
    // below as exhausted.
    const qlonglong n = (QStringLiteral("1") + serial).toLongLong(&ok);
    if (!ok)
        throw DbError(QStringLiteral("\"") + serial + QStringLiteral("\" 不是有效的整数"));
    QString next = QString::number(n + 1).mid(1);
    // Past the last serial the number would wrap to one already issued.
    if (next.size() > serial.size() || (serial.size() == width && next == QString(width, QLatin1Char('0'))))
        throw DbError(DmText::SerialExhausted);
    return head + next.right(width);
}

QString TdmData::NextDatedCode(const QString &sql, const QString &prefix, int width)
{
    return nextCode(sql, prefix + Clock::today().toString(QStringLiteral("yyyyMMdd")), width);
}

// With no head, the first code is width zeros plus one, for example 0001 for width 4.
QString TdmData::NextSerialCode(const QString &sql, int width) { return nextCode(sql, QString(), width); }

bool TdmData::HasPermission(const QString &code)
{
    // Both names go through QuoteSql. A match with a positive F_ID grants the permission, and a
    // failed query shows its message and counts as no permission.
    return QueryInt(QStringLiteral("Select o.F_ID from OperLimit as O left join Limits as l On O.F_lmtName = L.F_name "
                                   "Where (O.F_OperName = '") +
                    QuoteSql(CurOperName) + QStringLiteral("')And(l.F_code = '") + QuoteSql(code) +
                    QStringLiteral("') ")) > 0;
}

QString TdmData::NumberFormat(int decimals, int kind)
{
    QString p;
    switch (kind) {
    // Kind 1 gives optional decimals only: 3 gives 0.###.
    case 1:
        p = QStringLiteral("0.");
        for (int i = 0; i < decimals; ++i)
            p += QLatin1Char('#');
        break;
    case 2:
    case 3:
        // Kinds 2 and 3 carry the currency sign and the thousands separator, with up to two fixed
        // decimals and the rest optional: 4 gives ￥,0.00##. Any other kind gives an empty format.
        p = QStringLiteral("￥,0.");
        for (int i = 0; i < decimals; ++i)
            p += i < 2 ? QLatin1Char('0') : QLatin1Char('#');
        break;
    default: break;
    }
    return p;
}

// Direction 0 subtracts the amount from the member's balance; any other direction adds it.
void TdmData::AdjustMemberBalance(const QString &memberCode, int direction, double amount)
{
    // Catches nothing: the payment window's action is abandoned on failure.
    ADOcnn.exec(direction == 0
                    ? QStringLiteral("update t_client set F_YEprice = F_YEprice - :rPrice where F_code = :code ")
                    : QStringLiteral("update t_client set F_YEprice = F_YEprice + :rPrice where F_code = :code "),
                {{QStringLiteral("rPrice"), amount}, {QStringLiteral("code"), memberCode}});
}

void TdmData::LoadSettingSlots()
{
    // Emptied first, so if Load throws, every slot reads as empty and the formats fall back to two
    // decimals.
    for (QString &s : SettingSlots)
        s.clear();
    try {
        SettingSlots = SettingsStore(*this).Load();
    } catch (const DbError &e) {
        ShowMess(failText(DmText::OperFailed, e), MessError);
    }
    ComputeSettingFormats();
}

int TdmData::SlotDecimals(const QString &slot)
{
    // A missing row or a non-number gives 2 decimals instead of a conversion failure.
    bool ok = false;
    const int d = slot.trimmed().toInt(&ok);
    // The accepted range is 0 to 8: "3" gives 3, while "9" or "-1" give 2.
    return ok && d >= 0 && d <= 8 ? d : 2;
}

void TdmData::ComputeSettingFormats()
{
    // Slot 12 gives the quantity format (kind 1), slot 13 the price format (kind 2) and slot 14
    // the amount format (kind 3); for example, 3 in slot 13 gives ￥,0.00#.
    QuantityFormat = NumberFormat(SlotDecimals(SettingSlots[12]), 1);
    PriceFormat = NumberFormat(SlotDecimals(SettingSlots[13]), 2);
    AmountFormat = NumberFormat(SlotDecimals(SettingSlots[14]), 3);
}
