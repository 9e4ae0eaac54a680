#include "DataDm.h"
#include "Clock.h"
#include "IniFile.h"
#include "PubUnit.h"
#include "SqlQuote.h"
#include "SupportLib.h"

TdmData *dmData = nullptr;

TdmData::TdmData(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("dmData"));
    QryPub = new Dataset(&ADOcnn, QStringLiteral("QryPub"), this);
    QryTemp = new Dataset(&ADOcnn, QStringLiteral("QryTemp"), this);
    if (!dmData)
        dmData = this;
}

TdmData::~TdmData()
{
    if (dmData == this)
        dmData = nullptr;
}

QString TdmData::DataFolder()
{
    QString ds;
    if (SettingsFile)
        ds = SettingsFile->ReadString(QStringLiteral("config"), QStringLiteral("ds"));
    // The value is used exactly as read; only an empty or blank one falls back.
    if (ds.trimmed().isEmpty())
        return AppDir() + QStringLiteral("data/");
    return ds;
}

bool TdmData::ConnectTo(const QString &filePath, QString *error)
{
    QryPub->close();
    QryTemp->close();
    IsConnected = ADOcnn.open(filePath, error);
    return IsConnected;
}

bool TdmData::DeleteByID(const QString &table, int id)
{
    QryPub->close();
    QryPub->setSql(QStringLiteral("delete from ") + table + QStringLiteral(" where F_ID = ") + QString::number(id));
    try {
        QryPub->execSql();
        return true;
    } catch (const DbError &) {
        ShowMess(DmText::DeleteFailed, MessError);
        return false;
    }
}

bool TdmData::ExecStatement(const QString &sql)
{
    QryPub->close();
    QryPub->clearParams();
    QryPub->setSql(sql);
    try {
        QryPub->execSql();
        return true;
    } catch (const DbError &) {
        ShowMess(DmText::OperFailed, MessError);
        return false;
    }
}

QString TdmData::QueryString(const QString &sql)
{
    QryTemp->close();
    QryTemp->clearParams();
    QryTemp->setSql(sql);
    try {
        QryTemp->open();
        if (QryTemp->isEmpty() || QryTemp->fieldCount() == 0)
            return {};
        return Dataset::displayText(QryTemp->value(0), QryTemp->field(0).type);
    } catch (const DbError &) {
        ShowMess(DmText::OperFailed, MessError);
        return {};
    }
}

double TdmData::QueryFloat(const QString &sql)
{
    QryTemp->close();
    QryTemp->clearParams();
    QryTemp->setSql(sql);
    try {
        QryTemp->open();
        if (QryTemp->isEmpty() || QryTemp->fieldCount() == 0)
            return 0;
        const QVariant v = QryTemp->value(0);
        if (v.isNull())
            return 0;
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok)
            throw DbError(QStringLiteral("不是数值"));
        return d;
    } catch (const DbError &) {
        ShowMess(DmText::OperFailed, MessError);
        return 0;
    }
}

int TdmData::QueryInt(const QString &sql) { return int(std::llround(QueryFloat(sql))); }

bool TdmData::OpenQuery(const QString &sql, Dataset *query)
{
    if (!query)
        return false;
    query->close();
    query->setSql(sql);
    try {
        query->open();
        return true;
    } catch (const DbError &) {
        query->close();
        ShowMess(DmText::OpenFailed, MessError);
        return false;
    }
}

QStringList TdmData::ComboItems(const QString &sql)
{
    QStringList items;
    QryTemp->close();
    QryTemp->clearParams();
    QryTemp->setSql(sql);
    try {
        QryTemp->open();
        for (int r = 0; r < QryTemp->recordCount(); ++r) {
            const QString v = QryTemp->textAt(r, 0);
            if (!v.trimmed().isEmpty())
                items << v;
        }
    } catch (const DbError &) {
        ShowMess(DmText::OperFailed, MessError);
    }
    return items;
}

