/*
 * Writes a grid's rows into an .xlsx workbook through libxlsxwriter and runs the list screens'
 * export around it. GridWriter first plans each column once: its kind, its number or date formats
 * and its rounding scales. It then writes the title row and walks the dataset's records by index,
 * starting a further sheet whenever the current one reaches SheetRowLimit. Last, it sets each
 * column's width, format and hidden flag on every sheet. The translators from grid display
 * patterns to spreadsheet format codes serve the planning step. ExportGrid names the file, drives
 * the writer behind a modal progress dialog and reports the outcome, while the folder, row limit,
 * opener and error box are process-wide settings held in function-local statics.
 */
#include "GridExport.h"
#include "Clock.h"
#include "DBGridEh.h"
#include "Dataset.h"
#include "DateText.h"
#include "FormatFloat.h"
#include "SupportLib.h"
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QUrl>
#include <cmath>
#include <vector>
#include <xlsxwriter.h>

// Appended to every text cut to CellTextLimit; writeText keeps only CellTextLimit minus this
// mark's length, so a cut text plus the mark fills the cell limit exactly.
const QString CellTruncationMark = QStringLiteral("…（已截断）");

namespace {

// The spreadsheet's rows less the title row.
constexpr qint64 SpreadsheetDataRows = LXW_ROW_MAX - 1;
// "1900-08-14" stands for an empty date.
const QDate EmptyDate(1900, 8, 14);

// Process-wide settings live in function-local statics, built on first use, so the setters below
// work whenever they are first called.
QString &folderRef()
{
    static QString f;
    return f;
}
QString &lastFileRef()
{
    static QString f;
    return f;
}
ExportOpener &openerRef()
{
    static ExportOpener o;
    return o;
}
PlatformErrorBox &errorBoxRef()
{
    static PlatformErrorBox b;
    return b;
}
qint64 &rowLimitRef()
{
    // Zero (or any value not above zero) means no limit of our own, and SheetRowLimit then falls
    // back to SpreadsheetDataRows.
    static qint64 n = 0;
    return n;
}

// ---------------------------------------------------------------- number and date formats

// Literal text of a spreadsheet format: quoted, so no character is read as a code.
QString excelLiteral(const QString &text)
{
    // Characters collect in run and go out as one quoted block; a double quote closes the block
    // and is written escaped outside the quotes, so a"b becomes "a"\""b". An empty text gives an
    // empty string, with no empty quotes added.
    QString out, run;
    auto flush = [&] {
        if (!run.isEmpty())
            out += QLatin1Char('"') + run + QLatin1Char('"');
        run.clear();
    };
    for (const QChar c : text) {
        if (c == QLatin1Char('"')) {
            flush();
            out += QLatin1String("\\\"");
        } else {
            run += c;
        }
    }
    flush();
    return out;
}

QString excelSection(const NumberPatternSection &p, bool whole)
{
    if (!p.hasDigits)
        return excelLiteral(p.prefix + p.suffix);
    // The grid shows a "0" for a value that rounds to nothing, so whole values keep one digit.
    const int minInt = whole ? std::max(1, p.minInt) : p.minInt;
    QString number;
    if (p.grouping) {
        // At least four digit places, so the group comma has a place: digits-minInt leading '#',
        // then minInt '0', with the comma after place digits-4. minInt 1 gives "#,##0"; minInt 5
        // gives "00,000".
        const int digits = std::max(4, minInt);
        for (int i = 0; i < digits; ++i) {
            number += i >= digits - minInt ? QLatin1Char('0') : QLatin1Char('#');
            if (i == digits - 4)
                number += QLatin1Char(',');
        }
    } else {
        // With no required integer digit, a lone '#' still gives the number a place in the code.
        number = minInt > 0 ? QString(minInt, QLatin1Char('0')) : QStringLiteral("#");
    }
    // The spreadsheet keeps the point of "0.##" on whole values ("2."); the grid drops it.
    if (p.maxFrac > 0 && !(whole && p.minFrac == 0))
        number +=
            QLatin1Char('.') + QString(p.minFrac, QLatin1Char('0')) + QString(p.maxFrac - p.minFrac, QLatin1Char('#'));
    // Prefix and suffix are quoted, so currency signs or letters around the number are never read
    // as format codes.
    return excelLiteral(p.prefix) + number + excelLiteral(p.suffix);
}

bool isDateKind(FieldType t) { return t == FieldType::Date || t == FieldType::DateTime || t == FieldType::Time; }

// Date and time of a stored value; the stored forms are read without a regular expression,
// anything else through the one date parser.
bool readDateValue(const QVariant &v, QDate &date, QTime &time)
{
    // Native date-time and date values need no parsing; a plain date gets midnight as its time.
    if (v.typeId() == QMetaType::QDateTime) {
        date = v.toDateTime().date();
        time = v.toDateTime().time();
        return date.isValid();
    }
    if (v.typeId() == QMetaType::QDate) {
        date = v.toDate();
        time = QTime(0, 0);
        return date.isValid();
    }
    const QString s = v.toString();
    const QChar *p = s.constData();
    const int n = int(s.size());
    // Reads len ASCII digits starting at `at`; any other character fails the read and leaves out
    // untouched.
    auto num = [p](int at, int len, int &out) {
        int x = 0;
        for (int i = at; i < at + len; ++i) {
            const char16_t c = p[i].unicode();
            if (c < u'0' || c > u'9')
                return false;
            x = x * 10 + (c - u'0');
        }
        out = x;
        return true;
    };
    int y, mo, d, h = 0, mi = 0, sec = 0;
    // Fast path for "yyyy-MM-dd" (10 characters) and "yyyy-MM-dd hh:mm:ss" (19 characters). The
    // length test comes first, so p[10] and later positions are only read when they exist. An
    // impossible date such as 2023-02-30 fails the validity test and falls through to
    // ParseDateText.
    if ((n == 10 || (n == 19 && p[10] == QLatin1Char(' ') && p[13] == QLatin1Char(':') && p[16] == QLatin1Char(':'))) &&
        p[4] == QLatin1Char('-') && p[7] == QLatin1Char('-') && num(0, 4, y) && num(5, 2, mo) && num(8, 2, d) &&
        (n == 10 || (num(11, 2, h) && num(14, 2, mi) && num(17, 2, sec))) && QDate::isValid(y, mo, d) &&
        QTime::isValid(h, mi, sec)) {
        date = QDate(y, mo, d);
        time = QTime(h, mi, sec);
        return true;
    }
    // A bare "hh:mm:ss" time is paired with OleEpoch as its date.
    if (n == 8 && p[2] == QLatin1Char(':') && p[5] == QLatin1Char(':') && num(0, 2, h) && num(3, 2, mi) &&
        num(6, 2, sec) && QTime::isValid(h, mi, sec)) {
        date = OleEpoch;
        time = QTime(h, mi, sec);
        return true;
    }
    // Any other form goes to ParseDateText; an empty result means the value is no date, and the
    // caller then writes the grid's text instead.
    const auto parts = ParseDateText(s);
    if (!parts)
        return false;
    date = parts->date;
    time = parts->time;
    return true;
}

bool truthy(const QVariant &v)
{
    if (v.isNull())
        return false;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        return s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || s.toDouble() != 0;
    }
    return v.toDouble() != 0;
}

