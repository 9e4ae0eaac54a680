#pragma once
#include "Connection.h"
#include "Workbook.h"
#include <QString>
#include <QVariant>
#include <QVector>

class Dataset;
class TdmData;

// One row of cfg_import: a column of the target table and the sheet column that feeds it.
struct ImportMapping {
    QString field;      // S_Field, the table's column
    QString fieldName;  // F_FieldName, its caption in the system
    QString sheetField; // F_Field, the sheet's column name; empty: not filled
};

// The spreadsheet import into t_FWprice or t_Client: the mapping, the preview rows and the
// one write. Values are written in the program's own forms: dates as "yyyy-MM-dd", numbers
// as numbers, whatever form the sheet gave them in. Imported rows keep the rules of the
// table's editor, and an import is all of its rows or none.
class ImportStore {
public:
    ImportStore(TdmData &dm, const QString &table) : m_dm(dm), m_table(table) {}
    const QString &table() const { return m_table; }

    // The importable columns of the table, as cfg_import lists them (F_iFlag = 1).
    QVector<ImportMapping> Mapping();
    // Opens the empty preview set of the table on the main connection.
    void OpenPreview(Dataset &preview);

    enum class BuildOutcome {
        Built,
        NoData,        // no sheet row with text in a mapped column, or no column mapped
        MissingColumn, // a mapping names a column the sheet lacks
        CellFailed,    // a value its column cannot hold
        Cancelled
    };
    struct BuildResult {
        BuildOutcome outcome = BuildOutcome::Built;
        QString sheetField; // the sheet column missing, or of the value that failed
        int line = 0;       // the sheet row of that value (SheetTable::lines)
        int rows = 0;       // preview rows built
    };
    // Fills the open, empty preview with one row per sheet row that has text in a mapped
    // column; blank cells take their column's default. Any outcome but Built leaves the
    // preview empty, so nothing of a failed sheet can be written. progress is told the rows
    // done of the sheet's rows and stops the building when it returns false.
    BuildResult BuildPreview(Dataset &preview, const SheetTable &sheet, const QVector<ImportMapping> &mapping,
                             const Workbook::Progress &progress = {});

    enum class ImportOutcome { Imported, NoRows, RowRefused, Cancelled };
    struct ImportResult {
        ImportOutcome outcome = ImportOutcome::Imported;
        int row = 0;    // the refused preview row, from 1
        QString reason; // what it breaks
        int written = 0;
    };
    // Checks every preview row as the table's editor checks a save (blank cells take their
    // defaults), and its code against the table and the other rows, then writes them all in
    // one transaction. A refused row or a stop writes nothing. progress is told the work done
    // of the whole (every row checked, then written). Throws DbError when the database
    // refuses a row; nothing is written then either.
    ImportResult Import(Dataset &preview, const Workbook::Progress &progress = {});

    // A sheet text in the stored form of a column of the given kind. Blank gives null for
    // numbers and dates (the column's default then) and "" for texts; ok false when the
    // text is no value of that kind.
    static QVariant Normalise(FieldType type, const QString &text, bool *ok);

    // What the wizard says about a failed build or a refused row.
    static QString CellFailedText(int line, const QString &column);
    static QString MissingColumnText(const QString &column);
    static QString NoDataText();
    static QString RowRefusedText(int row, const QString &reason);

private:
    struct Rules;
    TdmData &m_dm;
    QString m_table;
};
