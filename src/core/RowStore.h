#pragma once
#include <QString>
#include <QVariant>
#include <QVector>
#include <cstdint>
#include <vector>

using Row = QVector<QVariant>;

// Fetched rows, stored compactly: one 16-byte cell per value and the texts as UTF-8 in one
// buffer, so a large result costs no allocation per cell. QVariant appears only at the edges.
class RowStore {
public:
    enum Tag : std::uint8_t { Null, Int, Real, Bool, Text };

    void reset(int columns);
    int rowCount() const { return m_cols ? int(m_cells.size() / size_t(m_cols)) : 0; }
    int columnCount() const { return m_cols; }
    void reserveRows(int n) { m_cells.reserve(size_t(n) * size_t(m_cols)); }

    // Appends a row of nulls and returns its index.
    int appendRow();
    void eraseRow(int r);

    Tag tag(int r, int c) const { return Tag(cell(r, c).tag); }
    bool isNull(int r, int c) const { return cell(r, c).tag == Null; }
    QVariant value(int r, int c) const;
    // Numeric value (0 for null, texts read as numbers), for sums and sort keys.
    double number(int r, int c) const;
    QString text(int r, int c) const;
    void setValue(int r, int c, const QVariant &v);

    // Fast fills for the fetch loop.
    void setInt(int r, int c, qint64 v) { put(r, c, Int).i = v; }
    void setReal(int r, int c, double v) { put(r, c, Real).d = v; }
    void setBool(int r, int c, bool v) { put(r, c, Bool).i = v ? 1 : 0; }
    void setText(int r, int c, const char *utf8, int bytes);
    // A column whose values turned out to be real: its integers become reals.
    void promoteToReal(int c);

    // Appends a copy of another store's row (same columns).
    int appendFrom(const RowStore &other, int r);
    Row row(int r) const;
    void setRow(int r, const Row &values);
    // Texts of rows replaced or erased stay in the buffer until this is called.
    void compact();

private:
    struct Cell {
        union {
            qint64 i;
            double d;
            std::uint64_t offset;
        };
        std::uint32_t bytes;
        std::uint8_t tag;
    };
    const Cell &cell(int r, int c) const { return m_cells[size_t(r) * size_t(m_cols) + size_t(c)]; }
    Cell &put(int r, int c, Tag t)
    {
        Cell &x = m_cells[size_t(r) * size_t(m_cols) + size_t(c)];
        x.tag = t;
        x.bytes = 0;
        return x;
    }
    int m_cols = 0;
    std::vector<Cell> m_cells;
    std::vector<char> m_text;
};