// Width of a text in the spreadsheet's character units: wide (CJK, full-width) characters
// take two.
int textUnits(const QString &s)
{
    // Example: "AB" gives 2 and two CJK characters give 4; Latin letters, digits and punctuation
    // below U+2E80 count one each.
    int n = 0;
    for (const QChar c : s)
        n += c.unicode() >= 0x2E80 ? 2 : 1;
    return n;
}

// A grid width in pixels as a spreadsheet column width (characters of the default font:
// 7 pixels a digit and 5 of padding).
double excelWidth(int pixels)
{
    if (pixels <= 0)
        return 0;
    // Small widths scale to under one character; larger ones lose the padding first, so 75 pixels
    // give (75-5)/7 = 10 characters.
    return pixels <= 12 ? pixels / 12.0 : (pixels - 5) / 7.0;
}

QString sheetNameFor(const QString &name, int part)
{
    // Drops the characters a sheet name may not hold, strips apostrophes at both ends and falls
    // back to Sheet1 when nothing is left. The name is then cut so name and suffix fit 31
    // characters: part 2 adds "(2)" and keeps 28 characters of the name.
    QString s = name;
    s.remove(QRegularExpression(QStringLiteral("[\\[\\]:*?/\\\\]")));
    // A sheet name may not begin or end with an apostrophe.
    while (s.startsWith(QLatin1Char('\'')))
        s.remove(0, 1);
    while (s.endsWith(QLatin1Char('\'')))
        s.chop(1);
    if (s.trimmed().isEmpty())
        s = QStringLiteral("Sheet1");
    const QString suffix = part > 1 ? QStringLiteral("(%1)").arg(part) : QString();
    return s.left(31 - suffix.size()) + suffix;
}

