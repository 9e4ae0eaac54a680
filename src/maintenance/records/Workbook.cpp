#include "Workbook.h"
#include "DateText.h"
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <freexl.h>
#include <zip.h>

int SheetTable::columnIndex(const QString &name) const
{
    const QString want = name.trimmed();
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].trimmed().compare(want, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

namespace {

QString numberText(double d)
{
    // Integral values without a fraction, others in their shortest exact form.
    if (d == double(qint64(d)) && std::abs(d) < 1e15)
        return QString::number(qint64(d));
    return QString::number(d, 'g', 15);
}

QString serialText(double serial)
{
    const auto d = DateFromSerial(serial);
    if (!d)
        return numberText(serial);
    return StoredDateText(QDateTime(d->date, d->time));
}

bool isBlankRow(const QStringList &row)
{
    for (const QString &s : row)
        if (!s.trimmed().isEmpty())
            return false;
    return true;
}

QString readError(const QString &path) { return QStringLiteral("无法读取文件：") + path; }

} // namespace

SheetTable Workbook::makeTable(const QString &name, QVector<QStringList> raw)
{
    SheetTable t;
    t.name = name;
    while (!raw.isEmpty() && isBlankRow(raw.back()))
        raw.removeLast();
    if (raw.isEmpty())
        return t;
    t.columns = raw.front();
    // Columns past the last named one carry no name to map them by.
    while (!t.columns.isEmpty() && t.columns.back().trimmed().isEmpty())
        t.columns.removeLast();
    for (int i = 1; i < raw.size(); ++i) {
        QStringList row = raw[i];
        while (row.size() < t.columns.size())
            row << QString();
        row = row.mid(0, t.columns.size());
        t.rows << row;
    }
    return t;
}

std::optional<Workbook> Workbook::Load(const QString &path, QString *error)
{
    QFile f(path);
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = readError(path);
        return std::nullopt;
    }
    const QByteArray head = f.read(8);
    f.close();
    if (head.startsWith(QByteArrayLiteral("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")))
        return LoadXls(path, error);
    if (head.startsWith(QByteArrayLiteral("PK\x03\x04")))
        return LoadXlsx(path, error);
    return LoadCsv(path, error);
}

QStringList Workbook::sheetNames() const
{
    QStringList names;
    for (const SheetTable &s : m_sheets)
        names << s.name;
    return names;
}

std::optional<Workbook> Workbook::LoadXls(const QString &path, QString *error)
{
    const void *h = nullptr;
    struct Closer {
        const void *&h;
        ~Closer()
        {
            if (h)
                freexl_close(h);
        }
    } closer{h};
    if (freexl_open(QFile::encodeName(path).constData(), &h) != FREEXL_OK) {
        if (error)
            *error = readError(path);
        return std::nullopt;
    }
    unsigned int count = 0;
    if (freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK) {
        if (error)
            *error = readError(path);
        return std::nullopt;
    }
    Workbook wb;
    for (unsigned int s = 0; s < count; ++s) {
        const char *name = nullptr;
        if (freexl_get_worksheet_name(h, (unsigned short)s, &name) != FREEXL_OK ||
            freexl_select_active_worksheet(h, (unsigned short)s) != FREEXL_OK) {
            if (error)
                *error = readError(path);
            return std::nullopt;
        }
        unsigned int rows = 0;
        unsigned short cols = 0;
        if (freexl_worksheet_dimensions(h, &rows, &cols) != FREEXL_OK)
            rows = cols = 0;
        QVector<QStringList> raw;
        for (unsigned int r = 0; r < rows; ++r) {
            QStringList row;
            for (unsigned short c = 0; c < cols; ++c) {
                FreeXL_CellValue v;
                QString text;
                if (freexl_get_cell_value(h, r, c, &v) == FREEXL_OK) {
                    switch (v.type) {
                    case FREEXL_CELL_INT: text = QString::number(v.value.int_value); break;
                    case FREEXL_CELL_DOUBLE: text = numberText(v.value.double_value); break;
                    case FREEXL_CELL_TEXT:
                    case FREEXL_CELL_SST_TEXT:
                    case FREEXL_CELL_DATE:
                    case FREEXL_CELL_DATETIME:
                    case FREEXL_CELL_TIME: text = QString::fromUtf8(v.value.text_value); break;
                    default: break;
                    }
                }
                row << text;
            }
            raw << row;
        }
        wb.m_sheets << makeTable(QString::fromUtf8(name ? name : ""), raw);
    }
    return wb;
}

