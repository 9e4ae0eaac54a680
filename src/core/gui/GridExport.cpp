#include "GridExport.h"
#include "Clock.h"
#include "DBGridEh.h"
#include "Dataset.h"
#include "DateText.h"
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QMessageBox>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>
#include <xlsxwriter.h>

namespace {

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

QString quoted(const QString &literal)
{
    if (literal.isEmpty())
        return {};
    QString s = literal;
    s.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

// One section of a display pattern: literal text around one number.
QString excelSection(const QString &sec)
{
    QString prefix, suffix, intPart, fracPart;
    bool grouping = false, inNumber = false, afterNumber = false, afterPoint = false;
    for (int i = 0; i < sec.size(); ++i) {
        const QChar c = sec.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const int end = sec.indexOf(c, i + 1);
            const QString lit = sec.mid(i + 1, end < 0 ? -1 : end - i - 1);
            (inNumber || afterNumber ? suffix : prefix) += lit;
            if (inNumber) {
                inNumber = false;
                afterNumber = true;
            }
            i = end < 0 ? sec.size() : end;
            continue;
        }
        const bool numberChar =
            c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char(',') || c == QLatin1Char('.');
        if (numberChar && !afterNumber) {
            inNumber = true;
            if (c == QLatin1Char(','))
                grouping = true;
            else if (c == QLatin1Char('.'))
                afterPoint = true;
            else
                (afterPoint ? fracPart : intPart) += c;
            continue;
        }
        if (inNumber) {
            inNumber = false;
            afterNumber = true;
        }
        (afterNumber ? suffix : prefix) += c;
    }
    QString number;
    if (grouping) {
        const int zeros = int(intPart.count(QLatin1Char('0')));
        const int digits = std::max(4, zeros);
        for (int i = 0; i < digits; ++i) {
            number += i >= digits - zeros ? QLatin1Char('0') : QLatin1Char('#');
            if (i == digits - 4)
                number += QLatin1Char(',');
        }
    } else {
        number = intPart.isEmpty() ? QStringLiteral("0") : intPart;
    }
    // The point goes when no digit follows it, as the grid shows it.
    if (!fracPart.isEmpty())
        number += QLatin1Char('.') + fracPart;
    return quoted(prefix) + number + quoted(suffix);
}

bool isDateKind(FieldType t) { return t == FieldType::Date || t == FieldType::DateTime || t == FieldType::Time; }

QString excelDateFormat(const QString &pattern)
{
    // Minutes are "n" in the grid's patterns and "m" after an hour part in the spreadsheet's.
    QString s = pattern;
    s.replace(QLatin1Char('n'), QLatin1Char('m'));
    s.replace(QLatin1Char('N'), QLatin1Char('m'));
    return s;
}

QString sheetNameFor(const QString &name)
{
    QString s = name;
    s.remove(QRegularExpression(QStringLiteral("[\\[\\]:*?/\\\\]")));
    s = s.left(31);
    return s.trimmed().isEmpty() ? QStringLiteral("Sheet1") : s;
}

} // namespace

QString ExcelNumberFormat(const QString &displayPattern)
{
    if (displayPattern.isEmpty())
        return {};
    QStringList out;
    QString cur;
    QChar quote;
    for (const QChar c : displayPattern) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            out << excelSection(cur);
            cur.clear();
            continue;
        }
        cur += c;
    }
    out << excelSection(cur);
    return out.join(QLatin1Char(';'));
}

void SetExportFolder(const QString &dir) { folderRef() = dir; }

QString ExportFolder()
{
    if (!folderRef().isEmpty())
        return folderRef();
    return QStandardPaths::writableLocation(QStandardPaths::TempLocation) + QStringLiteral("/Corvane");
}

QString LastExportFile() { return lastFileRef(); }

void SetExportOpener(ExportOpener opener) { openerRef() = std::move(opener); }
void SetPlatformErrorBox(PlatformErrorBox box) { errorBoxRef() = std::move(box); }