// ---------------------------------------------------------------- the writer

enum class CellKind { Text, Shown, Check, Number, Date, DateTime, Time };

// One plan per grid column in grid order, so a plan's index is also its sheet column. Its formats
// belong to the workbook and are shared through formatFor's cache.
struct ColumnPlan {
    const DBGridColumn *column = nullptr;
    int field = -1; // -1: nothing to write
    CellKind kind = CellKind::Text;
    QString pattern;
    lxw_format *format = nullptr;
    lxw_format *wholeFormat = nullptr;    // numbers shown without decimals
    lxw_format *dateOnlyFormat = nullptr; // midnight date-times without a pattern
    double posScale = 1, negScale = 1;    // 10^decimals the whole-value test rounds to
    // Seen while writing, for the width numbers and dates need.
    double maxAbs = 0;
    bool negative = false;
    bool anyTime = false;
};

// Used once per workbook: run opens the file, plans the columns, writes the rows, sets the columns
// and always closes the workbook. Titles sit in row 0 of each sheet, so data rows go to sheet rows
// 1 through SheetRowLimit.
class GridWriter {
public:
    GridWriter(DBGridEh *grid, const QString &sheetName, const QString &path, const ExportProgress &progress)
        : m_grid(grid), m_ds(grid ? grid->dataset() : nullptr), m_sheetName(sheetName), m_path(path),
          m_progress(progress)
    {
    }

    WorkbookOutcome run()
    {
        if (!m_grid) {
            m_out.error = QStringLiteral("没有表格");
            return m_out;
        }
        lxw_workbook_options options{};
        // Rows go to a temporary file as they are written instead of staying in memory.
        options.constant_memory = LXW_TRUE;
        m_wb = workbook_new_opt(QFile::encodeName(m_path).constData(), &options);
        if (!m_wb) {
            m_out.error = QStringLiteral("无法创建文件：") + m_path;
            return m_out;
        }
        // writeRows only runs after planning and the first sheet succeed; a cancel skips the
        // column settings, but the workbook is still closed and then deleted below.
        const bool ok = plan() && writeRows();
        if (ok && !m_out.cancelled)
            setColumns();
        // Closing is needed even after a failure, to finish with the workbook; its error only
        // counts when nothing failed or was cancelled before.
        const lxw_error rc = workbook_close(m_wb);
        if (ok && !m_out.cancelled && rc != LXW_NO_ERROR)
            m_out.error = QString::fromUtf8(lxw_strerror(rc));
        m_out.written = ok && !m_out.cancelled && rc == LXW_NO_ERROR;
        // Any failure or cancel removes the partial file, so a file left at path is always a
        // finished workbook.
        if (!m_out.written)
            QFile::remove(m_path);
        if (m_ds && m_ds->active())
            m_ds->first();
        return m_out;
    }

private:
    bool fail(const QString &why)
    {
        m_out.error = why;
        return false;
    }
    bool failed(lxw_error rc, lxw_row_t row, int column)
    {
        // Row and column are reported 1-based, as a user counts them in the spreadsheet.
        return fail(QStringLiteral("第 %1 行第 %2 列无法写入：").arg(row + 1).arg(column + 1) +
                    QString::fromUtf8(lxw_strerror(rc)));
    }

    lxw_format *formatFor(const QString &code)
    {
        // Each distinct code is added to the workbook once and reused by every column with that
        // code. The empty code gets a format without a number format, which is the spreadsheet's
        // default.
        auto it = m_formats.constFind(code);
        if (it != m_formats.constEnd())
            return *it;
        lxw_format *f = workbook_add_format(m_wb);
        // Text is the spreadsheet's built-in format 49, which every program reads as text.
        if (code == QLatin1String("@"))
            format_set_num_format_index(f, 49);
        else if (!code.isEmpty())
            format_set_num_format(f, code.toUtf8().constData());
        m_formats.insert(code, f);
        return f;
    }

