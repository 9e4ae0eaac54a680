/*
 * Reads and writes the shop's particulars kept in the SysInfo table, and holds two text rules for
 * the same screen. Load takes the first row and keeps both its texts and a copy of the raw column
 * values. Save checks, inside one transaction, that the row is still what Load saw, then writes
 * the trimmed texts and reloads, so the caller's copy matches the database for the next save.
 */
#include "ShopInfoStore.h"
#include "DataDm.h"
#include "RowCheck.h"
#include "SqlQuote.h"

namespace {
// The columns the screen writes, with the texts of the particulars in this order.
const QStringList &infoColumns()
{
    // Load copies these columns into asRead, so the map that Save passes to RequireRowAsRead holds
    // exactly them.
    static const QStringList columns{
        QStringLiteral("F_Code"),  QStringLiteral("F_Name"),      QStringLiteral("F_Manager"),
        QStringLiteral("F_Phone"), QStringLiteral("F_HandPhone"), QStringLiteral("F_Homepage"),
        QStringLiteral("F_Email"), QStringLiteral("F_Enroler"),   QStringLiteral("F_Mem")};
    return columns;
}
} // namespace

namespace ShopInfoStore {

ShopInfo Load(TdmData &dm)
{
    ShopInfo s;
    const ResultSet rs = dm.ADOcnn.select(QStringLiteral("Select * from SysInfo"));
    if (rs.rows.empty())
        return s;
    const Row &r = rs.rows.front();
    // Looks a column up by name ignoring case; a column the table lacks gives an invalid QVariant,
    // which reads as an empty text or 0.
    auto value = [&](const QString &name) {
        for (int i = 0; i < rs.fields.size(); ++i)
            if (rs.fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
                return r.value(i);
        return QVariant();
    };
    auto text = [&](const char *name) { return value(QLatin1String(name)).toString(); };
    // A missing or empty F_ID leaves id 0, which Save takes to mean the table was read empty.
    s.id = value(QStringLiteral("F_ID")).toInt();
    for (const QString &c : infoColumns())
        s.asRead.insert(c, value(c));
    s.code = text("F_Code");
    s.name = text("F_Name");
    s.manager = text("F_Manager");
    s.phone = text("F_Phone");
    s.handPhone = text("F_HandPhone");
    s.homePage = text("F_Homepage");
    s.email = text("F_Email");
    s.enroler = text("F_Enroler");
    s.mem = text("F_Mem");
    return s;
}

void Save(TdmData &dm, ShopInfo &info)
{
    TransactionGuard tx(dm.ADOcnn);
    // A row that was read must be unchanged; a table read empty and still empty gets its row
    // created; a table read empty but filled since stops the save before anything is written.
    if (info.id > 0) {
        RequireRowAsRead(dm, QStringLiteral("SysInfo"), info.id, info.asRead);
    } else if (dm.ScalarInt(QStringLiteral("select count(*) from SysInfo")) == 0) {
        // The screen expects its one row; a table left empty gets it here.
        dm.Exec(QStringLiteral("insert into SysInfo(F_Code,F_BakPath) values('','')"));
    } else {
        // Read empty, filled since by another counter.
        throw DbError(ChangedByOtherText, 2);
    }
    // Each value is trimmed and quoted before it goes into the statement; the update has no where
    // clause, so it sets every row.
    auto q = [](const QString &v) { return QuoteSql(v.trimmed()); };
    dm.Exec(QStringLiteral("Update SysInfo Set F_Code = '") + q(info.code) + QStringLiteral("',F_Name = '") +
            q(info.name) + QStringLiteral("',F_Manager = '") + q(info.manager) + QStringLiteral("',F_Phone = '") +
            q(info.phone) + QStringLiteral("',F_HandPhone = '") + q(info.handPhone) +
            QStringLiteral("',F_HomePage = '") + q(info.homePage) + QStringLiteral("',F_Email = '") + q(info.email) +
            QStringLiteral("',F_Enroler = '") + q(info.enroler) + QStringLiteral("',F_Mem = '") + q(info.mem) +
            QStringLiteral("' "));
    // Read back before commit, so the new id and as-read values come from the same transaction as
    // the write; if Load throws, commit is not reached.
    const ShopInfo stored = Load(dm);
    tx.commit();
    // info changes only after commit, so a failed save leaves the caller's id and asRead as they
    // were.
    info.id = stored.id;
    info.asRead = stored.asRead;
}

bool IsValidEmail(const QString &text)
{
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        const bool ok = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-' ||
                        u == '.' || u == '_' || u == '@';
        if (!ok)
            return false;
    }
    const qsizetype p = text.indexOf(QLatin1Char('@'));
    if (p < 0)
        return false;
    if (text.contains(QLatin1String("..")))
        return false;
    if (p == 0)
        return false;
    const QString domain = text.mid(p + 1);
    if (domain.size() < 4)
        return false;
    const qsizetype d = domain.indexOf(QLatin1Char('.')) + 1; // from 1, 0 when missing
    return d > 0 && d < domain.size() - 2;
}

QString HomePageText(const QString &text)
{
    const QString t = text.trimmed();
    // shop.example becomes http:\\shop.example; a text already holding http: is only trimmed.
    return t.contains(QLatin1String("http:")) ? t : QStringLiteral("http:\\\\") + t;
}

} // namespace ShopInfoStore