namespace {

struct Zip {
    zip_t *z = nullptr;
    ~Zip()
    {
        if (z)
            zip_discard(z);
    }
    // A member of the archive; empty when it is missing.
    QByteArray read(const QString &name) const
    {
        zip_stat_t st;
        zip_stat_init(&st);
        const QByteArray n = name.toUtf8();
        if (zip_stat(z, n.constData(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            return {};
        zip_file_t *f = zip_fopen(z, n.constData(), 0);
        if (!f)
            return {};
        QByteArray data(qsizetype(st.size), '\0');
        const zip_int64_t got = zip_fread(f, data.data(), st.size);
        zip_fclose(f);
        if (got < 0)
            return {};
        data.truncate(qsizetype(got));
        return data;
    }
};

// Text of the <t> elements inside the current element (rich text runs joined, phonetic
// guides left out); the reader ends on the element's end.
QString innerText(QXmlStreamReader &x)
{
    QString text;
    const QString end = x.name().toString();
    int phonetic = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            if (x.name() == QLatin1String("rPh"))
                ++phonetic;
            else if (x.name() == QLatin1String("t") && phonetic == 0)
                text += x.readElementText();
        } else if (x.isEndElement()) {
            if (x.name() == QLatin1String("rPh"))
                --phonetic;
            else if (x.name() == end)
                break;
        }
    }
    return text;
}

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
                ++xf;
            }
        } else if (x.isEndElement() && x.name() == QLatin1String("cellXfs")) {
            inXfs = false;
        }
    }
    return dates;
}

// "BC12" -> column 54 (from 0); -1 when the reference has no letters.
int columnOfRef(QStringView ref)
{
    int col = 0, letters = 0;
    for (QChar ch : ref) {
        const char16_t u = ch.toUpper().unicode();
        if (u < 'A' || u > 'Z')
            break;
        col = col * 26 + (u - 'A' + 1);
        ++letters;
    }
    return letters ? col - 1 : -1;
}

} // namespace

