#pragma once
#include <QString>
#include <functional>

class DBGridEh;

// Spreadsheet export of a grid (.xlsx). The workbook is written to the export folder and,
// when asked, opened with the desktop's handler for .xlsx files.

// The export of a list screen: writes a new workbook to the export folder under a wait cursor
// and a progress dialog that can cancel, tells of cut texts and extra sheets, and shows it
// when asked. A workbook that cannot be written or shown ends in the platform's error box;
// a cancelled export leaves no file and shows nothing.
bool ExportGrid(DBGridEh *grid, const QString &sheetName, bool show);

// What writing a workbook came to. Unless written, no file is left behind.
struct WorkbookOutcome {
    bool written = false;
    bool cancelled = false;
    QString error;          // why it could not be written
    qint64 rows = 0;        // data rows written
    int sheets = 0;         // sheets the rows took: more than one beyond a sheet's row limit
    int truncatedTexts = 0; // texts cut to the cell limit, each ending in CellTruncationMark
};

// Rows written so far of all rows; false cancels.
using ExportProgress = std::function<bool(qint64 done, qint64 total)>;

// Writes the workbook: row 1 the titles, then one row per record in the grid's order, each
// sheet column at its grid position and width (hidden grid columns hidden and empty). Text
// columns are written as text (leading zeros kept), yes/no and hooked cells as the grid shows
// them, numbers as numbers and dates as dates in the column's pattern or the program's.
WorkbookOutcome WriteGridWorkbook(DBGridEh *grid, const QString &sheetName, const QString &path,
                                  const ExportProgress &progress = {});

// The spreadsheet's limit of characters in a cell, and the end of a text cut to it.
inline constexpr int CellTextLimit = 32767;
extern const QString CellTruncationMark;
// Data rows one sheet takes beyond its title row; 0 restores the spreadsheet's own limit.
void SetSheetRowLimit(qint64 rows);
qint64 SheetRowLimit();

// A number display pattern as a spreadsheet number format ("￥,0.00##" -> "\"￥\"#,##0.00##").
// A pattern whose decimals are all optional ("0.##") needs two: `whole` for values it shows
// without decimals (the spreadsheet would keep the point), the other for the rest.
QString ExcelNumberFormat(const QString &displayPattern, bool whole = false);
// A date display pattern as a spreadsheet date format; literal text is quoted.
QString ExcelDateFormat(const QString &displayPattern);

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
