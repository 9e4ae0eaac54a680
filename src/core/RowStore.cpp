#include "RowStore.h"
#include <cstring>

namespace {
// An empty text is a text, not a null.
QString decode(const char *p, std::uint32_t bytes)
{
    return bytes ? QString::fromUtf8(p, qsizetype(bytes)) : QString(QLatin1String(""));
}
} // namespace

void RowStore::reset(int columns)
{
    m_cols = columns;
    m_cells.clear();
    m_text.clear();
}

int RowStore::appendRow()
{
    Cell empty{};
    empty.tag = Null;
    m_cells.insert(m_cells.end(), size_t(m_cols), empty);
    return rowCount() - 1;
}

void RowStore::eraseRow(int r)
{
    const auto from = m_cells.begin() + std::ptrdiff_t(size_t(r) * size_t(m_cols));
    m_cells.erase(from, from + m_cols);
}

QVariant RowStore::value(int r, int c) const
{
    const Cell &x = cell(r, c);
    switch (x.tag) {
    case Int: return qlonglong(x.i);
    case Real: return x.d;
    case Bool: return x.i != 0;
    case Text: return decode(m_text.data() + x.offset, x.bytes);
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
    case Text: return QByteArray::fromRawData(m_text.data() + x.offset, qsizetype(x.bytes)).toDouble();
    default: return 0;
    }
}

QString RowStore::text(int r, int c) const
{
    const Cell &x = cell(r, c);
    if (x.tag == Text)
        return decode(m_text.data() + x.offset, x.bytes);
    return value(r, c).toString();
}

void RowStore::setText(int r, int c, const char *utf8, int bytes)
{
    Cell &x = put(r, c, Text);
    x.offset = m_text.size();
    x.bytes = std::uint32_t(bytes);
    m_text.insert(m_text.end(), utf8, utf8 + bytes);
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
    default: {
        const QByteArray b = v.toString().toUtf8();
        setText(r, c, b.constData(), int(b.size()));
    }
    }
}

void RowStore::promoteToReal(int c)
{
    for (int r = 0, n = rowCount(); r < n; ++r) {
        Cell &x = m_cells[size_t(r) * size_t(m_cols) + size_t(c)];
        if (x.tag == Int) {
            x.d = double(x.i);
            x.tag = Real;
        }
    }
}

int RowStore::appendFrom(const RowStore &other, int r)
{
    const int to = appendRow();
    for (int c = 0; c < m_cols && c < other.m_cols; ++c) {
        const Cell &x = other.cell(r, c);
        if (x.tag == Text)
            setText(to, c, other.m_text.data() + x.offset, int(x.bytes));
        else
            m_cells[size_t(to) * size_t(m_cols) + size_t(c)] = x;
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

void RowStore::compact()
{
    std::vector<char> kept;
    kept.reserve(m_text.size());
    for (Cell &x : m_cells) {
        if (x.tag != Text)
            continue;
        const std::uint64_t at = kept.size();
        kept.insert(kept.end(), m_text.begin() + std::ptrdiff_t(x.offset),
                    m_text.begin() + std::ptrdiff_t(x.offset + x.bytes));
        x.offset = at;
    }
    m_text = std::move(kept);
}
