#pragma once
#include "Connection.h"
#include "Dataset.h"
#include <QObject>
#include <QStringList>
#include <functional>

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
    // The last ConnectTo opened a file but refused it: not this system's database, or made by
    // a newer program. The error text says which.
    bool SchemaRefused = false;

    // Opens the database file directly (tools, tests, the connection step) and brings its
    // schema to this program's version.
    bool ConnectTo(const QString &filePath, QString *error = nullptr);
    // The folder the connection step uses: ds of [config], or AppDir() + "data/".
    static QString DataFolder();
    // ds of [config] without surrounding blanks and quotes; empty when none is named.
    static QString ConfiguredFolder();
    // The database server [server] of config.ini names (host, port, database, user; or
    // service), as a postgresql:// URI; empty when none is named. The password is never kept
    // there: the server's client reads it from ~/.pgpass or the service file.
    static QString ConfiguredServer();

    // Throwing calls for the record stores: no message, DbError on any failure. Each reads
    // its own result, so a call made while another is being read cannot disturb it.
    int Exec(const QString &sql, const QVariantMap &params = {});
    QVariant Scalar(const QString &sql, const QVariantMap &params = {});
    QString ScalarText(const QString &sql, const QVariantMap &params = {}); // null gives ""
    double ScalarFloat(const QString &sql, const QVariantMap &params = {}); // null gives 0
    int ScalarInt(const QString &sql, const QVariantMap &params = {});
    // Non-blank first-column values, untrimmed, in query order.
    QStringList TextColumn(const QString &sql, const QVariantMap &params = {});
    // Opens a screen's query on the statement; the query stays closed when it fails.
    void Open(Dataset &query, const QString &sql);

    // The operations of the screens: they report their own failure (ShowMess) and return a
    // neutral value.
    bool DeleteByID(const QString &table, int id);
    bool ExecStatement(const QString &sql);
    QString QueryString(const QString &sql);
    double QueryFloat(const QString &sql);
    int QueryInt(const QString &sql);
    bool OpenQuery(const QString &sql, Dataset *query);
    // Non-blank first-column values of a query, untrimmed, in query order (the rows of
    // FillComboItems). On failure shows the message and returns nothing.
    QStringList ComboItems(const QString &sql);
    void WriteLog(const QString &operText);
    // Throw DbError (the numbering and the balance catch nothing).
    QString NextDatedCode(const QString &sql, const QString &prefix, int width);
    QString NextSerialCode(const QString &sql, int width);
    // Inside a save's transaction on the server: the drawers of numbers over this table wait
    // for each other until the transaction ends, so the next one reads this one's number as
    // stored. (A file's write transaction holds the whole file already.)
    void LockNumbering(const QString &table);
    bool HasPermission(const QString &code);
    static QString NumberFormat(int decimals, int kind);
    void AdjustMemberBalance(const QString &memberCode, int direction, double amount);

    // Settings slots from KeyValue and the three derived formats.
    void LoadSettingSlots();
    // Decimals held by slot 12, 13 or 14; a missing or unusable value counts as 2.
    static int SlotDecimals(const QString &slot);
    // QuantityFormat, PriceFormat and AmountFormat from slots 12 to 14.
    static void ComputeSettingFormats();

private:
    QString nextCode(const QString &sql, const QString &head0, int width);
    QString valueText(const QString &sql, const QVariantMap &params);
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
