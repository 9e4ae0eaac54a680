#pragma once
#include "IncomeAnalysisStore.h"
#include <QDialog>
#include <QStringList>

class DBGridEh;
class Dataset;
class QChartView;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTabWidget;
class QWidget;
class TDateTimePicker;

// Income analysis chart: the shop's income over a period in one of five ways, as a bar, line
// or pie chart and as a list, with printing of either.
class TfrmSRinfoTJ : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSRinfoTJ(QWidget *parent = nullptr);

    QLabel *lblTitle = nullptr;
    QTabWidget *PageControl1 = nullptr; // "统计方式"
    QListWidget *ListBox1 = nullptr;
    TDateTimePicker *dtpfromDate = nullptr, *dtptoDate = nullptr;
    QPushButton *Button1 = nullptr, *Button2 = nullptr;
    QTabWidget *PageControl2 = nullptr;
    QWidget *tsChart = nullptr, *tsList = nullptr;
    QChartView *DBChart1 = nullptr;
    QRadioButton *rb1 = nullptr, *rb2 = nullptr;
    DBGridEh *DBGridEh1 = nullptr;
    Dataset *QryTable = nullptr;
    QStatusBar *StatusBar1 = nullptr;

    IncomeAnalysisStore::Analysis CurrentAnalysis() const;
    // Rebuilds the points of the selected analysis and period and redraws.
    void Refresh();
    // Draws the points read with the chart kind now chosen.
    void Redraw();
    // The chart title as printed: its four lines joined.
    QString TitleText() const { return m_title.join(QLatin1Char('\n')); }
    // The points the chart shows, "label=value".
    QStringList ChartPoints() const;
    QString ChartTitle() const;
    // 0 bars, 1 line, 2 pie.
    int ChartKind() const;

private:
    void FormShow();
    void PrintBesideDates();
    void PrintTemplate();

    QLabel *m_panels[4] = {};
    QStringList m_title;
    bool m_loading = false;
};
