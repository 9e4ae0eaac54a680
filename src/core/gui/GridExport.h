#pragma once
#include <QString>
#include <functional>

class DBGridEh;

// Spreadsheet export of a grid (.xlsx). The workbook is written to the export folder and,
// when asked, opened with the desktop's handler for .xlsx files.

// The export of a list screen: writes a new workbook to the export folder and shows it when
// asked. A workbook that cannot be written or shown ends in the platform's error box.
bool ExportGrid(DBGridEh *grid, const QString &sheetName, bool show);

// Writes the workbook; false with a reason when it cannot be written.
bool WriteGridWorkbook(DBGridEh *grid, const QString &sheetName, const QString &path, QString *error = nullptr);

// A display pattern of the grid as a spreadsheet number format ("￥,0.00##" -> "\"￥\"#,##0.00##").
QString ExcelNumberFormat(const QString &displayPattern);

// Folder the workbooks go to; empty means the user's temporary folder.
void SetExportFolder(const QString &dir);
QString ExportFolder();
// Path of the workbook written by the last export (empty when none was written).
QString LastExportFile();

// Seams: how a written workbook is shown, and the platform's error box of a failed export.
using ExportOpener = std::function<bool(const QString &path)>;
void SetExportOpener(ExportOpener opener); // empty restores the desktop's handler
using PlatformErrorBox = std::function<void(const QString &title, const QString &text)>;
void SetPlatformErrorBox(PlatformErrorBox box); // empty restores the message box

bool OpenExportedFile(const QString &path);
void ShowPlatformError(const QString &title, const QString &text);
