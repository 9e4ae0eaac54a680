/*
 * Turns spreadsheet rows into rows of a table in two passes. Mapping reads cfg_import to pair
 * table columns with sheet columns. BuildPreview normalises each mapped cell into its column's
 * stored form and appends the rows to a preview dataset, which OpenPreview must have opened first.
 * Import reads the preview rows again, checks them and their codes, and inserts them in one
 * transaction. Rules, built from the table name and the preview's fields, holds the defaults and
 * checks that both passes apply.
 */
#include "ImportStore.h"
#include "Clock.h"
#include "DataDm.h"
#include "Dataset.h"
#include "DateText.h"
#include "Money.h"
#include "SqlQuote.h"
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cmath>

// Rows come in F_ID order, which is the order BuildPreview builds its feeds in and so the order in
// which a missing sheet column is found.
QVector<ImportMapping> ImportStore::Mapping()
{
    QVector<ImportMapping> rows;
    const ResultSet rs = m_dm.ADOcnn.select(
        QStringLiteral("select S_Field, F_FieldName, F_Field from cfg_import where (F_tablename = '") +
        QuoteSql(m_table) + QStringLiteral("')and(F_iFlag = 1) order by F_ID"));
    for (const Row &r : rs.rows)
        rows.push_back({r.value(0).toString(), r.value(1).toString(), r.value(2).toString()});
    return rows;
}

void ImportStore::OpenPreview(Dataset &preview)
{
    preview.setConnection(&m_dm.ADOcnn);
    // The where clause is never true, so the set opens with the table's columns and types but no
    // rows.
    m_dm.Open(preview, QStringLiteral("select * from ") + m_table + QStringLiteral(" where (1<>1)"));
}

QString ImportStore::CellFailedText(int line, const QString &column)
{
    return QStringLiteral("第%1行“").arg(line) + column + QStringLiteral("”出错，导入失败！");
}

QString ImportStore::MissingColumnText(const QString &column)
{
    return QStringLiteral("工作表中没有“") + column + QStringLiteral("”列，导入失败！");
}

QString ImportStore::NoDataText() { return QStringLiteral("没有可导入的数据，导入失败！"); }

QString ImportStore::RowRefusedText(int row, const QString &reason)
{
    QString r = reason;
    // Trailing full-width or ASCII exclamation marks are cut so the reason does not carry a second
    // one before the suffix; e.g. row 3 with "编号不能为空！" gives "第3行：编号不能为空，导入失败！".
    while (r.endsWith(QChar(0xFF01)) || r.endsWith(QLatin1Char('!')))
        r.chop(1);
    return QStringLiteral("第%1行：").arg(row) + r + QStringLiteral("，导入失败！");
}

namespace {

// Blanks of every kind (full-width and no-break ones too) taken out.
QString withoutBlanks(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar ch : text)
        if (!ch.isSpace() && ch != QChar(0x3000) && ch != QChar(0xA0))
            out += ch;
    return out;
}

// Commas of both widths and one leading U+FFE5 or U+00A5 sign are dropped before parsing, so
// "￥1，234.5" gives 1234.5; NaN and infinities are refused.
std::optional<double> numberOf(const QString &text)
{
    QString t = withoutBlanks(text);
    t.remove(QLatin1Char(','));
    t.remove(QChar(0xFF0C)); // full-width comma
    if (t.startsWith(QChar(0xFFE5)) || t.startsWith(QChar(0x00A5)))
        t.remove(0, 1);
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

// A text that reads as a number from 1 up to below 2958466 is taken as a serial day before any
// text parsing. A Time column skips this step.
std::optional<QString> dateOf(const QString &text, bool timeOfDay)
{
    QString t = text.trimmed();
    // A serial day number of the spreadsheet.
    if (!timeOfDay) {
        if (const auto n = numberOf(t); n && *n >= 1 && *n < 2958466) {
            if (const auto d = DateFromSerial(*n))
                return StoredDateText(QDateTime(d->date, d->time));
        }
    }
    // "2026年12月9日", "2026.12.9", "2026 - 12 - 9 8:05" are read as "2026-12-9 8:05".
    t.replace(QChar(0x5E74), QLatin1Char('-')).replace(QChar(0x6708), QLatin1Char('-'));
    t.remove(QChar(0x65E5));
    static const QRegularExpression dotted(QStringLiteral("^(\\d{4})\\s*\\.\\s*(\\d{1,2})\\s*\\.\\s*(\\d{1,2})"));
    // Rewritten only when a four-digit year starts the text, so a plain decimal such as "12.5" is
    // left alone.
    t.replace(dotted, QStringLiteral("\\1-\\2-\\3"));
    static const QRegularExpression aroundSeps(QStringLiteral("\\s*([-/:])\\s*"));
    // Blanks around '-', '/' and ':' go, e.g. "2026 - 12 - 9 8 : 05" becomes "2026-12-9 8:05";
    // simplified then folds the remaining runs of blanks into one.
    t.replace(aroundSeps, QStringLiteral("\\1"));
    t = t.simplified();
    const auto d = ParseDateText(t);
    if (!d || !d->date.isValid())
        return std::nullopt;
    // A Time column keeps only the time part of the parsed value.
    if (timeOfDay)
        return TimeText(d->time);
    return StoredDateText(QDateTime(d->date, d->time));
}

} // namespace

