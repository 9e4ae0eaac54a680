#pragma once
#include <QString>
#include <QStringList>

class TdmData;

// The five income analyses. Each refresh rebuilds the scratch table tempFXsr with one row per
// chart point (F_flag 1), in the order the chart shows them: the items in their fixed order,
// days, months and years chronologically, service types by name.
class IncomeAnalysisStore {
public:
    enum class Analysis { Items, Days, Months, Years, ServiceTypes };

    explicit IncomeAnalysisStore(TdmData &dm) : m_dm(dm) {}

    // Names in list order; the analysis of a list row.
    static QStringList Names();
    static QString Name(Analysis a);
    static Analysis At(int row);
    // Grid title of F_name.
    static QString PointTitle(Analysis a);
    // Whether the list shows a total line (every analysis but the items).
    static bool HasTotal(Analysis a) { return a != Analysis::Items; }
    // Caption of the second chart kind: a pie for the service types, else a line.
    static QString SecondKindCaption(Analysis a);
    // The chart title: two empty lines, the analysis and its period, one empty line. The
    // bounds are "yyyy-MM-dd" texts; empty stands for an open bound.
    static QStringList TitleLines(Analysis a, const QString &from, const QString &to);

    // Fills tempFXsr for the period; bounds are "yyyy-MM-dd", both days included in whole.
    // The table is this program's own (a temporary table on its connection), so two counters
    // refreshing at once never see each other's rows. Throws DbError.
    void Fill(Analysis a, const QString &fromBound, const QString &toBound);
    // Reads the points back in chart order.
    static QString ReadStatement();

private:
    void ensureTable();
    void group();

    TdmData &m_dm;
};
