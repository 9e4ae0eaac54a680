#pragma once
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

// One worksheet read as a table: the first row gives the column names, every later row
// (blank rows included, up to the last used one) is a data row. Cells are texts as the
// sheet holds them: numbers in their shortest exact form, cells formatted as dates as
// "yyyy-MM-dd[ hh:mm:ss]" when the format says so.
struct SheetTable {
    QString name;
    QStringList columns;
    QVector<QStringList> rows; // each as wide as columns
    // Position of a column by its name, blanks around it and letter case ignored; -1 when missing.
    int columnIndex(const QString &name) const;
};

// A spreadsheet file for the import: .xls (Excel 97 to 2003), .xlsx or .csv (UTF-8, or the
// Chinese Windows code page when it is not UTF-8). The kind is read from the file's first
// bytes, so a misnamed file still opens.
class Workbook {
public:
    // Reads every sheet; nullopt with a reason when the file is missing or unreadable.
    static std::optional<Workbook> Load(const QString &path, QString *error = nullptr);

    QStringList sheetNames() const;
    int sheetCount() const { return int(m_sheets.size()); }
    const SheetTable &sheet(int i) const { return m_sheets[i]; }

    // The pieces, for tests and for files of known kind.
    static std::optional<Workbook> LoadXls(const QString &path, QString *error);
    static std::optional<Workbook> LoadXlsx(const QString &path, QString *error);
    static std::optional<Workbook> LoadCsv(const QString &path, QString *error);
    // A text of the .csv format split into rows of fields (quotes, doubled quotes, line
    // breaks inside quotes; ',' or ';' or a tab, whichever the first line uses).
    static QVector<QStringList> ParseCsv(const QString &text);

private:
    // Turns raw rows into a table: first row the names, trailing blank rows dropped.
    static SheetTable makeTable(const QString &name, QVector<QStringList> raw);
    QVector<SheetTable> m_sheets;
};
