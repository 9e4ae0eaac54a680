#pragma once
#include <QDateTime>
#include <QString>
#include <array>

class IniFile;

// Process-wide state, one instance for the whole run.
extern const QString ProductTitle;  // "Corvane洗衣店管理软件 "
extern const QString VersionText;   // "v1.80(企业版) "
extern const QString VendorCaption; // shown, followed by two blanks, in list status bars
extern const QString AppTitle;      // task bar text
extern const QString DbPassword;    // handed to the compaction
extern const QString DbFileName;    // "Tolmira.db"

extern QString CurOperName;
extern QDateTime LoginTime;
extern std::array<QString, 16> SettingSlots; // 1..15 used
extern QString QuantityFormat, PriceFormat, AmountFormat;
extern QString ImeName;
extern IniFile *SettingsFile;

// The executable's folder with a trailing separator. Tests may point it elsewhere.
QString AppDir();
void SetAppDir(const QString &dir);
