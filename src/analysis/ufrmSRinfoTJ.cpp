/*
 * Shows the shop's income over a period, broken down by the analysis chosen in a list, as a chart
 * and as a read-only grid over one dataset. A change of analysis or of either date calls Refresh,
 * which has IncomeAnalysisStore fill the data for that analysis and the two date bounds, reopens
 * QryTable on the store's read statement, then calls Redraw. A change of chart kind calls only
 * Redraw, which rebuilds the chart from the rows QryTable already holds and sets m_title, used for
 * the chart title and both printouts. m_loading stops the list and date handlers while FormShow
 * sets them, and ChartKind, ChartTitle and ChartPoints read the drawn chart back as text.
 */
#include "ufrmSRinfoTJ.h"
#include "Clock.h"
#include "DBGridEh.h"
#include "DataDm.h"
#include "DateText.h"
#include "DateTimePicker.h"
#include "EventGuard.h"
#include "FormatFloat.h"
#include "GridOps.h"
#include "Modal.h"
#include "PubUnit.h"
#include "SupportLib.h"
#include "WidgetSupport.h"
#include "frxReport.h"
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QListWidget>
#include <QPainter>
#include <QPieSeries>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QValueAxis>

using Analysis = IncomeAnalysisStore::Analysis;

namespace {
// Dates handed to the pickers' bound() together with the picker's own date.
const QString kOpenFrom = QStringLiteral("1900-08-14"), kOpenTo = QStringLiteral("3000-08-14");
// One colour for both the bars and the line.
const QColor kSeriesColor(Qt::red);
} // namespace

TfrmSRinfoTJ::TfrmSRinfoTJ(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSRinfoTJ"));
    setWindowTitle(QStringLiteral("收入信息分析图表"));
    setSizeGripEnabled(true);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Title strip with the template print on its right.
    auto *strip = new QWidget(this);
    strip->setAutoFillBackground(true);
    strip->setStyleSheet(QStringLiteral("background: #2f5d8a; color: white;"));
    auto *stripLay = new QHBoxLayout(strip);
    NAMED(lblTitle, QStringLiteral("收入信息分析图表"), strip);
    QFont tf = lblTitle->font();
    tf.setPointSize(tf.pointSize() + 6);
    tf.setBold(true);
    lblTitle->setFont(tf);
    stripLay->addWidget(lblTitle);
    stripLay->addStretch(1);
    NAMED(Button1, QStringLiteral("打印"), strip);
    // Style sheets pass down to child widgets, so the button is set back to the palette colours
    // instead of the strip's blue and white.
    Button1->setStyleSheet(QStringLiteral("background: palette(button); color: palette(button-text);"));
    stripLay->addWidget(Button1);
    outer->addWidget(strip);

    auto *body = new QHBoxLayout;
    body->setContentsMargins(6, 6, 6, 6);
    outer->addLayout(body, 1);
    NAMED(PageControl1, this);
    NAMED(ListBox1, PageControl1);
    ListBox1->addItems(IncomeAnalysisStore::Names());
    PageControl1->addTab(ListBox1, QStringLiteral("统计方式"));
    PageControl1->setFixedWidth(170);
    body->addWidget(PageControl1);

    auto *right = new QVBoxLayout;
    body->addLayout(right, 1);
    auto *dates = new QHBoxLayout;
    dates->addWidget(new QLabel(QStringLiteral("统计日期：自"), this));
    dates->addWidget(NAMED(dtpfromDate, this));
    dates->addWidget(new QLabel(QStringLiteral("至"), this));
    dates->addWidget(NAMED(dtptoDate, this));
    dates->addWidget(NAMED(Button2, QStringLiteral("打印"), this));
    dates->addStretch(1);
    right->addLayout(dates);

    NAMED(PageControl2, this);
    right->addWidget(PageControl2, 1);
    NAMED(tsChart, PageControl2);
    PageControl2->addTab(tsChart, QStringLiteral(" 图解显示 "));
    auto *chartLay = new QVBoxLayout(tsChart);
    chartLay->setContentsMargins(0, 0, 0, 0);
    auto *kinds = new QHBoxLayout;
    kinds->addWidget(NAMED(rb1, QStringLiteral("柱状图"), tsChart));
    kinds->addWidget(NAMED(rb2, QStringLiteral("线状图"), tsChart));
    kinds->addStretch(1);
    chartLay->addLayout(kinds);
    rb1->setChecked(true);
    NAMED(DBChart1, tsChart);
    DBChart1->setRenderHint(QPainter::Antialiasing);
    DBChart1->chart()->legend()->hide();
    chartLay->addWidget(DBChart1, 1);
    NAMED(tsList, PageControl2);
    PageControl2->addTab(tsList, QStringLiteral(" 列表显示 "));
    auto *listLay = new QVBoxLayout(tsList);
    listLay->setContentsMargins(0, 0, 0, 0);
    QryTable = new Dataset(&dmData->ADOcnn, QStringLiteral("QryTable"), this);
    NAMED(DBGridEh1, tsList);
    DBGridEh1->setReadOnly(true);
    DBGridEh1->setDataset(QryTable);
    DBGridColumn *name = DBGridEh1->addColumn(QStringLiteral("F_name"), QStringLiteral("收入项目"), 220);
    name->setFooterType(1);
    name->setFooterValue(QStringLiteral("合    计"));
    DBGridEh1->addColumn(QStringLiteral("F_price"), QStringLiteral("金额"), 140);
    listLay->addWidget(DBGridEh1, 1);

    NAMED(StatusBar1, this);
    // Four status panels, only the last stretching; FormShow puts VendorCaption in that last one.
    for (int i = 0; i < 4; ++i) {
        m_panels[i] = new QLabel(StatusBar1);
        StatusBar1->addWidget(m_panels[i], i == 3 ? 1 : 0);
    }
    outer->addWidget(StatusBar1);

    ConnectGuarded(ListBox1, &QListWidget::currentRowChanged, this, [this](int) {
        if (!m_loading)
            Refresh();
    });
    for (TDateTimePicker *p : {dtpfromDate, dtptoDate})
        ConnectGuarded(p, &TDateTimePicker::changed, this, [this] {
            if (!m_loading)
                Refresh();
        });
    // toggled fires for both buttons on a switch, one off and one on; acting only on the one
    // turned on redraws once.
    for (QRadioButton *rb : {rb1, rb2})
        ConnectGuarded(rb, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                Redraw();
        });
    ConnectGuarded(Button2, &QPushButton::clicked, this, &TfrmSRinfoTJ::PrintBesideDates);
    ConnectGuarded(Button1, &QPushButton::clicked, this, &TfrmSRinfoTJ::PrintTemplate);
    resize(900, 600);
    Guarded([this] { FormShow(); });
}