void TdmData::WriteLog(const QString &operText)
{
    QryTemp->close();
    QryTemp->clearParams();
    QryTemp->setSql(QStringLiteral("insert into LogRec(F_EmpName,F_OperType,F_OperDate,F_OperTime) "
                                   "values(:EmpName,:OperType,:OperDate,:OperTime)"));
    const QDateTime now = Clock::now();
    QryTemp->setParam(QStringLiteral("EmpName"), CurOperName);
    QryTemp->setParam(QStringLiteral("OperType"), operText);
    QryTemp->setParam(QStringLiteral("OperDate"), now.date().toString(QStringLiteral("yyyy-MM-dd")));
    QryTemp->setParam(QStringLiteral("OperTime"), now.time().toString(QStringLiteral("hh:mm:ss")));
    try {
        QryTemp->execSql();
    } catch (...) {
        // Logging never interrupts the caller.
    }
    QryTemp->clearParams();
}

QString TdmData::nextCode(const QString &sql, const QString &head0, int width)
{
    QryTemp->close();
    QryTemp->clearParams();
    QryTemp->setSql(sql);
    QryTemp->open(); // throws: the caller's action is abandoned
    QString s;
    if (!QryTemp->isEmpty() && QryTemp->fieldCount() > 0)
        s = Dataset::displayText(QryTemp->value(0), QryTemp->field(0).type);
    QString head, serial;
    if (!s.isEmpty()) {
        head = s.left(std::max<qsizetype>(0, s.size() - width));
        serial = s.right(width);
    } else {
        head = head0;
        serial = QString(width, QLatin1Char('0'));
    }
    for (QChar ch : serial)
        if (!ch.isDigit() || ch.unicode() > '9')
            throw DbError(QStringLiteral("\"") + serial + QStringLiteral("\" 不是有效的整数"));
    bool ok = false;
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

QString TdmData::NextSerialCode(const QString &sql, int width) { return nextCode(sql, QString(), width); }

bool TdmData::HasPermission(const QString &code)
{
    return QueryInt(QStringLiteral("Select o.F_ID from OperLimit as O left join Limits as l On O.F_lmtName = L.F_name "
                                   "Where (O.F_OperName = '") +
                    QuoteSql(CurOperName) + QStringLiteral("')And(l.F_code = '") + QuoteSql(code) +
                    QStringLiteral("') ")) > 0;
}

QString TdmData::NumberFormat(int decimals, int kind)
{
    QString p;
    switch (kind) {
    case 1:
        p = QStringLiteral("0.");
        for (int i = 0; i < decimals; ++i)
            p += QLatin1Char('#');
        break;
    case 2:
    case 3:
        p = QStringLiteral("￥,0.");
        for (int i = 0; i < decimals; ++i)
            p += i < 2 ? QLatin1Char('0') : QLatin1Char('#');
        break;
    default:
        break;
    }
    return p;
}

void TdmData::AdjustMemberBalance(const QString &memberCode, int direction, double amount)
{
    QryPub->close();
    QryPub->clearParams();
    QryPub->setSql(direction == 0
                       ? QStringLiteral("update t_client set F_YEprice = F_YEprice - :rPrice where F_code = :code ")
                       : QStringLiteral("update t_client set F_YEprice = F_YEprice + :rPrice where F_code = :code "));
    QryPub->setParam(QStringLiteral("rPrice"), amount);
    QryPub->setParam(QStringLiteral("code"), memberCode);
    QryPub->execSql(); // catches nothing: the payment window's action is abandoned on failure
    QryPub->clearParams();
}

void TdmData::LoadSettingSlots()
{
    for (QString &s : SettingSlots)
        s.clear();
    QryPub->close();
    QryPub->clearParams();
    QryPub->setSql(QStringLiteral("select * from KeyValue order by F_ID"));
    try {
        QryPub->open();
        int pos = 1;
        for (QryPub->first(); !QryPub->eof() && pos <= 15; QryPub->next(), ++pos)
            SettingSlots[pos] = QryPub->asString(QStringLiteral("F_Value"));
    } catch (const DbError &) {
        ShowMess(DmText::OperFailed, MessError);
    }
    ComputeSettingFormats();
}

int TdmData::SlotDecimals(const QString &slot)
{
    // A missing row or a non-number gives 2 decimals instead of a conversion failure.
    bool ok = false;
    const int d = slot.trimmed().toInt(&ok);
    return ok && d >= 0 && d <= 8 ? d : 2;
}

void TdmData::ComputeSettingFormats()
{
    QuantityFormat = NumberFormat(SlotDecimals(SettingSlots[12]), 1);
    PriceFormat = NumberFormat(SlotDecimals(SettingSlots[13]), 2);
    AmountFormat = NumberFormat(SlotDecimals(SettingSlots[14]), 3);
}
