#pragma once
#include "Connection.h"
#include "Workbook.h"
#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>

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
// as numbers, whatever form the sheet gave them in.
class ImportStore {
public:
    explicit ImportStore(TdmData &dm) : m_dm(dm) {}

    // The importable columns of a table, as cfg_import lists them (F_iFlag = 1).
    QVector<ImportMapping> Mapping(const QString &table);
    // Opens the empty preview set of the table on the main connection.
    void OpenPreview(Dataset &preview, const QString &table);

    enum class BuildOutcome { Built, FieldFailed };
    struct BuildResult {
        BuildOutcome outcome = BuildOutcome::Built;
        QString sheetField; // the sheet column whose value could not be stored
        int rows = 0;       // preview rows appended
    };
    // Appends one preview row per sheet row when at least one mapping names a sheet column.
    // Stops at the first value its column cannot hold (rows built so far stay). progress
    // is told the sheet row's number (from 1) after each row.
    BuildResult BuildPreview(Dataset &preview, const SheetTable &sheet, const QVector<ImportMapping> &mapping,
                             const std::function<void(int)> &progress = {});

    // Writes every preview row in one transaction: all of them or none. Throws DbError.
    int Import(Dataset &preview, const QString &table);

    // A sheet text in the stored form of a column of the given kind. Blank gives null for
    // numbers and dates (the column's default then) and "" for texts; ok false when the
    // text is no value of that kind.
    static QVariant Normalise(FieldType type, const QString &text, bool *ok);

private:
    TdmData &m_dm;
};