    // Each column's kind and formats, decided once from its field type and pattern.
    bool plan()
    {
        // The text format comes first because it is the fallback for every column the plan does
        // not turn into numbers or dates.
        m_text = formatFor(QStringLiteral("@"));
        const bool data = m_ds && m_ds->active();
        for (int c = 0; c < m_grid->columnCount(); ++c) {
            ColumnPlan p;
            p.column = m_grid->columnAt(c);
            p.pattern = p.column->displayFormat().trimmed();
            p.format = m_text;
            // Hidden columns and fields missing from the dataset get field -1: the column is still
            // laid out, hidden or empty, but no cell is written for it. Without an active dataset,
            // every column is treated that way.
            const int fi = data && p.column->visible() ? m_ds->fieldIndex(p.column->fieldName()) : -1;
            if (fi >= 0) {
                p.field = fi;
                const FieldType t = m_ds->field(fi).type;
                // A check field wins over its type; Boolean fields and all non-number, non-date
                // types are written as the text the grid shows.
                if (m_grid->isCheckField(p.column->fieldName()))
                    p.kind = CellKind::Check;
                else if (t == FieldType::Boolean)
                    p.kind = CellKind::Shown;
                else if (t == FieldType::Float || t == FieldType::Integer)
                    planNumber(p);
                else if (isDateKind(t))
                    planDate(p, t);
            }
            m_plans.push_back(p);
        }
        return startSheet();
    }

    void planNumber(ColumnPlan &p)
    {
        // Two formats are kept, one for values that are whole at the pattern's decimals. The
        // scales are 10 to the maximum decimals of the positive section, and of the negative
        // section when one is given. Example: "0.##" gives posScale 100 and, with no second
        // section, negScale 100 too.
        p.kind = CellKind::Number;
        p.format = formatFor(ExcelNumberFormat(p.pattern));
        p.wholeFormat = formatFor(ExcelNumberFormat(p.pattern, true));
        const QStringList secs = NumberPatternSections(p.pattern);
        p.posScale = std::pow(10.0, ReadNumberSection(secs.value(0)).maxFrac);
        p.negScale =
            secs.size() >= 2 && !secs.at(1).isEmpty() ? std::pow(10.0, ReadNumberSection(secs.at(1)).maxFrac) : p.posScale;
    }

    void planDate(ColumnPlan &p, FieldType t)
    {
        // Only a DateTime column without a pattern gets a separate date-only format for its
        // midnight values; every other column uses one format for both.
        p.kind = t == FieldType::Date ? CellKind::Date : t == FieldType::DateTime ? CellKind::DateTime : CellKind::Time;
        // Without a pattern the program's own: yyyy-mm-dd, midnight date-times as dates.
        const QString fallback = t == FieldType::Date       ? QStringLiteral("yyyy-mm-dd")
                                 : t == FieldType::DateTime ? QStringLiteral("yyyy-mm-dd hh:nn:ss")
                                                            : QStringLiteral("hh:nn:ss");
        p.format = formatFor(ExcelDateFormat(p.pattern.isEmpty() ? fallback : p.pattern));
        p.dateOnlyFormat = p.pattern.isEmpty() && t == FieldType::DateTime
                               ? formatFor(ExcelDateFormat(QStringLiteral("yyyy-mm-dd")))
                               : p.format;
    }

    bool startSheet()
    {
        // Parts are numbered from the sheet count, so the first sheet has the plain name and later
        // ones end in (2), (3) and so on. Titles are repeated on each new sheet, at grid
        // positions, with hidden columns skipped.
        const int part = int(m_sheets.size()) + 1;
        lxw_worksheet *ws = workbook_add_worksheet(m_wb, sheetNameFor(m_sheetName, part).toUtf8().constData());
        if (!ws)
            return fail(QStringLiteral("工作表名称无效：") + m_sheetName);
        m_sheets.push_back(ws);
        m_out.sheets = int(m_sheets.size());
        m_ws = ws;
        m_row = 0;
        // Row 1: the titles of the visible columns at their grid positions.
        for (int c = 0; c < int(m_plans.size()); ++c) {
            if (!m_plans[c].column->visible())
                continue;
            const lxw_error rc = writeText(0, c, m_plans[c].column->title(), nullptr);
            if (rc != LXW_NO_ERROR)
                return failed(rc, 0, c);
        }
        return true;
    }

