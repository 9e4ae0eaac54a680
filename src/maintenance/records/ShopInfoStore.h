#pragma once
#include <QString>
#include <QVariantMap>

class TdmData;

// The shop's particulars in the one row of SysInfo.
struct ShopInfo {
    QString code, name, manager, phone, handPhone, homePage, email, enroler, mem;
    // The row as read (id 0: the table had none): a save finds it unchanged, or another
    // counter changed the particulars meanwhile.
    int id = 0;
    QVariantMap asRead;
};

namespace ShopInfoStore {

// The first row's particulars; empty texts when the table has no row. Throws DbError.
ShopInfo Load(TdmData &dm);
// Stores the particulars, trimmed, in every row; inserts the row when the table is empty.
// The row must still be as info.asRead says, and a table read empty must still be empty,
// else DbError(ChangedByOtherText, 2) and nothing is stored. After the save info holds the
// row as stored, ready for the next save. Throws DbError.
void Save(TdmData &dm, ShopInfo &info);

// The e-mail rule of the screen: letters, digits, "-", ".", "_" and "@" only, an "@" with
// something before it, no "..", and a domain of 4 or more characters whose first "." is
// followed by at least 3 more.
bool IsValidEmail(const QString &text);
// The home page as it is opened: "http:\\" put in front when it does not contain "http:".
QString HomePageText(const QString &text);

} // namespace ShopInfoStore
