#pragma once
#include <QString>
#include <QStringList>
#include <QVariantMap>

class Dataset;
class TdmData;

// Texts of one kind of garment characteristics as the screens show them.
struct CharacteristicKind {
    int kind;            // 1 accessory, 2 brand, 3 defect, 4 colour
    QString panelTitle;  // "衣物附件设置"
    QString codeTitle;   // "附件编号"
    QString nameTitle;   // "附件名称"
    QString newCaption;  // "衣物附件 - 新增"
    QString editCaption; // "衣物附件 - 修改"
    QString words;       // "衣物附件", for the empty-list and delete messages
};

// One stored characteristic as its grid shows it.
struct CharacteristicRow {
    int id = 0;
    QString code, name;
    QVariantMap asRead; // its stored code and name, as read
};

// Accessories, brands, defects and colours in t_YWcode, each kind with its own three-digit
// codes. Calls throw DbError unless they return an outcome; nothing is shown.
class CharacteristicStore {
public:
    explicit CharacteristicStore(TdmData &dm) : m_dm(dm) {}

    enum Kind { Accessory = 1, Brand = 2, Defect = 3, Colour = 4 };
    static const CharacteristicKind &Texts(int kind); // kind 1 to 4

    static QString ListSql(int kind);
    // Distinct non-blank names (the colour and brand drop-downs of the garment lines).
    static QString DistinctSql(int kind);

    void OpenKind(Dataset &query, int kind);
    // The next code of a kind: "001" for an empty kind.
    QString NextCode(int kind);
    // Names of a kind in the order read (the multiple-choice dialog's tick boxes).
    QStringList Names(int kind);

    // The current row of a kind's grid (id 0 when there is none).
    static CharacteristicRow RowOf(const Dataset &query);

    enum class Outcome { Saved, EmptyCode, EmptyName, Changed, Failed };
    struct SaveResult {
        Outcome outcome = Outcome::Failed;
        QString code; // the code stored: a fresh one when the given one was taken meanwhile
    };
    // edited.id 0 stores a new row of the kind, else changes that row, which must still hold
    // edited.asRead (Changed: another counter changed or deleted it). The code test and the
    // write share one write transaction, so two counters cannot store the same code.
    SaveResult Save(int kind, const QString &code, const QString &name, const CharacteristicRow &edited = {});
    enum class DeleteOutcome { Deleted, Changed, Failed };
    // Deletes the row as the grid read it; Changed when another counter changed or deleted
    // it meanwhile, and nothing is deleted.
    DeleteOutcome Delete(const CharacteristicRow &row);

private:
    TdmData &m_dm;
};