// Blank text gives null with ok still true, except for strings, which are only trimmed. Integers
// round half away from zero, so "2.5" gives 3 and "1,234.4" gives 1234.
QVariant ImportStore::Normalise(FieldType type, const QString &text, bool *ok)
{
    *ok = true;
    const bool blank = withoutBlanks(text).isEmpty();
    switch (type) {
    case FieldType::String: return text.trimmed();
    case FieldType::Integer:
    case FieldType::Float: {
        if (blank)
            return {};
        const auto n = numberOf(text);
        if (!n) {
            *ok = false;
            return {};
        }
        if (type == FieldType::Integer)
            return qlonglong(std::llround(*n));
        return *n;
    }
    case FieldType::Boolean: {
        if (blank)
            return {};
        // Words are compared after blanks are removed and the text is lower-cased, so " YES " is
        // true. Failing a word, any number counts and nonzero is true, so "0.0" is false.
        const QString t = withoutBlanks(text).toLower();
        if (t == QLatin1String("true") || t == QStringLiteral("是") || t == QLatin1String("yes"))
            return true;
        if (t == QLatin1String("false") || t == QStringLiteral("否") || t == QLatin1String("no"))
            return false;
        if (const auto n = numberOf(t))
            return *n != 0;
        *ok = false;
        return {};
    }
    case FieldType::Date:
    case FieldType::DateTime:
    case FieldType::Time: {
        if (blank)
            return {};
        const auto d = dateOf(text, type == FieldType::Time);
        if (!d) {
            *ok = false;
            return {};
        }
        return *d;
    }
    }
    // A type outside the switch keeps its text unchanged, with ok true.
    return text;
}

namespace {

bool isBlankValue(const QVariant &v)
{
    // Null is blank, and so is a string of blanks only; a number 0 is not blank.
    return v.isNull() || (v.typeId() == QMetaType::QString && withoutBlanks(v.toString()).isEmpty());
}

// The key a code is unique by: blanks around it and letter case do not count, as in the table.
QString codeKey(const QVariant &v) { return v.toString().trimmed().toLower(); }

} // namespace

// The rules the table's editor keeps when it saves a row, and the defaults it gives a new one.
struct ImportStore::Rules {
    // The int members are column indexes into the preview, -1 when the column is absent. The blank
    // lambdas test c >= 0, so an absent column is never filled or checked.
    enum class Kind { Other, Prices, Members } kind = Kind::Other;
    int code = -1, name = -1, price = -1, rate = -1, sex = -1, birthday = -1, begin = -1, level = -1, discount = -1;
    QVector<int> zeroes;  // numbers a new row starts at 0
    QVector<int> trimmed; // texts stored without blanks around them
    QVector<int> money;   // amounts, stored with four decimals as the currency type keeps them
    QHash<QString, double> levelRates;
    QString today;
    QString codeCaption;

