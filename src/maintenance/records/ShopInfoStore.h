#pragma once
#include <QString>

class TdmData;

// The shop's particulars in the one row of SysInfo.
struct ShopInfo {
    QString code, name, manager, phone, handPhone, homePage, email, enroler, mem;
};

namespace ShopInfoStore {

// The first row's particulars; empty texts when the table has no row. Throws DbError.
ShopInfo Load(TdmData &dm);
// Stores the particulars, trimmed, in every row; inserts the row when the table is empty.
// Throws DbError.
void Save(TdmData &dm, const ShopInfo &info);

// The e-mail rule of the screen: letters, digits, "-", ".", "_" and "@" only, an "@" with
// something before it, no "..", and a domain of 4 or more characters whose first "." is
// followed by at least 3 more.
bool IsValidEmail(const QString &text);
// The home page as it is opened: "http:\\" put in front when it does not contain "http:".
QString HomePageText(const QString &text);

} // namespace ShopInfoStore
