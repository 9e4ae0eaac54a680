#pragma once
#include <QString>
#include <QStringList>
#include <QVariantMap>

class Dataset;
class TdmData;

// One item of the price list as the editor shows it.
struct PriceItem {
    int id = 0;
    QString type;
    QString code;
    QString name;
    QString unit;
    double price = 0;
    double rate = 1; // minimum discount: a price multiplier, 0.8 is 80 %
    QString memo;
    bool withdrawn = false; // "停止服务": shown only, the picker still offers the item
    // The stored values of the columns the editor writes, as read; a change of the row must
    // find them unchanged, or another counter changed the item meanwhile.
    QVariantMap asRead;
};

// The service price list t_FWprice: the list's filter, the six-digit code draw, the checks
// and the save of the editor, and the look-ups the order screens use. Calls throw DbError
// unless they return an outcome; nothing is shown.
class PriceStore {
public:
    explicit PriceStore(TdmData &dm) : m_dm(dm) {}

    // The list: type as a prefix, the text anywhere in code, name or remarks; by code.
    static QString ListSql(const QString &type, const QString &text);
    void OpenList(Dataset &query, const QString &type, const QString &text);
    // The service types the type filter offers.
    static QString TypeOptionsSql();
    static QString UnitOptionsSql();

    // The next code: "000001" for an empty list, the highest code plus one otherwise. When the
    // highest code does not end in six digits, the highest one that does is continued.
    QString NextCode();

    // The item of the query's current row (an empty item when there is none).
    static PriceItem FromRow(const Dataset &query);
    // The item with this code, or id 0 when there is none.
    PriceItem FindByCode(const QString &code);
    PriceItem Load(int id);

    enum class Check { Ok, EmptyCode, EmptyName, PriceNotPositive, RateNotPositive, RateAboveOne };
    // The editor's checks in their order.
    static Check Validate(const PriceItem &item);

    enum class Outcome { Saved, Invalid, Changed, Failed };
    struct SaveResult {
        Outcome outcome = Outcome::Failed;
        Check check = Check::Ok; // why, when Invalid
        QString code;            // the code stored: a fresh one when the given one belongs to another row
        int id = 0;              // the stored row
        QString error;           // the database's text, when Failed
    };
    // item.id 0 stores a new item (also a copy), else changes that row, which must still hold
    // item.asRead (Changed: another counter changed or deleted it). The code test and the
    // write share one write transaction, so two counters cannot store the same code.
    SaveResult Save(const PriceItem &item);
    enum class DeleteOutcome { Deleted, Changed, Failed };
    // Deletes the item as the list read it; Changed when another counter changed or deleted
    // it meanwhile, and nothing is deleted.
    DeleteOutcome Delete(const PriceItem &item);

private:
    TdmData &m_dm;
};