    Rules(TdmData &dm, const QString &table, const Dataset &preview)
    {
        // The table name is compared case-insensitively. Any other table gets Kind::Other: no
        // defaults, no checks and no money rounding. It is still trimmed, and its F_code still
        // goes through the duplicate check.
        if (table.compare(QLatin1String("t_FWprice"), Qt::CaseInsensitive) == 0)
            kind = Kind::Prices;
        else if (table.compare(QLatin1String("t_Client"), Qt::CaseInsensitive) == 0)
            kind = Kind::Members;
        code = preview.fieldIndex(QStringLiteral("F_code"));
        name = preview.fieldIndex(QStringLiteral("F_name"));
        // Every text column except F_memo1 is trimmed, so the memo keeps its blanks.
        for (int c = 0; c < preview.fieldCount(); ++c)
            if (preview.field(c).type == FieldType::String &&
                preview.field(c).name.compare(QLatin1String("F_memo1"), Qt::CaseInsensitive) != 0)
                trimmed << c;
        for (const char *f : {"F_price", "F_XFprice", "F_YEprice", "F_XJ", "F_K"})
            if (const int c = preview.fieldIndex(QLatin1String(f)); c >= 0 && kind != Kind::Other)
                money << c;
        if (kind == Kind::Prices) {
            codeCaption = QStringLiteral("编号");
            price = preview.fieldIndex(QStringLiteral("F_price"));
            rate = preview.fieldIndex(QStringLiteral("F_rate"));
        } else if (kind == Kind::Members) {
            codeCaption = QStringLiteral("会员卡号");
            sex = preview.fieldIndex(QStringLiteral("F_sex"));
            birthday = preview.fieldIndex(QStringLiteral("F_CSdate"));
            begin = preview.fieldIndex(QStringLiteral("F_beginDate"));
            level = preview.fieldIndex(QStringLiteral("F_HYjibie"));
            discount = preview.fieldIndex(QStringLiteral("F_HYzhekou"));
            for (const char *f : {"F_HYjifen", "F_XFprice", "F_XFnum", "F_YEprice"})
                if (const int c = preview.fieldIndex(QLatin1String(f)); c >= 0)
                    zeroes << c;
            today = DateText(Clock::today());
            // Level names are keyed trimmed and lower-cased; when a name appears twice, the first
            // row read wins.
            const ResultSet rs = dm.ADOcnn.select(QStringLiteral("select F_name, F_rate from t_zheKou"));
            for (const Row &r : rs.rows) {
                const QString key = r.value(0).toString().trimmed().toLower();
                if (!levelRates.contains(key))
                    levelRates.insert(key, r.value(1).toDouble());
            }
        }
    }

    // Texts are trimmed and amounts rounded before the defaults are set, so a filled-in default is
    // never rounded. The discount default looks up the row's level in levelRates and is 0 when the
    // level is unknown or the column is absent.
    void fill(const Dataset &preview, QVector<QVariant> &v) const
    {
        for (int c : trimmed)
            if (v[c].typeId() == QMetaType::QString)
                v[c] = v[c].toString().trimmed();
        auto blank = [&](int c) { return c >= 0 && isBlankValue(v[c]); };
        for (int c : money)
            if (v[c].typeId() == QMetaType::Double)
                v[c] = RoundMoney(v[c].toDouble());
        if (kind == Kind::Prices) {
            if (blank(rate))
                v[rate] = 1.0; // a new item is sold at its full price
        } else if (kind == Kind::Members) {
            if (blank(sex))
                v[sex] = QStringLiteral("女");
            if (blank(birthday))
                v[birthday] = QStringLiteral("1900-08-14"); // no birthday known
            if (blank(begin))
                v[begin] = today;
            if (blank(discount))
                v[discount] = level >= 0 ? levelRates.value(v[level].toString().trimmed().toLower(), 0.0) : 0.0;
            for (int c : zeroes)
                if (blank(c))
                    v[c] = preview.field(c).type == FieldType::Integer ? QVariant(qlonglong(0)) : QVariant(0.0);
        }
    }

    // Gives the first broken rule, or empty when the row passes. Import calls fill first, so a
    // blank rate is already 1.0 and passes; a rate of 1.2 gives "最低折扣不能大于1！". A price must be
    // present and above 0.
    QString check(const QVector<QVariant> &v) const
    {
        auto blank = [&](int c) { return c >= 0 && isBlankValue(v[c]); };
        if (kind == Kind::Prices) {
            if (blank(code))
                return QStringLiteral("编号不能为空！");
            if (blank(name))
                return QStringLiteral("名称不能为空！");
            if (price >= 0 && (blank(price) || v[price].toDouble() <= 0))
                return QStringLiteral("预售单价必须大于0！");
            if (rate >= 0 && v[rate].toDouble() <= 0)
                return QStringLiteral("最低折扣必须大于0！");
            if (rate >= 0 && v[rate].toDouble() > 1)
                return QStringLiteral("最低折扣不能大于1！");
        } else if (kind == Kind::Members) {
            if (blank(code))
                return QStringLiteral("会员卡号不能为空！");
            if (blank(name))
                return QStringLiteral("当前会员名称不能为空！");
        }
        return {};
    }
};