void TfrmSRinfoTJ::FormShow()
{
    // While m_loading is set, the row and date changes below do not each run Refresh; a single
    // Refresh follows once all are set.
    m_loading = true;
    ListBox1->setCurrentRow(0);
    const QDateTime now = Clock::now();
    // The period starts on the 1st of the current month and ends now.
    dtpfromDate->setDate(QDate(now.date().year(), now.date().month(), 1));
    dtptoDate->setDateTime(now);
    dtpfromDate->setChecked(true);
    dtptoDate->setChecked(true);
    m_loading = false;
    Refresh();
    m_panels[3]->setText(VendorCaption + QStringLiteral(" "));
    ApplyMoneyFormats(DBGridEh1, 2);
}

Analysis TfrmSRinfoTJ::CurrentAnalysis() const { return IncomeAnalysisStore::At(ListBox1->currentRow()); }

void TfrmSRinfoTJ::Refresh()
{
    const Analysis a = CurrentAnalysis();
    // The name column's title follows the analysis, whether or not the fill succeeds.
    DBGridEh1->column(QStringLiteral("F_name"))->setTitle(IncomeAnalysisStore::PointTitle(a));
    // Closing first means a failed fill leaves QryTable inactive, so the Redraw in the handler
    // below draws no points.
    QryTable->close();
    try {
        IncomeAnalysisStore(*dmData).Fill(a, dtpfromDate->bound(kOpenFrom), dtptoDate->bound(kOpenTo));
    } catch (const DbError &e) {
        // The chart must not keep showing an earlier period as if it were current.
        ShowMess(e.text(), MessError);
        Redraw();
        return;
    }
    // The footer row, with its total, is shown only for analyses that have a total.
    DBGridEh1->setFooterRowCount(IncomeAnalysisStore::HasTotal(a) ? 1 : 0);
    // The second chart kind's caption depends on the analysis, since it draws a pie for service
    // types and a line for the rest.
    rb2->setText(IncomeAnalysisStore::SecondKindCaption(a));
    dmData->OpenQuery(IncomeAnalysisStore::ReadStatement(), QryTable);
    Redraw();
}

