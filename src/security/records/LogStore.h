#pragma once
#include <QString>
#include <QStringList>

class Dataset;
class TdmData;

// The operation log as the log viewer reads it.
class LogStore {
public:
    explicit LogStore(TdmData &dm) : m_dm(dm) {}

    struct Filter {
        QString fromDate = QStringLiteral("1900-08-14"); // "yyyy-mm-dd", open bounds as the pickers give them
        QString toDate = QStringLiteral("3000-08-14");
        QString operatorName; // part of the name; blank for every operator
        QString operation;    // start of the operation text; blank for every operation
    };
    // The statement of "查询" for a filter.
    static QString QueryText(const Filter &f);
    // Opens the log rows of a filter; throws DbError.
    void Open(Dataset &query, const Filter &f);

    // The drop-down lists of the viewer: the operations and operators found in the log.
    static QString OperationsSql();
    static QString OperatorsSql();

private:
    TdmData &m_dm;
};