ImportStore::BuildResult ImportStore::BuildPreview(Dataset &preview, const SheetTable &sheet,
                                                   const QVector<ImportMapping> &mapping,
                                                   const Workbook::Progress &progress)
{
    BuildResult result;
    struct Feed {
        int target;
        int source;
        FieldType type;
        QString sheetField;
    };
    QVector<Feed> feeds;
    if (sheet.rows.isEmpty()) {
        result.outcome = BuildOutcome::NoData;
        return result;
    }
    // Mapping rows with no sheet column, or naming a column the preview lacks, are skipped. The
    // first mapped sheet column that the sheet lacks stops the build before any row is added.
    for (const ImportMapping &m : mapping) {
        if (m.sheetField.trimmed().isEmpty())
            continue;
        const int target = preview.fieldIndex(m.field);
        if (target < 0)
            continue; // a mapping row of a column the table does not have fills nothing
        const int source = sheet.columnIndex(m.sheetField);
        if (source < 0) {
            result.outcome = BuildOutcome::MissingColumn;
            result.sheetField = m.sheetField;
            return result;
        }
        feeds.push_back({target, source, preview.field(target).type, m.sheetField});
    }
    if (feeds.isEmpty()) {
        result.outcome = BuildOutcome::NoData;
        return result;
    }
    // Built only after the mapping checks pass, since it may query t_zheKou.
    const Rules rules(m_dm, m_table, preview);
    // A failed sheet leaves nothing behind that could be written.
    auto fail = [&](BuildOutcome outcome) {
        preview.open();
        result.outcome = outcome;
        result.rows = 0;
        return result;
    };
    QVector<QVariant> values(preview.fieldCount());
    const qint64 total = sheet.rows.size();
    for (int r = 0; r < sheet.rows.size(); ++r) {
        const QStringList &cells = sheet.rows[r];
        // A row whose mapped cells are all blank is skipped and not counted, but it still advances
        // progress. cells.value gives an empty string for a cell past the end of a short row.
        const bool any = std::any_of(feeds.begin(), feeds.end(),
                                     [&](const Feed &f) { return !withoutBlanks(cells.value(f.source)).isEmpty(); });
        if (any) {
            // values is reused for each row, so it is cleared first; otherwise a value from the
            // previous row would remain in an unmapped column.
            values.fill(QVariant());
            for (const Feed &f : feeds) {
                bool ok = false;
                const QVariant v = Normalise(f.type, cells.value(f.source), &ok);
                if (!ok) {
                    result.sheetField = f.sheetField;
                    // The sheet's own line number when lines has one for r, otherwise r + 1.
                    result.line = sheet.lines.value(r, r + 1);
                    return fail(BuildOutcome::CellFailed);
                }
                values[f.target] = v;
            }
            rules.fill(preview, values);
            preview.append();
            // Null values are not set, so such a field stays as append left it.
            for (int c = 0; c < values.size(); ++c)
                if (!values[c].isNull())
                    preview.setValue(c, values[c]);
            preview.post();
            ++result.rows;
        }
        if (progress && !progress(r + 1, total))
            return fail(BuildOutcome::Cancelled);
    }
    // A sheet whose rows are all blank gives NoData although nothing failed.
    if (result.rows == 0)
        result.outcome = BuildOutcome::NoData;
    return result;
}