    bool writeRows()
    {
        if (!m_ds || !m_ds->active())
            return true;
        const qint64 total = m_ds->recordCount();
        const int fields = m_ds->fieldCount();
        const qint64 perSheet = SheetRowLimit();
        QPointer<DBGridEh> grid = m_grid;
        for (qint64 r = 0; r < total; ++r) {
            // The progress callback runs at record 0 and every 1024 records after, which keeps its
            // cost low on large datasets. A cancel returns true with cancelled set, so run sees no
            // error but still deletes the file.
            if ((r & 1023) == 0 && m_progress) {
                if (!m_progress(r, total)) {
                    m_out.cancelled = true;
                    return true;
                }
                // The dialog lets events run: the rows must still be the ones planned.
                if (!m_ds || !grid || m_ds->recordCount() != total || m_ds->fieldCount() != fields ||
                    grid->columnCount() != int(m_plans.size()))
                    return fail(QStringLiteral("导出过程中数据已改变"));
            }
            // Once a sheet holds perSheet data rows, the next record opens a new sheet and m_row
            // restarts at 0. With a limit of 2 and 5 records, the sheets take 2, 2 and 1 rows.
            if (m_row >= perSheet) {
                if (!startSheet())
                    return false;
            }
            // The increment comes before writing, so the first data row lands on sheet row 1,
            // below the titles.
            ++m_row;
            for (int c = 0; c < int(m_plans.size()); ++c) {
                ColumnPlan &p = m_plans[c];
                if (p.field < 0)
                    continue;
                const lxw_error rc = writeCell(int(r), c, p);
                if (rc != LXW_NO_ERROR)
                    return failed(rc, lxw_row_t(m_row), c);
            }
            ++m_out.rows;
        }
        // A last call with done equal to total shows the bar full.
        if (m_progress)
            m_progress(total, total);
        return true;
    }

    lxw_error writeText(lxw_row_t row, int col, QString text, lxw_format *fmt)
    {
        // Empty cells are left out, the column's format stands for them; the empty-date mark
        // reads as an empty cell.
        if (text.isEmpty() || text == QLatin1String("1900-08-14"))
            return LXW_NO_ERROR;
        // Cut so the text plus the mark is exactly CellTextLimit long. If the last kept character
        // is a high surrogate, it goes too, so no surrogate pair is split.
        if (text.size() > CellTextLimit) {
            qsizetype keep = CellTextLimit - CellTruncationMark.size();
            if (text.at(keep - 1).isHighSurrogate())
                --keep;
            text = text.left(keep) + CellTruncationMark;
            ++m_out.truncatedTexts;
        }
        // One buffer for every text: no allocation per cell.
        const qsizetype need = m_utf8.requiredSpace(text.size()) + 1;
        // The buffer only grows. requiredSpace gives the largest UTF-8 size the text can need,
        // plus one byte for the terminating zero.
        if (qsizetype(m_buffer.size()) < need)
            m_buffer.resize(size_t(need));
        *m_utf8.appendToBuffer(m_buffer.data(), text) = '\0';
        return worksheet_write_string(m_ws, row, lxw_col_t(col), m_buffer.data(), fmt);
    }

    // A hooked cell that no longer shows its value is written as the text it shows.
    bool hooked(int r, int c, QString &shown) const
    {
        // Without a hook the shown text is the plain text, so there is nothing to compare.
        if (!m_grid->hasCellTextHook())
            return false;
        shown = m_grid->cellText(r, c);
        return shown != m_grid->plainCellText(r, c);
    }

