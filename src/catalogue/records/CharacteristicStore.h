#pragma once
#include <QString>
#include <QStringList>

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

    enum class Outcome { Saved, EmptyCode, EmptyName, Missing, Failed };
    struct SaveResult {
        Outcome outcome = Outcome::Failed;
        QString code; // the code stored: a fresh one when the given one was taken meanwhile
    };
    // editedId 0 stores a new row of the kind, else changes that row. The code test and the
    // write share one write transaction, so two counters cannot store the same code.
    SaveResult Save(int kind, const QString &code, const QString &name, int editedId);

private:
    TdmData &m_dm;
};
