#pragma once
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class Dataset;
class TdmData;

// One page of the option screen: the option type it keeps and its caption (with its blanks).
struct OptionPage {
    QString type;
    QString caption;
};

// The rows of a page as the screen read them, by F_ID.
using OptionRowsRead = QMap<qint64, QVariantMap>;

// Options of t_code, told apart by their type. Calls throw DbError; nothing is shown.
class OptionStore {
public:
    explicit OptionStore(TdmData &dm) : m_dm(dm) {}

    // The six pages in screen order.
    static const QList<OptionPage> &Pages();
    static const QString PointsRateType; // "xiaofeijifen": the value lives in F_rate

    // Every option of a type, in order of entry (the option screen's grid).
    static QString PageSql(const QString &type);
    // Distinct non-blank texts of a type (the drop-downs of every reader).
    static QString DistinctSql(const QString &type);
    // The chooser's grid: non-blank options by name, and the same filtered by a typed text.
    static QString ChooserSql(const QString &type);
    static QString ChooserFilterSql(const QString &type, const QString &text);

    void OpenPage(Dataset &query, const QString &type);
    // The rows of an opened page as read, for SaveBatch.
    static OptionRowsRead RowsAsRead(const Dataset &query);
    // Posts a row being typed, gives every row the page's type and writes the held edits,
    // additions and deletions in one transaction. Every row changed or deleted on the page
    // must still be stored as asRead says, else DbError(ChangedByOtherText, 2) and nothing
    // is written: another counter changed or deleted it meanwhile.
    void SaveBatch(Dataset &query, const QString &type, const OptionRowsRead &asRead = {});
    // Stores one option at once (the chooser's "新增"); duplicates are accepted.
    void Add(const QString &type, const QString &text);
    // Distinct non-blank texts of a type.
    QStringList Texts(const QString &type);
    // The points rates the order screens offer, in order of entry.
    QList<double> PointsRates();

private:
    TdmData &m_dm;
};

// The multiple-choice rule over a comma-separated text of accessories or defects.
namespace CheckText {
// The name stands in the text as a whole item; full-width commas count as commas.
bool HasItem(const QString &text, const QString &name);
// The ticked names in list order, joined by ",".
QString Join(const QStringList &names);
} // namespace CheckText