void TfrmSRinfoTJ::Redraw()
{
    const Analysis a = CurrentAnalysis();
    // An unchecked picker gives an empty date to the title lines.
    m_title = IncomeAnalysisStore::TitleLines(a, dtpfromDate->checked() ? DateText(dtpfromDate->date()) : QString(),
                                              dtptoDate->checked() ? DateText(dtptoDate->date()) : QString());
    QChart *chart = DBChart1->chart();
    // removeAllSeries deletes the series, but removeAxis only hands each axis back to the caller,
    // so each axis is deleted here.
    chart->removeAllSeries();
    for (QAbstractAxis *axis : chart->axes())
        chart->removeAxis(axis), delete axis;
    // A period without rows shows an empty chart titled with that period.
    chart->setTitle(m_title.value(2));
    QFont tf = chart->titleFont();
    tf.setPointSize(12);
    tf.setBold(true);
    chart->setTitleFont(tf);

    QStringList labels;
    QList<double> values;
    // A closed table leaves both lists empty, giving a chart with no points.
    if (QryTable->active()) {
        const int n = QryTable->fieldIndex(QStringLiteral("F_name")),
                  p = QryTable->fieldIndex(QStringLiteral("F_price"));
        for (int r = 0; r < QryTable->recordCount(); ++r) {
            labels << QryTable->valueAt(r, n).toString();
            values << QryTable->valueAt(r, p).toDouble();
        }
    }
    // Bars when rb1 is checked; otherwise a pie for the service types analysis and a line for
    // every other. The kind is kept on the chart for ChartKind.
    const int kind = rb1->isChecked() ? 0 : a == Analysis::ServiceTypes ? 2 : 1;
    chart->setProperty("kind", kind);
    // A pie has no axes, so it returns before any axis is built.
    if (kind == 2) {
        auto *pie = new QPieSeries;
        for (int i = 0; i < labels.size(); ++i) {
            QPieSlice *s = pie->append(labels[i], values[i]);
            s->setLabel(labels[i] + QStringLiteral(" ") + FormatFloat(AmountFormat, values[i]));
            s->setLabelVisible(true);
        }
        chart->addSeries(pie);
        return;
    }
    auto *axisX = new QBarCategoryAxis;
    axisX->append(labels);
    // A year of months on a narrow screen: a smaller font, and whole labels ("2026年01月", not
    // "2026..."). The days of a month stand upright, so they never run into each other.
    if (labels.size() > 8) {
        QFont f = axisX->labelsFont();
        // The font shrinks by 2 points but never below 6: 10 becomes 8, 7 becomes 6.
        f.setPointSize(std::max(6, f.pointSize() - 2));
        axisX->setLabelsFont(f);
    }
    axisX->setTruncateLabels(false);
    // Twelve labels only shrink; thirty-one days both shrink and stand upright.
    if (labels.size() > 12)
        axisX->setLabelsAngle(-90);
    auto *axisY = new QValueAxis;
    axisY->setLabelFormat(QStringLiteral("%.0f"));
    chart->addAxis(axisX, Qt::AlignBottom);
    chart->addAxis(axisY, Qt::AlignLeft);
    // Both ends start at 0, so the axis always includes zero.
    double top = 0, bottom = 0;
    for (double v : values)
        top = std::max(top, v), bottom = std::min(bottom, v);
    // Values 100 and 250 give 0 to 287.5 before rounding to nice numbers; no rows or all zeros
    // give 0 to 1; all negative, such as -50, gives -50 to 0.
    axisY->setRange(bottom, top > bottom ? top * 1.15 : 1);
    axisY->applyNiceNumbers();
    if (kind == 0) {
        // One unnamed set; with the legend hidden its name never shows.
        auto *set = new QBarSet(QString());
        set->setColor(kSeriesColor);
        set->setLabelColor(Qt::black);
        for (double v : values)
            *set << v;
        auto *bars = new QBarSeries;
        bars->append(set);
        bars->setLabelsVisible(true);
        bars->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
        bars->setLabelsFormat(QStringLiteral("@value"));
        // Every digit of an amount: the default of six would show 12345.67 as 12345.7.
        bars->setLabelsPrecision(15);
        chart->addSeries(bars);
        bars->attachAxis(axisX);
        bars->attachAxis(axisY);
    } else {
        auto *line = new QLineSeries;
        line->setColor(kSeriesColor);
        for (int i = 0; i < values.size(); ++i)
            line->append(i, values[i]);
        line->setPointsVisible(true);
        line->setPointLabelsVisible(true);
        line->setPointLabelsFormat(QStringLiteral("@yPoint"));
        // Without clipping, a label near the plot's edge is drawn in full.
        line->setPointLabelsClipping(false);
        chart->addSeries(line);
        line->attachAxis(axisX);
        line->attachAxis(axisY);
    }
}