std::optional<Workbook> Workbook::LoadXlsx(const QString &path, QString *error)
{
    Zip zip;
    int err = 0;
    zip.z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    const QByteArray book = zip.z ? zip.read(QStringLiteral("xl/workbook.xml")) : QByteArray();
    if (book.isEmpty()) {
        if (error)
            *error = readError(path);
        return std::nullopt;
    }
    // Sheet names and where their parts lie.
    QHash<QString, QString> targets;
    {
        QXmlStreamReader x(zip.read(QStringLiteral("xl/_rels/workbook.xml.rels")));
        while (!x.atEnd()) {
            if (x.readNext() == QXmlStreamReader::StartElement && x.name() == QLatin1String("Relationship")) {
                QString t = x.attributes().value(QLatin1String("Target")).toString();
                t = t.startsWith(QLatin1Char('/')) ? t.mid(1) : QStringLiteral("xl/") + t;
                targets.insert(x.attributes().value(QLatin1String("Id")).toString(), t);
            }
        }
    }
    QStringList strings;
    {
        QXmlStreamReader x(zip.read(QStringLiteral("xl/sharedStrings.xml")));
        while (!x.atEnd())
            if (x.readNext() == QXmlStreamReader::StartElement && x.name() == QLatin1String("si"))
                strings << innerText(x);
    }
    const QSet<int> dates = dateStyles(zip.read(QStringLiteral("xl/styles.xml")));

    Workbook wb;
    QXmlStreamReader bx(book);
    while (!bx.atEnd()) {
        if (bx.readNext() != QXmlStreamReader::StartElement || bx.name() != QLatin1String("sheet"))
            continue;
        const QString name = bx.attributes().value(QLatin1String("name")).toString();
        QString rid;
        for (const QXmlStreamAttribute &a : bx.attributes())
            if (a.name() == QLatin1String("id"))
                rid = a.value().toString();
        const QByteArray xml = zip.read(targets.value(rid));
        QVector<QStringList> raw;
        QXmlStreamReader x(xml);
        int rowNo = 0;
        while (!x.atEnd()) {
            if (x.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (x.name() == QLatin1String("row")) {
                const int r = x.attributes().value(QLatin1String("r")).toInt();
                rowNo = r > 0 ? r : rowNo + 1;
                while (raw.size() < rowNo)
                    raw << QStringList();
                continue;
            }
            if (x.name() != QLatin1String("c") || rowNo == 0)
                continue;
            const auto a = x.attributes();
            const QString type = a.value(QLatin1String("t")).toString();
            const int style = a.value(QLatin1String("s")).toInt();
            QStringList &row = raw[rowNo - 1];
            int col = columnOfRef(a.value(QLatin1String("r")));
            if (col < 0)
                col = int(row.size());
            QString v;
            bool hasValue = false;
            while (!x.atEnd()) {
                x.readNext();
                if (x.isStartElement() && x.name() == QLatin1String("v")) {
                    v = x.readElementText();
                    hasValue = true;
                } else if (x.isStartElement() && x.name() == QLatin1String("is")) {
                    v = innerText(x);
                    hasValue = true;
                } else if (x.isEndElement() && x.name() == QLatin1String("c")) {
                    break;
                }
            }
            QString text;
            if (hasValue) {
                if (type == QLatin1String("s"))
                    text = strings.value(v.toInt());
                else if (type == QLatin1String("b"))
                    text = v == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
                else if (type.isEmpty() || type == QLatin1String("n")) {
                    bool ok = false;
                    const double d = v.toDouble(&ok);
                    text = !ok ? v : dates.contains(style) ? serialText(d) : numberText(d);
                } else
                    text = v; // str, inlineStr, e
            }
            while (row.size() <= col)
                row << QString();
            row[col] = text;
        }
        if (x.hasError()) {
            if (error)
                *error = readError(path);
            return std::nullopt;
        }
        wb.m_sheets << makeTable(name, raw);
    }
    if (wb.m_sheets.isEmpty()) {
        if (error)
            *error = readError(path);
        return std::nullopt;
    }
    return wb;
}

QVector<QStringList> Workbook::ParseCsv(const QString &text)
{
    QChar sep = QLatin1Char(',');
    {
        const QString first = text.section(QLatin1Char('\n'), 0, 0);
        const qsizetype commas = first.count(QLatin1Char(',')), semis = first.count(QLatin1Char(';')),
                        tabs = first.count(QLatin1Char('\t'));
        if (tabs > commas && tabs >= semis)
            sep = QLatin1Char('\t');
        else if (semis > commas)
            sep = QLatin1Char(';');
    }
    QVector<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false, any = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (quoted) {
            if (ch == QLatin1Char('"')) {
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
            quoted = true;
            any = true;
        } else if (ch == sep) {
            row << field;
            field.clear();
            any = true;
        } else if (ch == QLatin1Char('\r') || ch == QLatin1Char('\n')) {
            if (ch == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            row << field;
            rows << row;
            row.clear();
            field.clear();
            any = false;
        } else {
            field += ch;
            any = true;
        }
    }
    if (any || !field.isEmpty()) {
        row << field;
        rows << row;
    }
    return rows;
}

std::optional<Workbook> Workbook::LoadCsv(const QString &path, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = readError(path);
        return std::nullopt;
    }
    QByteArray data = f.readAll();
    // A binary file is no table of text.
    if (data.contains('\0')) {
        if (error)
            *error = readError(path);
        return std::nullopt;
    }
    QString text;
    {
        QStringDecoder utf8(QStringDecoder::Utf8);
        text = utf8.decode(data);
        if (utf8.hasError()) {
            QStringDecoder gb("GB18030");
            text = gb.isValid() ? QString(gb.decode(data)) : QString::fromLocal8Bit(data);
        }
    }
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    Workbook wb;
    wb.m_sheets << makeTable(QFileInfo(path).completeBaseName(), ParseCsv(text));
    return wb;
}