    lxw_error writeCell(int r, int c, ColumnPlan &p)
    {
        // Text, Boolean and check columns return before any value is read. Numbers and dates use
        // the dataset value, except that a hooked cell, a value that is no number or date, or a
        // date the spreadsheet cannot hold is written as the grid's text.
        const lxw_row_t row = lxw_row_t(m_row);
        const lxw_col_t col = lxw_col_t(c);
        switch (p.kind) {
        case CellKind::Text:
        case CellKind::Shown: return writeText(row, c, m_grid->cellText(r, c), m_text);
        case CellKind::Check:
            return writeText(row, c, truthy(m_ds->valueAt(r, p.field)) ? QStringLiteral("√") : QString(), m_text);
        default: break;
        }
        QString shown;
        if (hooked(r, c, shown))
            return writeText(row, c, shown, m_text);
        const QVariant v = m_ds->valueAt(r, p.field);
        // A null value writes no cell; the column's format covers it.
        if (v.isNull())
            return LXW_NO_ERROR;
        if (p.kind == CellKind::Number) {
            bool ok = true;
            // String values are parsed. A string that is no number, a NaN or an infinity is
            // written as the grid's text.
            const double x = v.typeId() == QMetaType::QString ? v.toString().toDouble(&ok) : v.toDouble(&ok);
            if (!ok || !std::isfinite(x))
                return writeText(row, c, m_grid->cellText(r, c), m_text);
            const double a = std::fabs(x);
            p.maxAbs = std::max(p.maxAbs, a);
            p.negative = p.negative || x < 0;
            // Whole test at the pattern's precision: 2.004 with "0.##" gives 0.004 * 100 = 0.4,
            // below 0.5, so it is written with wholeFormat and shows as 2. 2.006 gives 0.6 and
            // keeps the decimal format.
            const bool whole = std::fabs(a - std::round(a)) * (x < 0 ? p.negScale : p.posScale) < 0.5;
            return worksheet_write_number(m_ws, row, col, x, whole ? p.wholeFormat : p.format);
        }
        QDate d;
        QTime t;
        // Dates the spreadsheet cannot hold (before 1900) stay as the grid shows them.
        if (!readDateValue(v, d, t) || (p.kind != CellKind::Time && (d.year() < 1900 || d.year() > 9999)))
            return writeText(row, c, m_grid->cellText(r, c), m_text);
        // A date column shows the day only, unless its pattern asks for more.
        if (p.kind == CellKind::Date && p.pattern.isEmpty())
            t = QTime(0, 0);
        // The empty-date mark at midnight writes no cell, matching writeText's handling of the
        // same mark as text.
        if (p.kind != CellKind::Time && d == EmptyDate && t == QTime(0, 0))
            return LXW_NO_ERROR;
        lxw_datetime x{};
        // Time columns leave year, month and day at zero, so only the time of day is written.
        if (p.kind != CellKind::Time) {
            x.year = d.year();
            x.month = d.month();
            x.day = d.day();
        }
        x.hour = t.hour();
        x.min = t.minute();
        x.sec = t.second();
        const bool midnight = t == QTime(0, 0);
        // anyTime records whether any value carried a time; it decides the width of a date-time
        // column without a pattern.
        p.anyTime = p.anyTime || !midnight;
        return worksheet_write_datetime(m_ws, row, col, &x,
                                        p.kind == CellKind::DateTime && midnight ? p.dateOnlyFormat : p.format);
    }

    // The width a number or date column needs so no value shows as "###".
    int neededUnits(const ColumnPlan &p) const
    {
        if (p.kind == CellKind::Number) {
            // Every digit the pattern may show, on the largest value seen.
            const double widest = (p.negative ? -1 : 1) * (std::floor(p.maxAbs) + 0.4444444444);
            return textUnits(p.pattern.isEmpty() ? FloatToText(std::floor(p.maxAbs) * (p.negative ? -1 : 1))
                                                 : FormatFloat(p.pattern, widest));
        }
        if (p.kind == CellKind::Date || p.kind == CellKind::DateTime || p.kind == CellKind::Time) {
            if (p.pattern.isEmpty())
                return p.kind == CellKind::Time ? 8 : p.anyTime ? 19 : 10;
            // A sample whose month, day, hour, minute and second all take two digits gives the
            // pattern's longest form of those fields.
            return textUnits(FormatDateTimePattern(p.pattern, QDateTime(QDate(2024, 12, 28), QTime(23, 59, 58))));
        }
        return 0;
    }

    void setColumns()
    {
        for (int c = 0; c < int(m_plans.size()); ++c) {
            const ColumnPlan &p = m_plans[c];
            // The grid's width stands unless the values need more, and one extra unit leaves room
            // against "###". Example: a 75-pixel date column without times needs 10 + 1 = 11
            // units, more than its 10.
            double width = excelWidth(p.column->width());
            if (p.field >= 0)
                width = std::max(width, double(neededUnits(p) + 1));
            width = std::min(width, 255.0); // the spreadsheet's widest column
            lxw_row_col_options hidden{};
            hidden.hidden = p.column->visible() ? LXW_FALSE : LXW_TRUE;
            // Width, format and hidden flag go to every sheet, so all parts of a split export look
            // alike; columns without a field get no column format.
            for (lxw_worksheet *ws : m_sheets)
                worksheet_set_column_opt(ws, lxw_col_t(c), lxw_col_t(c), width, p.field >= 0 ? p.format : nullptr,
                                         &hidden);
        }
    }