bool OpenExportedFile(const QString &path)
{
    if (openerRef())
        return openerRef()(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void ShowPlatformError(const QString &title, const QString &text)
{
    if (errorBoxRef()) {
        errorBoxRef()(title, text);
        return;
    }
    QMessageBox::critical(nullptr, title, text);
}

bool WriteGridWorkbook(DBGridEh *grid, const QString &sheetName, const QString &path, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (!grid)
        return fail(QStringLiteral("没有表格"));
    lxw_workbook *wb = workbook_new(QFile::encodeName(path).constData());
    if (!wb)
        return fail(QStringLiteral("无法创建文件：") + path);
    lxw_worksheet *ws = workbook_add_worksheet(wb, sheetNameFor(sheetName).toUtf8().constData());
    if (!ws) {
        workbook_close(wb);
        QFile::remove(path);
        return fail(QStringLiteral("工作表名称无效：") + sheetName);
    }
    QHash<QString, lxw_format *> formats;
    auto formatFor = [&](const QString &excelPattern) {
        auto it = formats.find(excelPattern);
        if (it != formats.end())
            return *it;
        lxw_format *f = workbook_add_format(wb);
        format_set_num_format(f, excelPattern.toUtf8().constData());
        formats.insert(excelPattern, f);
        return f;
    };

    const int n = grid->columnCount();
    // Row 1: titles at the grid positions; hidden columns leave their sheet columns empty.
    for (int c = 0; c < n; ++c) {
        const DBGridColumn *col = grid->columnAt(c);
        if (col->visible())
            worksheet_write_string(ws, 0, lxw_col_t(c), col->title().toUtf8().constData(), nullptr);
    }
    Dataset *ds = grid->dataset();
    if (ds && ds->active()) {
        for (int r = 0; r < ds->recordCount(); ++r) {
            const lxw_row_t row = lxw_row_t(r + 1);
            for (int c = 0; c < n; ++c) {
                const DBGridColumn *col = grid->columnAt(c);
                if (!col->visible())
                    continue;
                const int fi = ds->fieldIndex(col->fieldName());
                if (fi < 0)
                    continue;
                const FieldType t = ds->field(fi).type;
                const QVariant v = ds->valueAt(r, fi);
                const QString text = Dataset::displayText(v, t);
                const QString pattern = col->displayFormat();
                const bool numeric = t == FieldType::Float || t == FieldType::Integer;
                lxw_format *fmt = nullptr;
                if (pattern.trimmed().isEmpty())
                    fmt = formatFor(QStringLiteral("@"));
                else if (isDateKind(t))
                    fmt = formatFor(excelDateFormat(pattern));
                else
                    fmt = formatFor(ExcelNumberFormat(pattern));
                // "1900-08-14" marks an empty date.
                if (v.isNull() || text.isEmpty() || text == QLatin1String("1900-08-14")) {
                    worksheet_write_blank(ws, row, lxw_col_t(c), fmt);
                    continue;
                }
                if (!pattern.trimmed().isEmpty() && numeric) {
                    worksheet_write_number(ws, row, lxw_col_t(c), v.toDouble(), fmt);
                } else if (!pattern.trimmed().isEmpty() && isDateKind(t)) {
                    const QDateTime dt = DateTimeFromText(text);
                    lxw_datetime x{};
                    // A bare time of day is written without a date part.
                    if (dt.isValid() && dt.date() != OleEpoch) {
                        x.year = dt.date().year();
                        x.month = dt.date().month();
                        x.day = dt.date().day();
                    }
                    x.hour = dt.time().hour();
                    x.min = dt.time().minute();
                    x.sec = dt.time().second();
                    worksheet_write_datetime(ws, row, lxw_col_t(c), &x, fmt);
                } else {
                    worksheet_write_string(ws, row, lxw_col_t(c), text.toUtf8().constData(), fmt);
                }
            }
        }
        ds->first();
    }
    const lxw_error rc = workbook_close(wb);
    if (rc != LXW_NO_ERROR) {
        QFile::remove(path);
        return fail(QString::fromUtf8(lxw_strerror(rc)));
    }
    return true;
}

bool ExportGrid(DBGridEh *grid, const QString &sheetName, bool show)
{
    const QString failText = QStringLiteral("系统中的MS Excel软件没有安装或安装不正确！");
    const QString dir = ExportFolder();
    QDir().mkpath(dir);
    QString base = sheetName;
    base.remove(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|]")));
    if (base.trimmed().isEmpty())
        base = QStringLiteral("export");
    const QString path = dir + QLatin1Char('/') + base + QLatin1Char('_') +
                         Clock::now().toString(QStringLiteral("yyyyMMdd_hhmmss")) + QLatin1Char('_') +
                         QString::number(QDateTime::currentMSecsSinceEpoch() % 100000) + QStringLiteral(".xlsx");
    lastFileRef().clear();
    if (!WriteGridWorkbook(grid, sheetName, path)) {
        ShowPlatformError(QStringLiteral("错误"), failText);
        return false;
    }
    lastFileRef() = path;
    if (show && !OpenExportedFile(path)) {
        ShowPlatformError(QStringLiteral("错误"), failText);
        return false;
    }
    return true;
}
