#pragma once
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <optional>

// One worksheet read as a table. Its first row with any text gives the column names; columns
// without a name are not kept, nor are rows without text in a named column. Cells are texts
// as the sheet holds them: numbers in their shortest exact form, cells formatted as dates as
// "yyyy-MM-dd[ hh:mm:ss]" when the format says so.
struct SheetTable {
    QString name;
    QStringList columns;
    QVector<QStringList> rows; // each as wide as columns
    QVector<int> lines;        // each row's number in the sheet, counted from the row under the names
    // Position of a column by its name, blanks around it and letter case ignored; -1 when missing.
    int columnIndex(const QString &name) const;
};

// A spreadsheet file for the import: .xls (Excel 97 to 2003), .xlsx or .csv (UTF-8, or the
// Chinese Windows code page when it is not UTF-8). The kind is read from the file's first
// bytes, so a misnamed file still opens. Only cells with text are kept, so a stray value far
// down or far right costs nothing; a workbook beyond what the limits allow is refused before
// it can take the memory.
class Workbook {
public:
    enum class Failure { None, Unreadable, TooLarge, Cancelled };
    // Told the work done so far of a whole (in any unit); false stops the reading.
    using Progress = std::function<bool(qint64 done, qint64 total)>;
    struct Options {
        Progress progress;
        qint64 maxCells = 3'000'000;  // cells kept over all sheets, blank ones of kept rows included
        qint64 maxChars = 24'000'000; // characters of the kept texts
    };
    // Reads every sheet; nullopt when the file is missing, unreadable, too large or the reading
    // was stopped (failure says which, error the text: the reason for a refused size).
    static std::optional<Workbook> Load(const QString &path, QString *error, const Options &options,
                                        Failure *failure = nullptr);
    static std::optional<Workbook> Load(const QString &path, QString *error = nullptr);

    QStringList sheetNames() const;
    int sheetCount() const { return int(m_sheets.size()); }
    const SheetTable &sheet(int i) const { return m_sheets[i]; }

    // The refusals of a size.
    static QString BeyondSheetText();  // past row 1 048 576 or column XFD
    static QString TooManyCellsText(); // more than the limits keep
    static QString RangeTooLargeText(const QString &sheet, qint64 rows, int columns); // an .xls's used range

    struct Reader;

private:
    QVector<SheetTable> m_sheets;
};
