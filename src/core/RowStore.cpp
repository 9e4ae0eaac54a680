/*
 * Implements RowStore's storage. Rows live in blocks of fixed-size cells, found by the row's shift
 * and mask, and texts are appended as UTF-8 to text blocks that each cell refers to by block and
 * position. appendRow takes a new zeroed block at each block boundary, and eraseRow moves later
 * rows up and frees a block left empty. QVariant is used only in setValue, value and row, while
 * the typed setters fill cells directly. Copying rebuilds the store row by row, so every text is
 * copied into the new store's own blocks.
 */
#include "RowStore.h"
#include <algorithm>
#include <cstring>
#include <new>
#include <sys/mman.h>

namespace {
// An empty text is a text, not a null.
QString decode(const char *p, std::uint32_t bytes)
{
    return bytes ? QString::fromUtf8(p, qsizetype(bytes)) : QString(QLatin1String(""));
}
} // namespace

RowStore::Block::Block(std::size_t bytes, bool huge)
{
    if (huge) {
        constexpr std::size_t Huge = 2 << 20;
        // Rounds up to whole 2 MB pages and maps one page more, so the start can be aligned. For
        // example, 3 MB maps 6 MB, and at least 4 MB remain after aligning.
        m_mapped = (bytes + Huge - 1) / Huge * Huge + Huge;
        void *p = mmap(nullptr, m_mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        m_base = p;
        m_data = reinterpret_cast<char *>((reinterpret_cast<std::uintptr_t>(p) + Huge - 1) / Huge * Huge);
        // Only the aligned part is advised; it stays inside the mapping because aligning skips
        // less than one page.
        madvise(m_data, m_mapped - Huge, MADV_HUGEPAGE);
    } else {
        // calloc zeroes the cells, as the anonymous mapping does, so an unwritten cell reads as
        // Null (tag 0).
        m_data = static_cast<char *>(std::calloc(bytes, 1));
        if (!m_data)
            throw std::bad_alloc();
    }
}

RowStore::Block::~Block()
{
    // m_mapped is set only for mapped blocks, and this chooses munmap over free.
    if (m_mapped)
        munmap(m_base, m_mapped);
    else
        std::free(m_data);
}

RowStore &RowStore::operator=(const RowStore &other)
{
    if (this == &other)
        return *this;
    reset(other.m_cols);
    for (int r = 0; r < other.m_rows; ++r)
        appendFrom(other, r);
    return *this;
}

void RowStore::reset(int columns)
{
    m_cols = columns;
    // About 2 MB of cells per block, at least 1 024 rows.
    m_shift = 10;
    // For example, 8 columns of 16-byte cells need shift 14: 16 384 rows × 128 bytes = 2 MB per
    // block.
    while ((std::size_t(1) << m_shift) * std::size_t(std::max(1, columns)) * sizeof(Cell) < (std::size_t(2) << 20))
        ++m_shift;
    m_mask = (1 << m_shift) - 1;
    m_rows = 0;
    m_used = 0;
    m_blocks.clear();
    m_text.clear();
    m_textSize.clear();
    m_textUsed = 0;
}

int RowStore::appendRow()
{
    // A block is added only when the row starts a block that isn't held yet. The first block is
    // allocated normally, and later ones are mapped.
    if ((m_rows & m_mask) == 0 && size_t(m_rows >> m_shift) == m_blocks.size())
        m_blocks.push_back(std::make_unique<Block>(
            (std::size_t(1) << m_shift) * std::size_t(std::max(1, m_cols)) * sizeof(Cell), !m_blocks.empty()));
    const int r = m_rows++;
    // Rows below the high-water mark may hold old values, so they are set back to Null.
    if (r < m_used) {
        for (int c = 0; c < m_cols; ++c) {
            Cell &x = at(r, c);
            x.i = 0;
            x.bytes = 0;
            x.tag = Null;
        }
    } else {
        m_used = r + 1;
    }
    return r;
}

void RowStore::eraseRow(int r)
{
    // Rare (a clerk's delete): the rows after it move up one.
    for (int k = r; k + 1 < m_rows; ++k)
        for (int c = 0; c < m_cols; ++c)
            at(k, c) = at(k + 1, c);
    --m_rows;
    // When the count falls to a block boundary, the block past it is freed. Rows appended there
    // then start from fresh zeroed memory.
    if ((m_rows & m_mask) == 0 && size_t(m_rows >> m_shift) < m_blocks.size()) {
        m_blocks.pop_back();
        m_used = m_rows;
    }
}

QVariant RowStore::value(int r, int c) const
{
    const Cell &x = cell(r, c);
    switch (x.tag) {
    case Int: return qlonglong(x.i);
    case Real: return x.d;
    case Bool: return x.i != 0;
    case Text: return decode(textOf(x), x.bytes);
    default: return {};
    }
}

double RowStore::number(int r, int c) const
{
    const Cell &x = cell(r, c);
    switch (x.tag) {
    case Int:
    case Bool: return double(x.i);
    case Real: return x.d;
    // A text that doesn't parse as a number reads as 0.
    case Text: return QByteArray::fromRawData(textOf(x), qsizetype(x.bytes)).toDouble();
    default: return 0;
    }
}

QString RowStore::text(int r, int c) const
{
    const Cell &x = cell(r, c);
    if (x.tag == Text)
        return decode(textOf(x), x.bytes);
    return value(r, c).toString();
}

void RowStore::setText(int r, int c, const char *utf8, int bytes)
{
    const size_t n = size_t(std::max(0, bytes));
    // A new block is sized to the larger of the text and the block size. A 5 MB text, for example,
    // gets a 5 MB block.
    if (m_text.empty() || m_textUsed + n > m_textSize.back()) {
        const size_t size = std::max(n, m_text.empty() ? TextBlock : LargeTextBlock);
        m_text.push_back(std::make_unique<Block>(size, !m_text.empty()));
        m_textSize.push_back(size);
        m_textUsed = 0;
    }
    const size_t block = m_text.size() - 1;
    if (n)
        std::memcpy(m_text[block]->data() + m_textUsed, utf8, n);
    Cell &x = put(r, c, Text);
    // The text block index goes in the high 32 bits and the position in the low 32.
    x.offset = (std::uint64_t(block) << 32) | std::uint64_t(m_textUsed);
    x.bytes = std::uint32_t(n);
    m_textUsed += n;
}

void RowStore::setValue(int r, int c, const QVariant &v)
{
    if (v.isNull() || !v.isValid()) {
        put(r, c, Null);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Bool: setBool(r, c, v.toBool()); break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: setInt(r, c, v.toLongLong()); break;
    case QMetaType::Double:
    case QMetaType::Float: setReal(r, c, v.toDouble()); break;
    // Dates and any other types are stored as their text form.
    default: {
        const QByteArray b = v.toString().toUtf8();
        setText(r, c, b.constData(), int(b.size()));
    }
    }
}

void RowStore::promoteToReal(int c)
{
    for (int r = 0; r < m_rows; ++r) {
        Cell &x = at(r, c);
        if (x.tag == Int) {
            x.d = double(x.i);
            x.tag = Real;
        }
    }
}

int RowStore::appendFrom(const RowStore &other, int r)
{
    const int to = appendRow();
    // Only columns both stores have are copied. Texts are copied again because their offsets point
    // into the other store's blocks.
    for (int c = 0; c < m_cols && c < other.m_cols; ++c) {
        const Cell &x = other.cell(r, c);
        if (x.tag == Text)
            setText(to, c, other.textOf(x), int(x.bytes));
        else
            at(to, c) = x;
    }
    return to;
}

Row RowStore::row(int r) const
{
    Row values(m_cols);
    for (int c = 0; c < m_cols; ++c)
        values[c] = value(r, c);
    return values;
}

void RowStore::setRow(int r, const Row &values)
{
    for (int c = 0; c < m_cols; ++c)
        setValue(r, c, c < values.size() ? values[c] : QVariant());
}
