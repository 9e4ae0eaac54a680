#include "ImportStore.h"
#include "DataDm.h"
#include "Dataset.h"
#include "DateText.h"
#include "SqlQuote.h"
#include <QRegularExpression>
#include <cmath>

QVector<ImportMapping> ImportStore::Mapping(const QString &table)
{
    QVector<ImportMapping> rows;
    const ResultSet rs = m_dm.ADOcnn.select(
        QStringLiteral("select S_Field, F_FieldName, F_Field from cfg_import where (F_tablename = '") +
        QuoteSql(table) + QStringLiteral("')and(F_iFlag = 1) order by F_ID"));
    for (const Row &r : rs.rows)
        rows.push_back({r.value(0).toString(), r.value(1).toString(), r.value(2).toString()});
    return rows;
}

void ImportStore::OpenPreview(Dataset &preview, const QString &table)
{
    preview.setConnection(&m_dm.ADOcnn);
    m_dm.Open(preview, QStringLiteral("select * from ") + table + QStringLiteral(" where (1<>1)"));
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
    t.replace(dotted, QStringLiteral("\\1-\\2-\\3"));
    static const QRegularExpression aroundSeps(QStringLiteral("\\s*([-/:])\\s*"));
    t.replace(aroundSeps, QStringLiteral("\\1"));
    t = t.simplified();
    const auto d = ParseDateText(t);
    if (!d || !d->date.isValid())
        return std::nullopt;
    if (timeOfDay)
        return TimeText(d->time);
    return StoredDateText(QDateTime(d->date, d->time));
}

} // namespace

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
    return text;
}

ImportStore::BuildResult ImportStore::BuildPreview(Dataset &preview, const SheetTable &sheet,
                                                   const QVector<ImportMapping> &mapping,
                                                   const std::function<void(int)> &progress)
{
    BuildResult result;
    struct Feed {
        int target;
        int source;
        FieldType type;
        QString sheetField;
    };
    QVector<Feed> feeds;
    for (const ImportMapping &m : mapping) {
        if (m.sheetField.isEmpty())
            continue;
        const int target = preview.fieldIndex(m.field);
        const int source = sheet.columnIndex(m.sheetField);
        feeds.push_back({target, source, target >= 0 ? preview.field(target).type : FieldType::String, m.sheetField});
    }
    // Without any mapped column a row would hold nothing: none is produced.
    if (feeds.isEmpty() || mapping.isEmpty())
        return result;
    for (int r = 0; r < sheet.rows.size(); ++r) {
        preview.append();
        for (const Feed &f : feeds) {
            bool ok = f.target >= 0 && f.source >= 0;
            QVariant v;
            if (ok)
                v = Normalise(f.type, sheet.rows[r].value(f.source), &ok);
            if (!ok) {
                preview.cancel(); // the half-built row goes; the complete ones stay
                result.outcome = BuildOutcome::FieldFailed;
                result.sheetField = f.sheetField;
                return result;
            }
            if (!v.isNull())
                preview.setValue(f.target, v);
        }
        preview.post();
        ++result.rows;
        if (progress)
            progress(r + 1);
    }
    return result;
}

int ImportStore::Import(Dataset &preview, const QString &table)
{
    TransactionGuard tx(m_dm.ADOcnn);
    const int n = preview.applyUpdates(table);
    tx.commit();
    return n;
}