    DBGridEh *m_grid;
    QPointer<Dataset> m_ds; // events run while the progress dialog shows
    QString m_sheetName, m_path;
    const ExportProgress &m_progress;
    WorkbookOutcome m_out;
    lxw_workbook *m_wb = nullptr;
    lxw_worksheet *m_ws = nullptr;
    std::vector<lxw_worksheet *> m_sheets;
    qint64 m_row = 0; // data rows on the current sheet
    std::vector<ColumnPlan> m_plans;
    QHash<QString, lxw_format *> m_formats;
    lxw_format *m_text = nullptr;
    QStringEncoder m_utf8{QStringEncoder::Utf8};
    std::vector<char> m_buffer;
};

} // namespace

QString ExcelNumberFormat(const QString &displayPattern, bool whole)
{
    // Each section is translated on its own and joined with ';', the spreadsheet's section
    // separator. An empty pattern gives the empty code, which formatFor turns into the default
    // format.
    if (displayPattern.isEmpty())
        return {};
    QStringList out;
    for (const QString &sec : NumberPatternSections(displayPattern))
        out << excelSection(ReadNumberSection(sec), whole);
    return out.join(QLatin1Char(';'));
}

QString ExcelDateFormat(const QString &displayPattern)
{
    // Walks the pattern in runs of one letter, ignoring case. y runs of four or more give yyyy and
    // shorter ones yy; m, n, d, h and s runs of two or more give the two-letter code. Other
    // characters collect into quoted literals, while '-', ':' and ' ' are written bare. So
    // "yyyy-mm-dd hh:nn" gives yyyy-mm-dd hh:mm, and "yyyy年m月" gives yyyy"年"m"月".
    QString out, literal;
    auto flush = [&] {
        out += excelLiteral(literal);
        literal.clear();
    };
    const int n = int(displayPattern.size());
    for (int i = 0; i < n;) {
        const QChar c = displayPattern.at(i).toLower();
        int run = 1;
        while (i + run < n && displayPattern.at(i + run).toLower() == c)
            ++run;
        const bool two = run >= 2;
        QString code;
        if (c == QLatin1Char('y'))
            code = run >= 4 ? QStringLiteral("yyyy") : QStringLiteral("yy");
        else if (c == QLatin1Char('m') || c == QLatin1Char('n')) // minutes are "n" in the grid's patterns
            code = two ? QStringLiteral("mm") : QStringLiteral("m");
        else if (c == QLatin1Char('d'))
            code = two ? QStringLiteral("dd") : QStringLiteral("d");
        else if (c == QLatin1Char('h'))
            code = two ? QStringLiteral("hh") : QStringLiteral("h");
        else if (c == QLatin1Char('s'))
            code = two ? QStringLiteral("ss") : QStringLiteral("s");
        if (!code.isEmpty()) {
            flush();
            out += code;
        } else {
            for (int k = 0; k < run; ++k) {
                const QChar lit = displayPattern.at(i + k);
                if (lit == QLatin1Char('-') || lit == QLatin1Char(':') || lit == QLatin1Char(' ')) {
                    flush();
                    out += lit;
                } else {
                    literal += lit;
                }
            }
        }
        i += run;
    }
    flush();
    return out;
}

void SetSheetRowLimit(qint64 rows) { rowLimitRef() = rows; }
qint64 SheetRowLimit()
{
    // A positive limit is capped at the spreadsheet's rows less the title row; zero or a negative
    // value gives that maximum.
    return rowLimitRef() > 0 ? std::min(rowLimitRef(), SpreadsheetDataRows) : SpreadsheetDataRows;
}

void SetExportFolder(const QString &dir) { folderRef() = dir; }

QString ExportFolder()
{
    if (!folderRef().isEmpty())
        return folderRef();
    // An empty setting means a fixed subfolder of the user's temporary location, which ExportGrid
    // creates if it is missing.
    return QStandardPaths::writableLocation(QStandardPaths::TempLocation) + QStringLiteral("/Corvane");
}

QString LastExportFile() { return lastFileRef(); }

void SetExportOpener(ExportOpener opener) { openerRef() = std::move(opener); }
void SetPlatformErrorBox(PlatformErrorBox box) { errorBoxRef() = std::move(box); }

