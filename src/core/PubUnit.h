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

// The program's folder, with a trailing separator: config.ini, data/, Qr/ and the backups.
// Normally the executable's folder (a build folder or a portable copy). The installed program,
// run from the read-only folder it was installed to, uses the user's data folder instead, made
// on the first call with the default files copied in. Chosen once per run; tests may point it
// elsewhere.
QString AppDir();
void SetAppDir(const QString &dir);

// The choice behind AppDir(): exeDir, unless it is installDir (compared as real paths), then
// dataHome + "/corvane/". Every result ends with a separator.
QString ChooseAppDir(const QString &exeDir, const QString &installDir, const QString &dataHome);
// Makes folder and copies in the default files of `from` it lacks (Qr/*.fr3, sample.xls); a
// file already there, perhaps edited by the shop, is kept. False when the folder cannot be made
// or a file not copied.
bool PrepareUserFolder(const QString &folder, const QString &from);
