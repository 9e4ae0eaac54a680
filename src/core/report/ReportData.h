#pragma once
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include "Dataset.h"

// What a report reads from a bound dataset. Rows are read by index, so a list prints without
// moving the screen's cursor; only a master whose detail follows it is moved row by row.
class ReportSource {
public:
    virtual ~ReportSource() = default;
    virtual int rowCount() const = 0;
    virtual QStringList fieldNames() const = 0;
    virtual int fieldIndex(const QString &name) const = 0; // case-insensitive, -1 when missing
    virtual QVariant value(int row, int col) const = 0;
    virtual int fieldType(int col) const = 0; // FieldType as int, -1 when unknown
    // The row fields show outside the bands that run over this source.
    virtual int currentRow() const { return 0; }
    // Makes the row current where a linked detail can see it.
    virtual void moveTo(int row) { Q_UNUSED(row); }
    // Called around one report run, so the cursor goes back where the screen had it.
    virtual void beginRun() {}
    virtual void endRun() {}
};

// Which rows of a bound dataset a report prints.
enum class ReportRange {
    AllRows,   // every visible row (lists, and a master over its detail)
    CurrentRow // only the row under the cursor (receipts of the order being handled)
};

// A screen's Dataset as a report source: its visible rows (after filter and sort) as they stand.
class DatasetSource : public ReportSource {
public:
    explicit DatasetSource(Dataset *ds, ReportRange range = ReportRange::AllRows);
    int rowCount() const override;
    QStringList fieldNames() const override;
    int fieldIndex(const QString &name) const override;
    QVariant value(int row, int col) const override;
    int fieldType(int col) const override;
    int currentRow() const override;
    void moveTo(int row) override;
    void beginRun() override;
    void endRun() override;
    Dataset *dataset() const { return m_ds; }

private:
    int viewRow(int row) const;
    QPointer<Dataset> m_ds;
    ReportRange m_range;
    int m_savedRow = -1;
    bool m_moved = false;
};

// Rows held in memory: tests and tools that have no query behind them.
class TableSource : public ReportSource {
public:
    TableSource(const QStringList &fields, const QVector<QVector<QVariant>> &rows, const QVector<int> &types = {})
        : m_fields(fields), m_rows(rows), m_types(types)
    {
    }
    int rowCount() const override { return int(m_rows.size()); }
    QStringList fieldNames() const override { return m_fields; }
    int fieldIndex(const QString &name) const override
    {
        for (int i = 0; i < m_fields.size(); ++i)
            if (m_fields[i].compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
    QVariant value(int row, int col) const override { return m_rows.value(row).value(col); }
    int fieldType(int col) const override { return m_types.value(col, -1); }

private:
    QStringList m_fields;
    QVector<QVector<QVariant>> m_rows;
    QVector<int> m_types;
};