ImportStore::ImportResult ImportStore::Import(Dataset &preview, const Workbook::Progress &progress)
{
    ImportResult result;
    // A pending grid edit is posted so that the count and the values include it.
    if (preview.state() == Dataset::State::Edit || preview.state() == Dataset::State::Insert)
        preview.post();
    const int n = preview.recordCount();
    if (n == 0) {
        result.outcome = ImportOutcome::NoRows;
        return result;
    }
    // The preview's columns the table has; F_ID is the table's own.
    const QStringList tableColumns = m_dm.ADOcnn.tableColumns(m_table);
    QVector<int> writable;
    for (int c = 0; c < preview.fieldCount(); ++c) {
        const QString name = preview.field(c).name;
        if (name.compare(QLatin1String("F_ID"), Qt::CaseInsensitive) != 0 &&
            tableColumns.contains(name, Qt::CaseInsensitive))
            writable << c;
    }
    QHash<QString, QString> captions;
    // Captions are keyed by lower-cased column name for refusal messages; a column missing from
    // the mapping is shown by its own name.
    for (const ImportMapping &m : Mapping())
        captions.insert(m.field.toLower(), m.fieldName);
    const Rules rules(m_dm, m_table, preview);

    // A row as it is to be written: texts the grid took for numbers or dates read again, blanks
    // given their defaults. False (with the reason) when a value is none of its column's kind.
    QVector<QVariant> values(preview.fieldCount());
    // Grid edits can leave text in a number or date column, and such text is normalised again.
    // Results go into the shared values vector, which the caller reads after the call.
    auto read = [&](int r, QString *reason) {
        for (int c : writable) {
            QVariant v = preview.valueAt(r, c);
            const FieldType type = preview.field(c).type;
            if (!v.isNull() && v.typeId() == QMetaType::QString && type != FieldType::String) {
                bool ok = false;
                v = Normalise(type, v.toString(), &ok);
                if (!ok) {
                    const QString field = preview.field(c).name;
                    *reason =
                        QStringLiteral("“") + captions.value(field.toLower(), field) + QStringLiteral("”的值无效");
                    return false;
                }
            }
            values[c] = v;
        }
        rules.fill(preview, values);
        return true;
    };
    // Progress spans both passes: checking reports 1..n, writing n+1..2n. With 50 rows, the 10th
    // write reports 60 of 100.
    const qint64 total = 2 * qint64(n);

    // Every early return below skips commit().
    TransactionGuard tx(m_dm.ADOcnn);
    // Codes are read inside the transaction, so no other counter adds one meanwhile.
    QSet<QString> stored;
    // Only when the preview has F_code: a new code must not match any stored code by codeKey.
    if (rules.code >= 0) {
        const ResultSet rs = m_dm.ADOcnn.select(QStringLiteral("select F_code from ") + m_table);
        for (const Row &r : rs.rows)
            stored.insert(codeKey(r.value(0)));
    }
    // Maps each code key to the first preview row that has it, counted from 1. A row with " ABC"
    // after row 2 with "abc" is refused as repeating row 2.
    QHash<QString, int> seen;
    for (int r = 0; r < n; ++r) {
        QString reason;
        if (read(r, &reason))
            reason = rules.check(values);
        if (reason.isEmpty() && rules.code >= 0) {
            const QString key = codeKey(values[rules.code]);
            const QString shown = QStringLiteral("“") + values[rules.code].toString().trimmed() + QStringLiteral("”");
            if (stored.contains(key))
                reason = rules.codeCaption + shown + QStringLiteral("已存在");
            else if (seen.contains(key))
                reason = rules.codeCaption + shown + QStringLiteral("与第%1行重复").arg(seen.value(key));
            else
                seen.insert(key, r + 1);
        }
        if (!reason.isEmpty()) {
            result.outcome = ImportOutcome::RowRefused;
            result.row = r + 1;
            result.reason = reason;
            return result;
        }
        if (progress && !progress(r + 1, total)) {
            result.outcome = ImportOutcome::Cancelled;
            return result;
        }
    }
    for (int r = 0; r < n; ++r) {
        QString reason;
        // The first pass already showed that every read succeeds, so the reason is not looked at
        // here.
        read(r, &reason);
        QStringList columns, marks;
        QVariantMap params;
        for (int c : writable) {
            if (values[c].isNull())
                continue; // the column's own default
            // Parameter names come from the column index, e.g. p3, so no two columns share one.
            const QString p = QStringLiteral("p%1").arg(c);
            columns << preview.field(c).name;
            marks << QLatin1Char(':') + p;
            params.insert(p, values[c]);
        }
        m_dm.ADOcnn.exec(QStringLiteral("insert into %1(%2) values(%3)")
                             .arg(m_table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                         params);
        ++result.written;
        if (progress && !progress(n + r + 1, total)) {
            result.outcome = ImportOutcome::Cancelled;
            // Reports zero written, since commit is never reached after a stop.
            result.written = 0;
            return result;
        }
    }
    tx.commit();
    return result;
}
