#pragma once
#include "Connection.h"
#include "Dataset.h"
#include <QObject>
#include <QStringList>
#include <functional>

class QComboBox;
class QWidget;
class DBGridEh;

// The data module: the one connection, the two shared queries and the shared operations.
class TdmData : public QObject {
    Q_OBJECT
public:
    explicit TdmData(QObject *parent = nullptr);
    ~TdmData() override;

    Connection ADOcnn;
    Dataset *QryPub = nullptr;
    Dataset *QryTemp = nullptr;
    // Report data bindings ("frxDM", "frxDD"): screens point them at their queries.
    Dataset *frxDBDataSet1 = nullptr;
    Dataset *frxDBDataset2 = nullptr;
    bool IsConnected = false;

    // Opens the database file directly (tools, tests, the connection step).
    bool ConnectTo(const QString &filePath, QString *error = nullptr);
    // The folder the connection step uses: ds of [config], or AppDir() + "data/".
    static QString DataFolder();

    bool DeleteByID(const QString &table, int id);
    bool ExecStatement(const QString &sql);
    QString QueryString(const QString &sql);
    double QueryFloat(const QString &sql);
    int QueryInt(const QString &sql);
    bool OpenQuery(const QString &sql, Dataset *query);
    // Non-blank first-column values of a query, untrimmed, in query order (FillComboItems'
    // rows). On failure shows the message and returns what was read.
    QStringList ComboItems(const QString &sql);
    void FillComboItems(const QString &sql, QComboBox *combo); // gui/DataDmGui.cpp
    void SelectComboItem(const QString &text, QComboBox *combo);  // gui/DataDmGui.cpp
    void WriteLog(const QString &operText);
    // Throw DbError (the numbering and the balance catch nothing).
    QString NextDatedCode(const QString &sql, const QString &prefix, int width);
    QString NextSerialCode(const QString &sql, int width);
    bool HasPermission(const QString &code);
    static QString NumberFormat(int decimals, int kind);
    void AdjustMemberBalance(const QString &memberCode, int direction, double amount);

    // Settings slots from KeyValue and the three derived formats.
    void LoadSettingSlots();
    // Decimals held by slot 12, 13 or 14; a missing or unusable value counts as 2.
    static int SlotDecimals(const QString &slot);
    // QuantityFormat, PriceFormat and AmountFormat from slots 12 to 14.
    static void ComputeSettingFormats();

    // Grid layouts, printing and export (gui).
    void LoadGridLayout(DBGridEh *grid, const QString &name);
    void SaveGridLayout(DBGridEh *grid, const QString &name);
    void ChooseGridColumns(DBGridEh *grid);
    void ApplyMoneyFormats(DBGridEh *grid, int kind);
    void PrintGrid(DBGridEh *grid, const QString &title, int fitMode, const QString &footerRight,
                   const QString &headerLeft);
    void ExportGridToExcel(DBGridEh *grid, const QString &sheetName, bool show);

private:
    QString nextCode(const QString &sql, const QString &head0, int width);
};

extern TdmData *dmData;

// The failure texts of the operations.
namespace DmText {
inline const QString DeleteFailed = QStringLiteral("删除操作失败，请检查数据连接... ");
inline const QString OperFailed = QStringLiteral("操作失败，请检查数据连接... ");
inline const QString OpenFailed = QStringLiteral("打开操作失败，请检查数据连接... ");
inline const QString SaveFailed = QStringLiteral("保存失败，请检测数据库连接！");
inline const QString SerialExhausted = QStringLiteral("当日编号已用完，无法生成新编号！");
} // namespace DmText