// Reads the property Redraw stores; before any Redraw the property is invalid and reads as 0.
int TfrmSRinfoTJ::ChartKind() const { return DBChart1->chart()->property("kind").toInt(); }

QString TfrmSRinfoTJ::ChartTitle() const { return DBChart1->chart()->title(); }

QStringList TfrmSRinfoTJ::ChartPoints() const
{
    QStringList l;
    for (QAbstractSeries *s : DBChart1->chart()->series()) {
        // A slice label is the name, a space and the formatted amount, so the text before the
        // first space is taken as the name and the raw value is given to 15 significant digits.
        if (auto *pie = qobject_cast<QPieSeries *>(s)) {
            for (QPieSlice *slice : pie->slices())
                l << slice->label().section(QLatin1Char(' '), 0, 0) + QLatin1Char('=') +
                         QString::number(slice->value(), 'g', 15);
        } else {
            // Bar and line points are named from the first horizontal category axis; with none,
            // each name is empty.
            auto *axis = qobject_cast<QBarCategoryAxis *>(DBChart1->chart()->axes(Qt::Horizontal).value(0));
            const QStringList cats = axis ? axis->categories() : QStringList();
            if (auto *bars = qobject_cast<QBarSeries *>(s)) {
                const QBarSet *set = bars->barSets().value(0);
                for (int i = 0; set && i < set->count(); ++i)
                    l << cats.value(i) + QLatin1Char('=') + QString::number(set->at(i), 'g', bars->labelsPrecision());
            } else if (auto *line = qobject_cast<QLineSeries *>(s)) {
                for (int i = 0; i < line->count(); ++i)
                    l << cats.value(i) + QLatin1Char('=') + QString::number(line->at(i).y(), 'g', 15);
            }
        }
    }
    return l;
}

void TfrmSRinfoTJ::PrintBesideDates()
{
    // The chart tab prints the chart through a landscape print preview; the list tab prints the
    // grid.
    if (PageControl2->currentWidget() == tsChart) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageOrientation(QPageLayout::Landscape);
        QPrintPreviewDialog preview(&printer, this);
        connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter *pr) {
            QPainter painter(pr);
            // A painter on a printer has its origin at the paintable area's top-left, so that rect
            // is moved to the origin before the chart is rendered into it.
            DBChart1->render(&painter, pr->pageLayout()
                                           .paintRectPixels(pr->resolution())
                                           .translated(-pr->pageLayout().paintRectPixels(pr->resolution()).topLeft()));
        });
        ExecModal(&preview);
    } else {
        // The chart's title and period, on the one title line of the printed list.
        PrintGrid(DBGridEh1, m_title.value(2).trimmed(), 1, QStringLiteral("date"), QString());
    }
}

void TfrmSRinfoTJ::PrintTemplate()
{
    // Nothing prints when the table is closed or empty.
    if (!QryTable->active() || QryTable->recordCount() == 0)
        return;
    // The items overlap (income counted as received and again as paid or unpaid): no total.
    const Analysis a = CurrentAnalysis();
    // Memo1 receives the four title lines and Memo2 the analysis name; Footer1 goes in the last
    // list only for analyses without a total.
    PrintReportFile(QStringLiteral("frStatFx.fr3"), QryTable, nullptr,
                    {{QStringLiteral("Memo1"), TitleText()}, {QStringLiteral("Memo2"), IncomeAnalysisStore::Name(a)}},
                    ReportRange::AllRows, this,
                    IncomeAnalysisStore::HasTotal(a) ? QStringList() : QStringList{QStringLiteral("Footer1")});
}
