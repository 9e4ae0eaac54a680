#pragma once
#include <QDateTime>
#include <QString>

class TdmData;

// Where the current shift starts: the end of the last handover, or the login.
struct ShiftStart {
    QDateTime start;
    double previous = 0;  // balance left by the previous shift
    bool chained = false; // a handover was stored before
};

// Takings of a shift: cash from orders received and recharges, and card payments.
struct ShiftSums {
    double cash = 0;
    double card = 0;
};

// One row of t_JBrec.
struct HandoverRecord {
    QDateTime editDate, beginDate, endDate;
    double begin = 0, enter = 0, out = 0, end = 0, cash = 0, card = 0, takings = 0;
    QString beginEmp, endEmp;
};

// The chain of shift handovers in t_JBrec. Throws DbError.
class HandoverStore {
public:
    explicit HandoverStore(TdmData &dm) : m_dm(dm) {}

    // The start and previous balance of the shift now running.
    ShiftStart CurrentStart(const QDateTime &loginTime);
    // Sums over [from, to], both moments included. The stored columns are compared with the
    // bounds directly (one text form for every date), so the date indexes serve.
    ShiftSums Sums(const QDateTime &from, const QDateTime &to);
    // Stores one handover in its own transaction.
    void Save(const HandoverRecord &r);

    // Running figures: takings = previous balance + cash; handed over = takings + put in − taken out.
    static double Takings(double previous, double cash) { return previous + cash; }
    static double HandoverAmount(double takings, double enter, double out) { return takings + enter - out; }

    // Past handovers made in [from, to], newest first.
    static QString HistoryStatement(const QDateTime &from, const QDateTime &to);

private:
    TdmData &m_dm;
};
