/*
 * Adapts a screen's Dataset to the report's row interface, offering either all its visible rows or
 * only the cursor row. Values are read by index through viewRow, so reading never moves the
 * cursor. Only moveTo shifts the cursor, and beginRun/endRun save and restore it around one report
 * run.
 */
#include "ReportData.h"
#include "Dataset.h"

DatasetSource::DatasetSource(Dataset *ds, ReportRange range) : m_ds(ds), m_range(range) {}

int DatasetSource::rowCount() const
{
    if (!m_ds || !m_ds->active())
        return 0;
    if (m_range == ReportRange::CurrentRow)
        return m_ds->recNo() >= 0 && m_ds->recNo() < m_ds->recordCount() ? 1 : 0;
    return m_ds->recordCount();
}

QStringList DatasetSource::fieldNames() const { return m_ds ? m_ds->fieldNames() : QStringList(); }

int DatasetSource::fieldIndex(const QString &name) const { return m_ds ? m_ds->fieldIndex(name) : -1; }

// In CurrentRow mode every row index maps to the cursor row. Callers check m_ds before calling
// this.
int DatasetSource::viewRow(int row) const { return m_range == ReportRange::CurrentRow ? m_ds->recNo() : row; }

QVariant DatasetSource::value(int row, int col) const
{
    if (!m_ds || col < 0 || col >= m_ds->fieldCount())
        return {};
    const int r = viewRow(row);
    if (r < 0 || r >= m_ds->recordCount())
        return {};
    return m_ds->valueAt(r, col);
}

int DatasetSource::fieldType(int col) const
{
    if (!m_ds || col < 0 || col >= m_ds->fieldCount())
        return -1;
    return int(m_ds->field(col).type);
}

int DatasetSource::currentRow() const
{
    // The single CurrentRow row is always index 0; in AllRows mode a cursor of -1 is clamped to
    // row 0.
    if (!m_ds || m_range == ReportRange::CurrentRow)
        return 0;
    return std::max(0, m_ds->recNo());
}

void DatasetSource::moveTo(int row)
{
    // The current row is already where the screen put it; moving would reopen its details.
    if (!m_ds || m_range == ReportRange::CurrentRow)
        return;
    // m_moved is set only on a real move, so endRun restores the cursor only when this run changed
    // it.
    if (m_ds->recNo() != row) {
        m_ds->setRecNo(row);
        m_moved = true;
    }
}

void DatasetSource::beginRun()
{
    m_savedRow = m_ds ? m_ds->recNo() : -1;
    m_moved = false;
}

void DatasetSource::endRun()
{
    // The saved row is restored only if it still lies within the record count, since the dataset
    // may have shrunk during the run.
    if (m_ds && m_moved && m_savedRow >= 0 && m_savedRow < m_ds->recordCount())
        m_ds->setRecNo(m_savedRow);
    m_moved = false;
}
