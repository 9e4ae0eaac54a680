/*
 * Reads a spreadsheet file into plain tables of text, one per sheet, under limits on file size,
 * cells and characters. Load looks at the first eight bytes to pick the .xls path (a compound file
 * checked by hand, then read by freexl), the .xlsx path (a zip whose XML parts are streamed) or a
 * CSV text path. Every path hands cells to a TableBuilder row by row; the builder charges cells
 * and characters to the shared Reader, and the paths report progress through advance. The Reader
 * keeps only the first failure, and Load returns no workbook once any failure is set.
 */
#include "Workbook.h"
#include "DateText.h"
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <freexl.h>
#include <zip.h>

// Compares trimmed names ignoring case and returns the first match, so " Name " finds a column
// named name; -1 when none matches.
int SheetTable::columnIndex(const QString &name) const
{
    const QString want = name.trimmed();
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].trimmed().compare(want, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Used when a row or column reference lies past the limits below, or when one cell's text grows
// longer than MaxCellChars.
QString Workbook::BeyondSheetText()
{
    return QStringLiteral("文件中的表格超出了Excel的范围（1048576行、16384列），文件可能已损坏，无法导入！");
}

// Used when the running cell or character budget is passed, and when a .xls or CSV file is larger
// than its byte limit.
QString Workbook::TooManyCellsText()
{
    return QStringLiteral("表格中的数据太多，无法导入！请把数据分成几个文件后再导入。");
}

// Only readXls uses this, naming the sheet with the largest used range.
QString Workbook::RangeTooLargeText(const QString &sheet, qint64 rows, int columns)
{
    return QStringLiteral("工作表“%1”的使用范围达到%2行×%3列，太大无法导入！请删除表格中多余的行和列后再导入。")
        .arg(sheet)
        .arg(rows)
        .arg(columns);
}

namespace {

constexpr int MaxSheetRows = 1048576;
constexpr int MaxSheetColumns = 16384;
constexpr int MaxCellChars = 32767; // the most a spreadsheet cell holds
// The reader of .xls keeps a table of every cell of each sheet's used range (16 bytes a
// cell): one stray value in the last row and column would cost 268 MB a sheet.
constexpr qint64 MaxXlsRangeCells = 8'000'000;
// Checked against the file size before the file is mapped for the range check.
constexpr qint64 MaxXlsBytes = 200 * 1024 * 1024;
// A CSV file is read whole and decoded into one string, so its size is bounded first.
constexpr qint64 MaxCsvBytes = 64 * 1024 * 1024;
constexpr qint64 MaxXmlPartBytes = 64 * 1024 * 1024; // workbook, relations, styles: read whole

QString numberText(double d)
{
    // Integral values without a fraction, others in their shortest exact form.
    if (d == double(qint64(d)) && std::abs(d) < 1e15)
        return QString::number(qint64(d));
    // Reached by fractions and by values of 1e15 or more: 2.5 gives "2.5" and 1e16 gives "1e+16",
    // while 12.0 already returned "12" above.
    return QString::number(d, 'g', 15);
}

QString serialText(double serial)
{
    const auto d = DateFromSerial(serial);
    // A serial that DateFromSerial cannot turn into a date keeps its number form.
    if (!d)
        return numberText(serial);
    return StoredDateText(QDateTime(d->date, d->time));
}

bool isBlank(const QString &text)
{
    for (QChar ch : text)
        if (!ch.isSpace())
            return false;
    // An empty text counts as blank, so empty CSV fields are dropped like fields of spaces.
    return true;
}

} // namespace

// The state of one reading: the limits spent so far, progress and the first failure.
struct Workbook::Reader {
    // options is kept by reference and must outlive the Reader; in Load it is the caller's own
    // argument.
    Reader(const Options &o, const QString &p) : options(o), path(p) {}
    const Options &options;
    QString path;
    qint64 cells = 0;
    qint64 chars = 0;
    qint64 done = 0;
    // Starts at 1 so a progress callback never sees a zero total; each path sets its own measure
    // before it first calls advance.
    qint64 total = 1;
    Failure failure = Failure::None;
    QString error;
    Workbook book;

    // Only the first failure is kept, so later failures while unwinding cannot replace the cause;
    // it always returns false so callers can return its result directly.
    bool fail(Failure f, const QString &text)
    {
        if (failure == Failure::None) {
            failure = f;
            error = text;
        }
        return false;
    }
    bool unreadable() { return fail(Failure::Unreadable, QStringLiteral("无法读取文件：") + path); }
    bool tooLarge(const QString &text) { return fail(Failure::TooLarge, text); }
    bool advance(qint64 by)
    {
        done += by;
        // A progress callback that returns false cancels the read with an empty error text.
        if (options.progress && !options.progress(done, total))
            return fail(Failure::Cancelled, QString());
        return true;
    }
    bool spend(qint64 c, qint64 ch)
    {
        // The counts run over the whole book, not one sheet, so the limits in Options bound all
        // sheets together.
        cells += c;
        chars += ch;
        if (cells > options.maxCells || chars > options.maxChars)
            return tooLarge(TooManyCellsText());
        return true;
    }

    bool readXls();
    bool readXlsx();
    bool readCsv();
};

namespace {

// Gathers the cells of a sheet row by row into a table: the first row with text names the
// columns; later rows keep only their cells under a name.
class TableBuilder {
public:
    TableBuilder(Workbook::Reader &reader, const QString &name) : m_reader(reader) { m_table.name = name; }

    // A cell of the row being read (columns from 0); blanks are no data.
    void cell(int column, const QString &text)
    {
        // Blank cells never enter m_cells, so a row of spaces is skipped and cannot become the
        // header.
        if (!isBlank(text))
            m_cells.push_back({column, text});
    }
    // Ends the row of the given sheet line (from 1); false when the limits are passed.
    bool endRow(int line)
    {
        if (m_cells.empty())
            return true;
        // The first row holding any text names the columns; every later non-empty row is data.
        const bool ok = m_headerLine == 0 ? takeNames(line) : takeRow(line);
        m_cells.clear();
        return ok;
    }
    SheetTable take() { return std::move(m_table); }

private:
    bool takeNames(int line)
    {
        m_headerLine = line;
        // Cells can arrive in any column order; sorting makes table columns follow the sheet's
        // left-to-right order. Example: names at sheet columns 4 and 1 give m_columnOf[1] = 0 and
        // m_columnOf[4] = 1.
        std::stable_sort(m_cells.begin(), m_cells.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        qint64 chars = 0;
        for (const auto &[column, text] : m_cells) {
            if (column >= int(m_columnOf.size()))
                m_columnOf.resize(size_t(column) + 1, -1);
            m_columnOf[size_t(column)] = int(m_table.columns.size());
            m_table.columns << text.trimmed();
            chars += text.size();
        }
        // Each name costs one cell plus its length in characters.
        return m_reader.spend(m_table.columns.size(), chars);
    }
    bool takeRow(int line)
    {
        QStringList row;
        qint64 chars = 0;
        for (const auto &[column, text] : m_cells) {
            // Text right of the last name or under a column with no name is dropped.
            const int at = column < int(m_columnOf.size()) ? m_columnOf[size_t(column)] : -1;
            if (at < 0)
                continue;
            // The row is sized to the full header only once a cell lands under a name.
            if (row.isEmpty())
                row.resize(m_table.columns.size());
            row[at] = text;
            chars += text.size();
        }
        if (row.isEmpty())
            return true; // text only under columns without a name
        // A kept row costs its full width: with 10 named columns and one filled cell it spends 10
        // cells.
        if (!m_reader.spend(row.size(), chars))
            return false;
        m_table.rows << row;
        m_table.lines << line - m_headerLine;
        return true;
    }

    Workbook::Reader &m_reader;
    SheetTable m_table;
    std::vector<std::pair<int, QString>> m_cells;
    std::vector<int> m_columnOf; // sheet column -> table column, -1 without a name
    int m_headerLine = 0;
};

// ---- .xls: the used ranges, before the reader allocates them ----

struct Bytes {
    // u8, u16 and u32 read little-endian and check no bounds themselves; has tells whether n bytes
    // from at lie inside the buffer.
    const uchar *p;
    qint64 size;
    bool has(qint64 at, qint64 n) const { return at >= 0 && n >= 0 && at + n <= size; }
    quint32 u8(qint64 at) const { return p[at]; }
    quint32 u16(qint64 at) const { return quint32(p[at]) | quint32(p[at + 1]) << 8; }
    quint32 u32(qint64 at) const { return u16(at) | u16(at + 2) << 16; }
};

// The "Workbook" (or "Book") stream of a compound file; nullopt when the file cannot be walked.
std::optional<QByteArray> workbookStream(const Bytes &f)
{
    static const QByteArray magic("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    // The file must hold at least 512 bytes and begin with the same eight bytes Load checks for.
    if (!f.has(0, 512) || QByteArray::fromRawData(reinterpret_cast<const char *>(f.p), 8) != magic)
        return std::nullopt;
    const quint32 shift = f.u16(0x1E);
    if ((shift != 9 && shift != 12) || f.u16(0x20) != 6)
        return std::nullopt;
    // A shift of 9 or 12 gives sectors of 512 or 4096 bytes.
    const qint64 ss = qint64(1) << shift;
    // Counts whole sectors after the first: a 5120-byte file with 512-byte sectors has 9.
    const qint64 sectors = (f.size - ss) / ss;
    const quint32 nFat = f.u32(0x2C), firstDir = f.u32(0x30), cutoff = f.u32(0x38), firstMiniFat = f.u32(0x3C),
                  firstDifat = f.u32(0x44), nDifat = f.u32(0x48);
    // Sector s starts one sector in, so sector 0 lies at byte ss.
    auto offset = [&](quint32 s) { return (qint64(s) + 1) * ss; };

    QVector<quint32> fatSectors;
    // Up to 109 FAT sector numbers come from the header; any more come from the DIFAT chain, each
    // of whose sectors holds ss/4 - 1 numbers and ends with the number of the next.
    for (int i = 0; i < 109 && quint32(fatSectors.size()) < nFat; ++i)
        fatSectors << f.u32(0x4C + 4 * i);
    quint32 d = firstDifat;
    for (quint32 k = 0; k < nDifat && qint64(d) < sectors && quint32(fatSectors.size()) < nFat; ++k) {
        const qint64 per = ss / 4 - 1;
        for (qint64 j = 0; j < per && quint32(fatSectors.size()) < nFat; ++j)
            fatSectors << f.u32(offset(d) + 4 * j);
        d = f.u32(offset(d) + 4 * per);
    }
    // Fewer FAT sectors than the header claims means the file cannot be walked.
    if (quint32(fatSectors.size()) < nFat)
        return std::nullopt;
    QVector<quint32> fat;
    for (quint32 s : fatSectors) {
        if (qint64(s) >= sectors)
            return std::nullopt;
        for (qint64 j = 0; j < ss / 4; ++j)
            fat << f.u32(offset(s) + 4 * j);
    }
    // A chain of sectors through a table; false on a loop or a sector outside it.
    auto chain = [](const QVector<quint32> &table, quint32 s, qint64 limit, QVector<quint32> &out) {
        // A chain ends at 0xFFFFFFFE; a chain longer than its table must repeat a sector, so
        // out.size() > table.size() stops loops.
        while (s != 0xFFFFFFFEu) {
            if (qint64(s) >= table.size() || qint64(s) >= limit || out.size() > table.size())
                return false;
            out << s;
            s = table[s];
        }
        return true;
    };
    auto readChain = [&](quint32 start, qint64 size) -> std::optional<QByteArray> {
        QVector<quint32> list;
        // The chain must hold enough sectors for size bytes; only size bytes are copied, the last
        // sector cut short.
        if (!chain(fat, start, sectors, list) || qint64(list.size()) * ss < size)
            return std::nullopt;
        QByteArray out;
        out.reserve(size);
        for (quint32 s : list) {
            if (out.size() >= size)
                break;
            out.append(reinterpret_cast<const char *>(f.p + offset(s)), int(std::min(ss, size - out.size())));
        }
        return out;
    };

    QVector<quint32> dirList;
    if (!chain(fat, firstDir, sectors, dirList))
        return std::nullopt;
    QByteArray entries;
    // Directory sectors are joined and read as 128-byte entries.
    for (quint32 s : dirList)
        entries.append(reinterpret_cast<const char *>(f.p + offset(s)), int(ss));
    const Bytes e{reinterpret_cast<const uchar *>(entries.constData()), entries.size()};
    quint32 rootStart = 0, streamStart = 0;
    qint64 rootSize = 0, streamSize = -1;
    for (qint64 at = 0; e.has(at, 128); at += 128) {
        const int type = int(e.u8(at + 0x42));
        // The stored name length is in bytes with a terminator and is clamped to 2..64, so a
        // stored 18 gives 8 characters.
        const int nameBytes = std::clamp(int(e.u16(at + 0x40)), 2, 64);
        const QString name =
            QString::fromUtf16(reinterpret_cast<const char16_t *>(entries.constData() + at), nameBytes / 2 - 1);
        // The type 5 entry gives the start and size of the area small streams live in; among type
        // 2 entries only the first named Workbook or Book, in any case, is taken.
        if (type == 5) {
            rootStart = e.u32(at + 0x74);
            rootSize = e.u32(at + 0x78);
        } else if (type == 2 && streamSize < 0 &&
                   (name.compare(QLatin1String("Workbook"), Qt::CaseInsensitive) == 0 ||
                    name.compare(QLatin1String("Book"), Qt::CaseInsensitive) == 0)) {
            streamStart = e.u32(at + 0x74);
            streamSize = e.u32(at + 0x78);
        }
    }
    if (streamSize < 0)
        return std::nullopt;
    // Streams at least as large as the cutoff from the header lie in regular sectors.
    if (streamSize >= cutoff)
        return readChain(streamStart, streamSize);
    // A small stream lies in 64-byte pieces inside the root entry's stream.
    const auto mini = readChain(rootStart, rootSize);
    QVector<quint32> miniFatSectors;
    if (!mini || !chain(fat, firstMiniFat, sectors, miniFatSectors))
        return std::nullopt;
    QVector<quint32> miniFat;
    for (quint32 s : miniFatSectors)
        for (qint64 j = 0; j < ss / 4; ++j)
            miniFat << f.u32(offset(s) + 4 * j);
    QVector<quint32> list;
    // Small-stream chains may point only at 64-byte pieces that exist inside the root entry's
    // stream.
    if (!chain(miniFat, streamStart, mini->size() / 64, list))
        return std::nullopt;
    QByteArray out;
    for (quint32 s : list)
        out.append(mini->mid(qint64(s) * 64, 64));
    if (out.size() < streamSize)
        return std::nullopt;
    // The last piece may run past the stream's end; the extra bytes are dropped.
    out.truncate(streamSize);
    return out;
}

// A sheet's used range as read from its record; rows times columns is the cell count readXls
// limits.
struct XlsRange {
    QString sheet;
    qint64 rows = 0;
    int columns = 0;
};

// The used range of every sheet from its DIMENSION record, named by its BOUNDSHEET record.
QVector<XlsRange> xlsRanges(const QByteArray &stream)
{
    const Bytes b{reinterpret_cast<const uchar *>(stream.constData()), stream.size()};
    QHash<quint32, QString> names;
    QVector<XlsRange> ranges;
    quint32 substream = 0;
    // Each record is a 16-bit id, a 16-bit length and the body; the walk stops at the first record
    // that runs past the stream.
    for (qint64 at = 0; b.has(at, 4);) {
        const quint32 id = b.u16(at), len = b.u16(at + 2);
        const qint64 body = at + 4;
        if (!b.has(body, len))
            break;
        if (id == 0x0809 || id == 0x0409 || id == 0x0209 || id == 0x0009) {
            // Any of these four ids starts a substream, remembered by the record's own offset in
            // the stream.
            substream = quint32(at);
        } else if (id == 0x0085 && len >= 8) {
            const quint32 cch = b.u8(body + 6);
            const bool wide = b.u8(body + 7) & 1;
            QString name;
            if (wide && b.has(body + 8, 2 * qint64(cch)))
                name = QString::fromUtf16(reinterpret_cast<const char16_t *>(stream.constData() + body + 8), cch);
            else if (!wide && b.has(body + 8, cch))
                name = QString::fromLatin1(stream.constData() + body + 8, cch);
            // The name has a length byte at body+6 and a flag bit at body+7 choosing UTF-16 or
            // Latin-1; it is keyed by the 32-bit value at the body's start, so a later range
            // record finds it when that value equals the offset remembered for its substream.
            names.insert(b.u32(body), name);
        } else if (id == 0x0200 && len >= 10) {
            XlsRange r;
            r.sheet = names.value(substream);
            // Bodies of 14 bytes or more give 32-bit rows at +4 and columns at +10; shorter ones
            // give 16-bit fields at +2 and +6.
            if (len >= 14) {
                r.rows = b.u32(body + 4);
                r.columns = int(b.u16(body + 10));
            } else {
                r.rows = b.u16(body + 2);
                r.columns = int(b.u16(body + 6));
            }
            ranges << r;
        }
        at = body + len;
    }
    return ranges;
}

} // namespace

// Checks the used ranges before freexl allocates them, then reads each sheet through freexl one
// row at a time.
bool Workbook::Reader::readXls()
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return unreadable();
    if (file.size() > MaxXlsBytes)
        return tooLarge(TooManyCellsText());
    // When the file cannot be mapped or walked, the range check is skipped and freexl alone
    // decides whether the file can be read.
    if (const uchar *mapped = file.map(0, file.size())) {
        if (const auto stream = workbookStream(Bytes{mapped, file.size()})) {
            qint64 cellsInRanges = 0;
            XlsRange largest;
            for (const XlsRange &r : xlsRanges(*stream)) {
                // Example: one sheet of 65536 rows by 256 columns counts 16,777,216 cells, over
                // the limit, so the read stops and names that sheet.
                cellsInRanges += r.rows * r.columns;
                if (r.rows * r.columns > largest.rows * largest.columns)
                    largest = r;
            }
            if (cellsInRanges > MaxXlsRangeCells)
                return tooLarge(RangeTooLargeText(largest.sheet, largest.rows, largest.columns));
        }
        file.unmap(const_cast<uchar *>(mapped));
    }
    file.close();

    // Closer frees the freexl handle on every return once it has been opened.
    const void *h = nullptr;
    struct Closer {
        const void *&h;
        ~Closer()
        {
            if (h)
                freexl_close(h);
        }
    } closer{h};
    if (freexl_open(QFile::encodeName(path).constData(), &h) != FREEXL_OK)
        return unreadable();
    unsigned int count = 0;
    if (freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
        return unreadable();
    QVector<QPair<unsigned int, unsigned short>> dims;
    // Progress counts rows across all sheets, matching the advance(1) made for each row below.
    total = 0;
    for (unsigned int s = 0; s < count; ++s) {
        unsigned int rows = 0;
        unsigned short cols = 0;
        // A sheet whose dimensions cannot be read counts as 0 by 0 and yields an empty table,
        // which is still added.
        if (freexl_select_active_worksheet(h, (unsigned short)s) != FREEXL_OK ||
            freexl_worksheet_dimensions(h, &rows, &cols) != FREEXL_OK)
            rows = cols = 0;
        dims << qMakePair(rows, cols);
        total += rows;
    }
    total = std::max<qint64>(total, 1);
    for (unsigned int s = 0; s < count; ++s) {
        const char *name = nullptr;
        if (freexl_get_worksheet_name(h, (unsigned short)s, &name) != FREEXL_OK ||
            freexl_select_active_worksheet(h, (unsigned short)s) != FREEXL_OK)
            return unreadable();
        TableBuilder table(*this, QString::fromUtf8(name ? name : ""));
        const auto [rows, cols] = dims[int(s)];
        for (unsigned int r = 0; r < rows; ++r) {
            for (unsigned short c = 0; c < cols; ++c) {
                FreeXL_CellValue v;
                // Cells freexl cannot return are skipped.
                if (freexl_get_cell_value(h, r, c, &v) != FREEXL_OK)
                    continue;
                switch (v.type) {
                case FREEXL_CELL_INT: table.cell(c, QString::number(v.value.int_value)); break;
                case FREEXL_CELL_DOUBLE: table.cell(c, numberText(v.value.double_value)); break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                // Dates and times arrive from freexl as text and are kept as given, not passed
                // through serialText.
                case FREEXL_CELL_TIME: table.cell(c, QString::fromUtf8(v.value.text_value)); break;
                default: break;
                }
            }
            // The builder gets sheet lines numbered from 1.
            if (!table.endRow(int(r) + 1) || !advance(1))
                return false;
        }
        book.m_sheets << table.take();
    }
    return true;
}

namespace {

// The archive is opened read-only; zip_discard closes it without writing anything.
struct Zip {
    zip_t *z = nullptr;
    ~Zip()
    {
        if (z)
            zip_discard(z);
    }
    // Uncompressed size of a member; -1 when it is missing.
    qint64 size(const QString &name) const
    {
        zip_stat_t st;
        zip_stat_init(&st);
        // Gives -1 for an empty name, a missing member or a size libzip does not report.
        if (name.isEmpty() || zip_stat(z, name.toUtf8().constData(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            return -1;
        return qint64(st.size);
    }
    // A small member whole; empty when it is missing or larger than is sensible.
    QByteArray read(const QString &name) const
    {
        const qint64 n = size(name);
        // Empty and oversized parts both give an empty array, which callers handle like a missing
        // part.
        if (n <= 0 || n > MaxXmlPartBytes)
            return {};
        zip_file_t *f = zip_fopen(z, name.toUtf8().constData(), 0);
        if (!f)
            return {};
        QByteArray data(n, '\0');
        const zip_int64_t got = zip_fread(f, data.data(), zip_uint64_t(n));
        zip_fclose(f);
        if (got < 0)
            return {};
        // A short read keeps only the bytes actually read.
        data.truncate(qsizetype(got));
        return data;
    }
};

// Feeds a member of the archive through an XML reader a piece at a time, so a sheet of any
// length costs no more than its kept cells. token returns false to stop.
bool streamXml(Workbook::Reader &rd, const Zip &zip, const QString &name,
               const std::function<bool(QXmlStreamReader &)> &token)
{
    zip_file_t *f = zip_fopen(zip.z, name.toUtf8().constData(), 0);
    if (!f)
        return rd.unreadable();
    struct Closer {
        zip_file_t *f;
        ~Closer() { zip_fclose(f); }
    } closer{f};
    QXmlStreamReader x;
    // Reads 256 KiB (1 << 18 bytes) of uncompressed data at a time.
    QByteArray chunk(1 << 18, '\0');
    for (;;) {
        while (!x.atEnd()) {
            x.readNext();
            if (x.hasError())
                break;
            if (!token(x))
                return false;
        }
        // The reader reports PrematureEndOfDocumentError when it needs more input; only then is
        // another chunk read, and a normal end or any other error leaves the loop.
        if (x.error() != QXmlStreamReader::PrematureEndOfDocumentError)
            break;
        const zip_int64_t got = zip_fread(f, chunk.data(), zip_uint64_t(chunk.size()));
        if (got <= 0)
            break;
        x.addData(QByteArray(chunk.constData(), qsizetype(got)));
        // Progress counts uncompressed bytes, the same measure readXlsx sums into total.
        if (!rd.advance(got))
            return false;
    }
    // A part that ends before its document is complete still carries the premature-end error here,
    // so it counts as unreadable.
    if (x.hasError())
        return rd.unreadable();
    return true;
}

// Example: [Red]0.00 leaves 0.00 and is no date; yyyy-mm-dd is one; a code whose only d sits
// inside quotes is no date.
bool isDateFormatCode(QString code)
{
    // Quoted texts and [colour]/[locale] parts say nothing about dates.
    QString plain;
    bool quoted = false, bracket = false;
    for (QChar ch : code) {
        if (ch == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && ch == QLatin1Char('['))
            bracket = true;
        else if (bracket && ch == QLatin1Char(']'))
            bracket = false;
        else if (!quoted && !bracket)
            plain += ch.toLower();
    }
    // A code mentioning General counts as no date even if it also holds date letters.
    if (plain.contains(QLatin1String("general")))
        return false;
    for (QChar ch : plain)
        if (ch == QLatin1Char('y') || ch == QLatin1Char('d') || ch == QLatin1Char('m') || ch == QLatin1Char('h') ||
            ch == QLatin1Char('s'))
            return true;
    return false;
}

bool isBuiltinDateFormat(int id)
{
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
}

// Which cell styles (index into cellXfs) show a date.
QSet<int> dateStyles(const QByteArray &stylesXml)
{
    // Custom formats must appear before the cellXfs that use them; an id with no custom format
    // seen so far falls back to isBuiltinDateFormat.
    QSet<int> dates;
    QHash<int, bool> customIsDate;
    QXmlStreamReader x(stylesXml);
    bool inXfs = false;
    int xf = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            if (x.name() == QLatin1String("numFmt")) {
                const auto a = x.attributes();
                customIsDate.insert(a.value(QLatin1String("numFmtId")).toInt(),
                                    isDateFormatCode(a.value(QLatin1String("formatCode")).toString()));
            } else if (x.name() == QLatin1String("cellXfs")) {
                inXfs = true;
            } else if (inXfs && x.name() == QLatin1String("xf")) {
                const int id = x.attributes().value(QLatin1String("numFmtId")).toInt();
                if (customIsDate.contains(id) ? customIsDate.value(id) : isBuiltinDateFormat(id))
                    dates.insert(xf);
                // xf elements are counted only inside cellXfs, so the index matches a cell's s
                // attribute: the third xf there with numFmtId 14 puts 2 in the set.
                ++xf;
            }
        } else if (x.isEndElement() && x.name() == QLatin1String("cellXfs")) {
            inXfs = false;
        }
    }
    return dates;
}

constexpr int NoColumn = -1;
constexpr int BeyondColumns = -2;

// "BC12" -> column 54 (from 0); NoColumn when the reference has no letters, BeyondColumns past XFD.
int columnOfRef(QStringView ref)
{
    // Leading letters of either case are read as base 26 with A as 1; reading stops at the first
    // character that is not a letter.
    int col = 0, letters = 0;
    for (QChar ch : ref) {
        const char16_t u = ch.toUpper().unicode();
        if (u < 'A' || u > 'Z')
            break;
        if (++letters > 3)
            return BeyondColumns;
        col = col * 26 + (u - 'A' + 1);
    }
    if (!letters)
        return NoColumn;
    // XFD gives 24*676 + 6*26 + 4 = 16384, column 16383, the last allowed; XFE gives 16385 and
    // BeyondColumns.
    return col > MaxSheetColumns ? BeyondColumns : col - 1;
}

// Text of the <si> items of the shared strings (rich text runs joined, phonetic guides left out).
struct SharedStrings {
    explicit SharedStrings(Workbook::Reader &r) : rd(r) {}
    Workbook::Reader &rd;
    QStringList strings;
    QString current;
    bool inItem = false, inText = false;
    int phonetic = 0;

    bool token(QXmlStreamReader &x)
    {
        if (x.isStartElement()) {
            if (x.name() == QLatin1String("si")) {
                inItem = true;
                current.clear();
            } else if (x.name() == QLatin1String("rPh")) {
                ++phonetic;
            } else if (inItem && x.name() == QLatin1String("t")) {
                inText = true;
            }
        } else if (x.isCharacters()) {
            // Text is kept only inside a t of an si and outside any rPh; phonetic counts nested
            // rPh elements so their text is left out.
            if (inText && phonetic == 0) {
                current += x.text();
                if (current.size() > MaxCellChars)
                    return rd.tooLarge(Workbook::BeyondSheetText());
            }
        } else if (x.isEndElement()) {
            if (x.name() == QLatin1String("t")) {
                inText = false;
            } else if (x.name() == QLatin1String("rPh")) {
                --phonetic;
            } else if (x.name() == QLatin1String("si")) {
                inItem = false;
                // Strings are stored in document order, so a cell's s value indexes this list
                // directly; each one also spends one cell of the budget.
                strings << current;
                if (!rd.spend(1, current.size()))
                    return false;
            }
        }
        return true;
    }
};

// The cells of one worksheet part, row by row into a table.
struct SheetCells {
    SheetCells(Workbook::Reader &r, TableBuilder &t, const QStringList &s, const QSet<int> &d)
        : rd(r), table(t), strings(s), dates(d)
    {
    }
    Workbook::Reader &rd;
    TableBuilder &table;
    const QStringList &strings;
    const QSet<int> &dates;
    int row = 0;
    bool inRow = false;
    int col = 0, lastCol = -1;
    QString type;
    int style = 0;
    bool inCell = false, inValue = false, inText = false, hasValue = false;
    int phonetic = 0;
    QString value;

    // Shared-string indexes out of range give an empty text; booleans become TRUE or FALSE;
    // numbers that parse go through serialText when the cell's style shows a date, else
    // numberText, so 2.50 gives 2.5; values that fail to parse are kept as written.
    QString cellText() const
    {
        if (type == QLatin1String("s"))
            return strings.value(value.trimmed().toInt());
        if (type == QLatin1String("b"))
            return value.trimmed() == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        if (type.isEmpty() || type == QLatin1String("n")) {
            bool ok = false;
            const double d = value.toDouble(&ok);
            return !ok ? value : dates.contains(style) ? serialText(d) : numberText(d);
        }
        return value; // str, inlineStr, e
    }

    bool token(QXmlStreamReader &x)
    {
        if (x.isStartElement()) {
            const QStringView n = x.name();
            if (n == QLatin1String("row")) {
                // A new row while one is still open ends the open one first.
                if (inRow && !table.endRow(row))
                    return false;
                const QStringView r = x.attributes().value(QLatin1String("r"));
                bool ok = true;
                // A missing r continues from the last row, and so does a zero or negative one; a
                // number that does not parse or lies past MaxSheetRows stops the read.
                const qint64 number = r.isEmpty() ? row + 1 : r.toLongLong(&ok);
                if (!ok || number > MaxSheetRows)
                    return rd.tooLarge(Workbook::BeyondSheetText());
                row = number > 0 ? int(number) : row + 1;
                inRow = true;
                lastCol = -1;
            } else if (n == QLatin1String("c")) {
                const auto a = x.attributes();
                const int c = columnOfRef(a.value(QLatin1String("r")));
                // A cell without a reference takes the column after the last cell of this row;
                // lastCol is reset for each row, so the first such cell is column 0.
                if (c == BeyondColumns || (c == NoColumn && lastCol + 1 >= MaxSheetColumns))
                    return rd.tooLarge(Workbook::BeyondSheetText());
                col = c == NoColumn ? lastCol + 1 : c;
                type = a.value(QLatin1String("t")).toString();
                style = a.value(QLatin1String("s")).toInt();
                inCell = true;
                // Only a v or is element marks a value, so cells carrying just a style add
                // nothing.
                hasValue = false;
                value.clear();
            } else if (inCell && n == QLatin1String("v")) {
                inValue = true;
                hasValue = true;
            } else if (inCell && n == QLatin1String("is")) {
                hasValue = true;
            } else if (inCell && n == QLatin1String("rPh")) {
                ++phonetic;
            } else if (inCell && n == QLatin1String("t")) {
                inText = true;
            }
        } else if (x.isCharacters()) {
            // Text comes from v or from t outside phonetic runs, with the length checked as it
            // grows.
            if (inValue || (inText && phonetic == 0)) {
                value += x.text();
                if (value.size() > MaxCellChars)
                    return rd.tooLarge(Workbook::BeyondSheetText());
            }
        } else if (x.isEndElement()) {
            const QStringView n = x.name();
            if (n == QLatin1String("v")) {
                inValue = false;
            } else if (n == QLatin1String("t")) {
                inText = false;
            } else if (n == QLatin1String("rPh")) {
                --phonetic;
            } else if (n == QLatin1String("c") && inCell) {
                inCell = false;
                lastCol = col;
                // Cells outside any row are ignored.
                if (hasValue && inRow)
                    table.cell(col, cellText());
            } else if (n == QLatin1String("row")) {
                inRow = false;
                if (!table.endRow(row))
                    return false;
            }
        }
        return true;
    }
};

} // namespace

// Reads the workbook part and its relations to find each sheet's part, streams the shared strings,
// reads the date styles, then streams each sheet in the workbook's order.
bool Workbook::Reader::readXlsx()
{
    Zip zip;
    int err = 0;
    zip.z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    const QByteArray bookXml = zip.z ? zip.read(QStringLiteral("xl/workbook.xml")) : QByteArray();
    if (bookXml.isEmpty())
        return unreadable();
    // Sheet names and where their parts lie.
    QHash<QString, QString> targets;
    {
        QXmlStreamReader x(zip.read(QStringLiteral("xl/_rels/workbook.xml.rels")));
        while (!x.atEnd()) {
            if (x.readNext() == QXmlStreamReader::StartElement && x.name() == QLatin1String("Relationship")) {
                QString t = x.attributes().value(QLatin1String("Target")).toString();
                // A target starting with / is taken from the archive root, any other from under
                // xl/, so worksheets/sheet1.xml becomes xl/worksheets/sheet1.xml.
                t = t.startsWith(QLatin1Char('/')) ? t.mid(1) : QStringLiteral("xl/") + t;
                targets.insert(x.attributes().value(QLatin1String("Id")).toString(), t);
            }
        }
    }
    QVector<QPair<QString, QString>> sheets; // name, part
    {
        QXmlStreamReader x(bookXml);
        while (!x.atEnd()) {
            if (x.readNext() != QXmlStreamReader::StartElement || x.name() != QLatin1String("sheet"))
                continue;
            QString rid;
            // Matches the local name id whatever its namespace prefix.
            for (const QXmlStreamAttribute &a : x.attributes())
                if (a.name() == QLatin1String("id"))
                    rid = a.value().toString();
            sheets << qMakePair(x.attributes().value(QLatin1String("name")).toString(), targets.value(rid));
        }
    }
    if (sheets.isEmpty())
        return unreadable();
    const QString sharedPart = QStringLiteral("xl/sharedStrings.xml");
    // Total is the uncompressed size of the shared strings and of every sheet part, the measure
    // streamXml advances by.
    total = std::max<qint64>(zip.size(sharedPart), 0);
    for (const auto &s : sheets)
        total += std::max<qint64>(zip.size(s.second), 0);
    total = std::max<qint64>(total, 1);

    SharedStrings shared(*this);
    // A workbook without shared strings is read with an empty list.
    if (zip.size(sharedPart) > 0 &&
        !streamXml(*this, zip, sharedPart, [&](QXmlStreamReader &x) { return shared.token(x); }))
        return false;
    // Without a styles part the set is empty and every number is shown as a number.
    const QSet<int> dates = dateStyles(zip.read(QStringLiteral("xl/styles.xml")));
    for (const auto &[name, part] : sheets) {
        TableBuilder table(*this, name);
        SheetCells cells(*this, table, shared.strings, dates);
        if (!streamXml(*this, zip, part, [&](QXmlStreamReader &x) { return cells.token(x); }))
            return false;
        // Ends a last row whose closing tag never came before the part ended.
        if (cells.inRow && !table.endRow(cells.row))
            return false;
        book.m_sheets << table.take();
    }
    return true;
}

// Reads the whole file as one table named after the file.
bool Workbook::Reader::readCsv()
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return unreadable();
    if (f.size() > MaxCsvBytes)
        return tooLarge(TooManyCellsText());
    const QByteArray data = f.readAll();
    // A binary file is no table of text.
    if (data.contains('\0'))
        return unreadable();
    QString text;
    {
        QStringDecoder utf8(QStringDecoder::Utf8);
        // UTF-8 is tried first; on any decoding error the whole file is decoded as GB18030, or
        // with the local 8-bit codec when GB18030 is unavailable.
        text = utf8.decode(data);
        if (utf8.hasError()) {
            QStringDecoder gb("GB18030");
            text = gb.isValid() ? QString(gb.decode(data)) : QString::fromLocal8Bit(data);
        }
    }
    // A leading byte order mark is removed so it does not join the first column name.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    QChar sep = QLatin1Char(',');
    {
        // Only the first line is judged: tabs win when they outnumber commas and are at least as
        // many as semicolons, semicolons when they outnumber commas. Example: a;b;c has 2
        // semicolons and no commas, so ; is used; a, a tab, b, a comma and c has one of each and
        // keeps the comma.
        const QString first = text.section(QLatin1Char('\n'), 0, 0);
        const qsizetype commas = first.count(QLatin1Char(',')), semis = first.count(QLatin1Char(';')),
                        tabs = first.count(QLatin1Char('\t'));
        if (tabs > commas && tabs >= semis)
            sep = QLatin1Char('\t');
        else if (semis > commas)
            sep = QLatin1Char(';');
    }
    total = std::max<qint64>(text.size(), 1);
    // completeBaseName drops only the last suffix, so list.old.csv names the table list.old.
    TableBuilder table(*this, QFileInfo(path).completeBaseName());
    QString field;
    int line = 1, column = 0;
    bool quoted = false;
    qint64 reported = 0;
    // Every field, even an empty one, moves on to the next column; empty ones are then dropped by
    // cell.
    auto endField = [&] {
        table.cell(column++, field);
        field.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (quoted) {
            if (ch == QLatin1Char('"')) {
                // Inside quotes a doubled quote stands for one quote and a single quote ends the
                // quoted part; separators and line ends inside quotes stay in the field.
                if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                    field += ch;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += ch;
            }
            continue;
        }
        if (ch == QLatin1Char('"')) {
            // A quote opens quoted text even mid-field, and text after the closing quote joins the
            // same field: ab"c,d"e gives abc,de.
            quoted = true;
        } else if (ch == sep) {
            endField();
        } else if (ch == QLatin1Char('\r') || ch == QLatin1Char('\n')) {
            // CR LF counts as one line end; a lone CR or LF also ends the row.
            if (ch == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            endField();
            if (!table.endRow(line++))
                return false;
            column = 0;
            // Progress is reported after at least 65536 characters rather than for each line.
            if (i - reported >= 65536) {
                if (!advance(i - reported))
                    return false;
                reported = i;
            }
        } else {
            field += ch;
        }
        if (field.size() > MaxCellChars)
            return tooLarge(BeyondSheetText());
    }
    // The last field and row are ended after the loop; a file ending in a line end leaves an empty
    // row here, which endRow skips.
    endField();
    if (!table.endRow(line) || !advance(text.size() - reported))
        return false;
    book.m_sheets << table.take();
    return true;
}

// The first eight bytes choose the path: the bytes workbookStream checks for mean .xls, a zip
// local header means .xlsx, anything else, even an empty file, is read as CSV. failure and error
// are written whenever given, also on success, when they hold None and an empty text.
std::optional<Workbook> Workbook::Load(const QString &path, QString *error, const Options &options, Failure *failure)
{
    Reader rd(options, path);
    QFile f(path);
    // A directory or a file that cannot be opened is reported as unreadable.
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly)) {
        rd.unreadable();
    } else {
        const QByteArray head = f.read(8);
        f.close();
        if (head.startsWith(QByteArrayLiteral("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")))
            rd.readXls();
        else if (head.startsWith(QByteArrayLiteral("PK\x03\x04")))
            rd.readXlsx();
        else
            rd.readCsv();
    }
    if (failure)
        *failure = rd.failure;
    if (error)
        *error = rd.error;
    if (rd.failure != Failure::None)
        return std::nullopt;
    return std::move(rd.book);
}

// Reads with default Options and does not report the kind of failure.
std::optional<Workbook> Workbook::Load(const QString &path, QString *error) { return Load(path, error, Options()); }

QStringList Workbook::sheetNames() const
{
    // Names in reading order, one per table; a CSV file gives one.
    QStringList names;
    for (const SheetTable &s : m_sheets)
        names << s.name;
    return names;
}
