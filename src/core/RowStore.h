#pragma once
#include <QString>
#include <QVariant>
#include <QVector>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

using Row = QVector<QVariant>;

// Fetched rows, stored compactly: one 16-byte cell per value and the texts as UTF-8 in large
// blocks, so a large result costs no allocation per cell and nothing is copied as it grows.
// QVariant appears only at the edges.
class RowStore {
public:
    enum Tag : std::uint8_t { Null, Int, Real, Bool, Text };

    RowStore() = default;
    RowStore(const RowStore &other) { *this = other; }
    RowStore &operator=(const RowStore &other);
    RowStore(RowStore &&) = default;
    RowStore &operator=(RowStore &&) = default;

    void reset(int columns);
    int rowCount() const { return m_rows; }
    int columnCount() const { return m_cols; }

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
    // Texts replaced or erased keep their bytes until the store is reset.
    void setRow(int r, const Row &values);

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
    // Zeroed memory; blocks after the first are mappings in huge pages, so filling a large
    // result faults once per 2 MB rather than once per 4 KB.
    class Block {
    public:
        Block(std::size_t bytes, bool huge);
        ~Block();
        Block(const Block &) = delete;
        Block &operator=(const Block &) = delete;
        char *data() const { return m_data; }

    private:
        char *m_data = nullptr;
        void *m_base = nullptr;
        std::size_t m_mapped = 0;
    };
    static constexpr std::size_t TextBlock = 1 << 20, LargeTextBlock = 4 << 20;
    Cell &at(int r, int c) const
    {
        return reinterpret_cast<Cell *>(
            m_blocks[size_t(r >> m_shift)]->data())[size_t(r & m_mask) * size_t(m_cols) + size_t(c)];
    }
    const Cell &cell(int r, int c) const { return at(r, c); }
    Cell &put(int r, int c, Tag t)
    {
        Cell &x = at(r, c);
        x.tag = t;
        x.bytes = 0;
        return x;
    }
    const char *textOf(const Cell &x) const
    {
        return m_text[size_t(x.offset >> 32)]->data() + (x.offset & 0xffffffffu);
    }
    int m_cols = 0;
    int m_rows = 0;
    // Rows per block: a power of two of about 2 MB of cells. Blocks are zeroed (a null cell is
    // all zeros), so fresh rows need no writing; rows below the high-water mark were used
    // before and are cleared when appended again.
    int m_shift = 10, m_mask = 1023;
    std::vector<std::unique_ptr<Block>> m_blocks;
    int m_used = 0;
    // Texts: blocks of TextBlock bytes (a longer text gets a block of its own); a cell refers
    // to block << 32 | position.
    std::vector<std::unique_ptr<Block>> m_text;
    std::vector<std::size_t> m_textSize;
    std::size_t m_textUsed = 0; // of the last block
};