bool OpenExportedFile(const QString &path)
{
    // An installed opener takes over entirely; otherwise the desktop's handler for the file's URL
    // is asked.
    if (openerRef())
        return openerRef()(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void ShowPlatformError(const QString &title, const QString &text)
{
    // An installed box takes over entirely; otherwise a parentless critical message box shows.
    if (errorBoxRef()) {
        errorBoxRef()(title, text);
        return;
    }
    QMessageBox::critical(nullptr, title, text);
}

WorkbookOutcome WriteGridWorkbook(DBGridEh *grid, const QString &sheetName, const QString &path,
                                  const ExportProgress &progress)
{
    return GridWriter(grid, sheetName, path, progress).run();
}

bool ExportGrid(DBGridEh *grid, const QString &sheetName, bool show)
{
    const QString failText = QStringLiteral("系统中的MS Excel软件没有安装或安装不正确！");
    // The file name is the sheet name without the characters a file name may not hold (empty falls
    // back to export), then the clock time, then the current milliseconds modulo 100000, so two
    // exports in the same second get different names.
    const QString dir = ExportFolder();
    QDir().mkpath(dir);
    QString base = sheetName;
    base.remove(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|]")));
    if (base.trimmed().isEmpty())
        base = QStringLiteral("export");
    const QString path = dir + QLatin1Char('/') + base + QLatin1Char('_') +
                         Clock::now().toString(QStringLiteral("yyyyMMdd_hhmmss")) + QLatin1Char('_') +
                         QString::number(QDateTime::currentMSecsSinceEpoch() % 100000) + QStringLiteral(".xlsx");
    // Cleared first, so a failed or cancelled export leaves LastExportFile empty.
    lastFileRef().clear();

    WorkbookOutcome out;
    {
        // The cursor is restored when this block ends, before any note or error box shows.
        struct WaitCursor {
            WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
            ~WaitCursor() { QApplication::restoreOverrideCursor(); }
        } wait;
        // Modal, so the grid cannot change under the export while the dialog lets events run.
        QProgressDialog progress(QStringLiteral("正在导出表格，请稍候……"), QStringLiteral("取消"), 0, 0,
                                 grid ? grid->window() : nullptr);
        progress.setObjectName(QStringLiteral("ExportProgress"));
        progress.setWindowTitle(QStringLiteral("导出"));
        progress.setWindowModality(Qt::ApplicationModal);
        // The dialog appears only when the export takes longer than half a second. With autoReset
        // and autoClose off, reaching the maximum neither resets nor hides it while writing
        // finishes.
        progress.setMinimumDuration(500);
        progress.setAutoReset(false);
        progress.setAutoClose(false);
        out = WriteGridWorkbook(grid, sheetName, path, [&](qint64 done, qint64 total) {
            // The first call replaces the busy 0..0 range with the record count.
            if (progress.maximum() != int(total))
                progress.setMaximum(int(total));
            progress.setValue(int(done));
            return !progress.wasCanceled();
        });
    }
    if (out.cancelled)
        return false;
    // Every write failure shows the same fixed platform message; the reason in out.error is not
    // shown here.
    if (!out.written) {
        ShowPlatformError(QStringLiteral("错误"), failText);
        return false;
    }
    lastFileRef() = path;
    QStringList notes;
    // Notes are gathered into one message; it is a warning when any text was cut, otherwise
    // information.
    if (out.sheets > 1)
        notes << QStringLiteral("共 %1 行，超过一个工作表能容纳的 %2 行，已分成 %3 个工作表。")
                     .arg(out.rows)
                     .arg(SheetRowLimit())
                     .arg(out.sheets);
    if (out.truncatedTexts > 0)
        notes << QStringLiteral("有 %1 个单元格的文字超过 %2 个字符，已截断并以“%3”结尾。")
                     .arg(out.truncatedTexts)
                     .arg(CellTextLimit)
                     .arg(CellTruncationMark);
    if (!notes.isEmpty())
        ShowMess(notes.join(QLatin1Char('\n')), out.truncatedTexts > 0 ? MessWarning : MessInfo);
    // A failed open still leaves the workbook and LastExportFile in place, but the export reports
    // false.
    if (show && !OpenExportedFile(path)) {
        ShowPlatformError(QStringLiteral("错误"), failText);
        return false;
    }
    return true;
}
