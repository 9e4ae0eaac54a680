/*
 * Implements the shared statistics list screen, which each configured subclass builds from a Setup
 * kept in m_setup. The constructor lays out the filter box and the main grid on QryTable. When a
 * second layout is named, it adds a detail dataset QryDetail that follows QryTable as master, with
 * its own grid in a splitter. showEvent presets the dates and loads saved layouts once.
 * CurrentFilter reads the controls into a StatQueries::Filter; DoQuery opens QueryText and then
 * the detail; applyClientFilter decides whether QryTable's client filter is active. Print and
 * Design take a job from the subclass and hand the datasets to the report functions; AddMenus ties
 * numbered menu items to them.
 */
#include "StatScreen.h"
#include "Clock.h"
#include "DBGridEh.h"
#include "DataDm.h"
#include "Dataset.h"
#include "DateTimePicker.h"
#include "EventGuard.h"
#include "GridDefaultsGui.h"
#include "GridOps.h"
#include "PubUnit.h"
#include "WidgetSupport.h"
#include "frxReport.h"
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// Builds three radio buttons in the fixed order all, yes, no, named name_0 to name_2, with "all"
// checked; flagOf reads the choice back by this position.
QGroupBox *flagGroup(QWidget *parent, const char *name, const QString &yes, const QString &no)
{
    auto *g = MakeNamed<QGroupBox>(name, parent);
    auto *l = new QHBoxLayout(g);
    l->setContentsMargins(4, 0, 4, 0);
    const QString items[3] = {QStringLiteral("全  部"), yes, no};
    for (int i = 0; i < 3; ++i) {
        auto *b = new QRadioButton(items[i], g);
        b->setObjectName(QStringLiteral("%1_%2").arg(QString::fromLatin1(name)).arg(i));
        b->setChecked(i == 0);
        l->addWidget(b);
    }
    return g;
}

// A null group (flags not shown) gives All. Otherwise, button 1 checked gives Yes and button 2
// gives No, taking findChildren's order as creation order; if neither is checked, the result is
// All.
StatQueries::Flag flagOf(const QGroupBox *g)
{
    if (!g)
        return StatQueries::Flag::All;
    const auto buttons = g->findChildren<QRadioButton *>();
    for (int i = 1; i < buttons.size(); ++i)
        if (buttons[i]->isChecked())
            return i == 1 ? StatQueries::Flag::Yes : StatQueries::Flag::No;
    return StatQueries::Flag::All;
}

TDateTimePicker *picker(QWidget *parent, const char *name)
{
    auto *p = MakeNamed<TDateTimePicker>(name, parent);
    // Only the date part is shown, although the pickers hold full date-times.
    p->editor()->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return p;
}

QDateTime monthStart(const QDateTime &now)
{
    // Example: 17 March 10:30 gives 1 March 00:00 of the same year.
    return QDateTime(QDate(now.date().year(), now.date().month(), 1), QTime(0, 0));
}

} // namespace

TStatScreen::TStatScreen(const Setup &setup, QWidget *parent) : TStatListForm(parent), m_setup(setup)
{
    setObjectName(setup.name);
    setWindowTitle(setup.caption);
    tbDel->setVisible(false);
    // A widget on a QToolBar is hidden through its QAction, so the matching action is hidden too.
    for (QAction *a : ToolBar1->actions())
        if (ToolBar1->widgetForAction(a) == tbDel)
            a->setVisible(false);

    auto *outer = new QVBoxLayout(pFilter);
    outer->setContentsMargins(4, 4, 4, 4);
    auto *box = new QGroupBox(pFilter);
    outer->addWidget(box);
    m_grid = new QGridLayout(box);
    m_grid->setHorizontalSpacing(6);

    // First row: the period choice and the date ranges.
    auto *dates = new QHBoxLayout;
    dates->setSpacing(4);
    // The year/history choice starts on the current year, and CurrentFilter then ignores the
    // pickers.
    if (setup.periodChoice) {
        NAMED(RadioGroup1, box);
        auto *rl = new QHBoxLayout(RadioGroup1);
        rl->setContentsMargins(4, 0, 4, 0);
        NAMED(rbYear, QStringLiteral("本年"), RadioGroup1);
        NAMED(rbHistory, QStringLiteral("历史"), RadioGroup1);
        rbYear->setChecked(true);
        rl->addWidget(rbYear);
        rl->addWidget(rbHistory);
        dates->addWidget(RadioGroup1);
    }
    NAMED(pCSdate, box);
    auto *pl = new QHBoxLayout(pCSdate);
    pl->setContentsMargins(0, 0, 0, 0);
    dtpFromdate = picker(pCSdate, "dtpFromdate");
    dtpTodate = picker(pCSdate, "dtpTodate");
    pl->addWidget(new QLabel(setup.rangeLabel, pCSdate));
    pl->addWidget(dtpFromdate);
    pl->addWidget(new QLabel(QStringLiteral("至"), pCSdate));
    pl->addWidget(dtpTodate);
    dates->addWidget(pCSdate);
    if (setup.periodChoice) {
        // The range is hidden until history is chosen; toggled passes its state straight to
        // setVisible, so going back to the year hides it again.
        pCSdate->setVisible(false);
        connect(rbHistory, &QRadioButton::toggled, pCSdate, &QWidget::setVisible);
    }
    // The second range exists only when freeLabel is non-empty; otherwise dtpFromDate1 and
    // dtpToDate1 stay null, and later code tests dtpFromDate1 before use.
    if (!setup.freeLabel.isEmpty()) {
        dtpFromDate1 = picker(box, "dtpFromDate1");
        dtpToDate1 = picker(box, "dtpToDate1");
        dates->addSpacing(8);
        dates->addWidget(new QLabel(setup.freeLabel, box));
        dates->addWidget(dtpFromDate1);
        dates->addWidget(new QLabel(QStringLiteral("至"), box));
        dates->addWidget(dtpToDate1);
    }
    dates->addStretch(1);
    // Row 0 is kept for the date layout added at the end; text filters start at row 1, column 0.
    m_row = 1;

    // Example: the five order edits fill four label/field pairs on row 1, and the fifth wraps to
    // row 2.
    if (setup.texts == OrderTexts) {
        addEdit(edtKHcode, "edtKHcode", QStringLiteral("会员编号："));
        addEdit(edtKHname, "edtKHname", QStringLiteral("会员姓名："));
        addEdit(edtYWcode, "edtYWcode", QStringLiteral("衣物编号："));
        addEdit(edtYWname, "edtYWname", QStringLiteral("衣物名称："));
        addEdit(edtYWguahao, "edtYWguahao", QStringLiteral("洗衣挂号："));
    } else if (setup.texts == MemberTexts) {
        addEdit(edtCode, "edtCode", QStringLiteral("会员编号："));
        addEdit(edtName, "edtName", QStringLiteral("会员姓名："));
        addEdit(edtPhone, "edtPhone", QStringLiteral("联系电话："));
        NAMED(cbbType, box);
        cbbType->setEditable(true);
        cbbType->setCompleter(nullptr);
        cbbType->setMinimumWidth(110);
        cbbType->setMaximumWidth(200);
        m_grid->addWidget(new QLabel(QStringLiteral("会员类型："), box), m_row, m_col * 2);
        m_grid->addWidget(cbbType, m_row, m_col * 2 + 1);
        ++m_col;
        // The member-type list is reloaded from the database each time the combo is entered.
        RefillOnFocus(cbbType, *dmData, StatQueries::MemberTypesSql());
        addEdit(edtMemo1, "edtMemo1", QStringLiteral("备    注："));
    }
    if (setup.serviceType) {
        NAMED(cbbFWtype, box);
        cbbFWtype->setEditable(true);
        cbbFWtype->setCompleter(nullptr); // a prefix filter: inline completion would query more than typed
        cbbFWtype->addItems({QString(), QStringLiteral("男"), QStringLiteral("女")});
        // The list starts with no selection and empty text, so the first query does not filter by
        // service type.
        cbbFWtype->setCurrentIndex(-1);
        cbbFWtype->setEditText(QString());
        cbbFWtype->setMinimumWidth(110);
        cbbFWtype->setMaximumWidth(200);
        // The same four-per-row wrap as addEdit keeps this combo in the text-filter grid.
        if (m_col == 4) {
            m_col = 0;
            ++m_row;
        }
        m_grid->addWidget(new QLabel(QStringLiteral("洗衣类型："), box), m_row, m_col * 2);
        m_grid->addWidget(cbbFWtype, m_row, m_col * 2 + 1);
        ++m_col;
        RefillOnFocus(cbbFWtype, *dmData, StatQueries::ServiceTypesSql());
    }
    // Last row: tick box and the flag choices.
    auto *last = new QHBoxLayout;
    if (setup.takenBox)
        last->addWidget(NAMED(cbIFqz, QStringLiteral("包含已取走"), box));
    if (setup.texts == MemberTexts)
        last->addWidget(NAMED(cbFlag, QStringLiteral("包含已停用"), box));
    if (setup.flags) {
        last->addWidget(new QLabel(QStringLiteral("赔 付 否："), box));
        last->addWidget(rgIFpf = flagGroup(box, "rgIFpf", QStringLiteral("有赔付"), QStringLiteral("无赔付")));
        last->addWidget(new QLabel(QStringLiteral("重 洗 否："), box));
        last->addWidget(rgIFcx = flagGroup(box, "rgIFcx", QStringLiteral("有重洗"), QStringLiteral("无重洗")));
    }
    last->addStretch(1);
    // The tick boxes and flags go on the row after the last text-filter row, spanning the four
    // label/field pairs and the stretch column.
    m_grid->addLayout(last, m_row + 1, 0, 1, 9);
    m_grid->setColumnStretch(8, 1); // the boxes keep their width on wide screens
    // The date row is added last but placed at row 0 across all nine columns.
    m_grid->addLayout(dates, 0, 0, 1, 9);

    // Grids.
    BuildDefaultColumns(DBGridEh1, setup.layout1);
    DBGridEh1->setLayoutName(setup.layout1);
    DBGridEh1->setBoolTexts(QStringLiteral("F_IFqz"), QStringLiteral("已取走"), QStringLiteral("未取走"));
    colour(DBGridEh1, setup.colours1);
    QryTable->setFetchOnDemand(setup.onDemand);
    // The client filter is on from the start, so taken (or disabled) rows are hidden while the box
    // is clear.
    if (!setup.clientFilter.isEmpty()) {
        QryTable->setFilter(setup.clientFilter);
        QryTable->setFiltered(true);
    }
    if (!setup.layout2.isEmpty()) {
        // QryDetail gets the shared connection when dmData exists, and a null connection
        // otherwise.
        QryDetail = new Dataset(dmData ? &dmData->ADOcnn : nullptr, QStringLiteral("QryDetail"), this);
        QryDetail->setSql(StatQueries::OrderLines());
        // The detail dataset follows the current row of QryTable.
        QryDetail->setMaster(QryTable);
        NAMED(DBGridEh2, this);
        DBGridEh2->setReadOnly(true);
        DBGridEh2->setDataset(QryDetail);
        DBGridEh2->setTitleSort(false);
        DBGridEh2->showFieldsAction()->setObjectName(QStringLiteral("N3"));
        DBGridEh2->saveLayoutAction()->setObjectName(QStringLiteral("N4"));
        BuildDefaultColumns(DBGridEh2, setup.layout2);
        DBGridEh2->setLayoutName(setup.layout2);
        DBGridEh2->setBoolTexts(QStringLiteral("F_IFqz"), QStringLiteral("已取走"), QStringLiteral("未取走"));
        colour(DBGridEh2, setup.colours2);
        NAMED(Splitter1, Qt::Vertical, this);
        // DBGridEh1 is moved from the body layout into the splitter, which then takes its place,
        // giving the grids a 3:2 height ratio.
        bodyLayout()->removeWidget(DBGridEh1);
        Splitter1->addWidget(DBGridEh1);
        Splitter1->addWidget(DBGridEh2);
        Splitter1->setStretchFactor(0, 3);
        Splitter1->setStretchFactor(1, 2);
        bodyLayout()->addWidget(Splitter1, 1);
    }

    // Ticking or clearing a box only switches the client filter on the rows already read; no new
    // query is run.
    if (cbIFqz)
        ConnectGuarded(cbIFqz, &QCheckBox::toggled, this, [this] { applyClientFilter(); });
    if (cbFlag)
        ConnectGuarded(cbFlag, &QCheckBox::toggled, this, [this] { applyClientFilter(); });
    resize(1000, 640);
}

// The widget is stored through the reference and also returned. Each pair takes columns 2*m_col
// and 2*m_col+1; once four pairs fill a row (m_col 4), the next pair moves to column 0 of the next
// row.
QLineEdit *TStatScreen::addEdit(QLineEdit *&edit, const char *name, const QString &label)
{
    QWidget *box = m_grid->parentWidget();
    edit = MakeNamed<QLineEdit>(name, box);
    edit->setMinimumWidth(110);
    edit->setMaximumWidth(200);
    if (m_col == 4) {
        m_col = 0;
        ++m_row;
    }
    m_grid->addWidget(new QLabel(label, box), m_row, m_col * 2);
    m_grid->addWidget(edit, m_row, m_col * 2 + 1);
    ++m_col;
    return edit;
}

void TStatScreen::showEvent(QShowEvent *e)
{
    TStatListForm::showEvent(e);
    // The defaults are applied once, so the user's dates survive hiding and showing the window.
    if (m_shown)
        return;
    m_shown = true;
    StatusPanel(3)->setText(VendorCaption + QStringLiteral("  "));
    const QDateTime now = Clock::now();
    // With the period choice, the hidden history range is preset to this month but left unticked.
    if (m_setup.periodChoice) {
        dtpFromdate->setDateTime(monthStart(now));
        dtpTodate->setDateTime(now);
        dtpFromdate->setChecked(false);
        dtpTodate->setChecked(false);
    } else {
        // Today's intake: the range is today, ticked.
        dtpFromdate->setDateTime(QDateTime(now.date(), QTime(0, 0)));
        dtpTodate->setDateTime(now);
        dtpFromdate->setChecked(true);
        dtpTodate->setChecked(true);
    }
    // The second range is preset to this month, unticked.
    if (dtpFromDate1) {
        dtpFromDate1->setDateTime(monthStart(now));
        dtpToDate1->setDateTime(now);
        dtpFromDate1->setChecked(false);
        dtpToDate1->setChecked(false);
    }
    LoadGridLayout(*dmData, DBGridEh1, m_setup.layout1);
    if (DBGridEh2)
        LoadGridLayout(*dmData, DBGridEh2, m_setup.layout2);
    DBGridEh1->setBoolTexts(QStringLiteral("F_IFqz"), QStringLiteral("已取走"), QStringLiteral("未取走"));
    StatusPanel(3)->setText(VendorCaption + QStringLiteral("  "));
    // A zero money count skips formatting.
    if (m_setup.money1)
        ApplyMoneyFormats(DBGridEh1, m_setup.money1);
    if (DBGridEh2 && m_setup.money2)
        ApplyMoneyFormats(DBGridEh2, m_setup.money2);
}

StatQueries::Filter TStatScreen::CurrentFilter() const
{
    StatQueries::Filter f;
    // With the year option chosen, the bounds are the start and end of today's year, whatever the
    // pickers hold.
    if (m_setup.periodChoice && rbYear->isChecked()) {
        const QDate today = Clock::today();
        f.fromDate = StatQueries::YearStart(today);
        f.toDate = StatQueries::YearEnd(today);
    } else {
        // Each picker returns its bound, falling back to the open-ended value passed in.
        f.fromDate = dtpFromdate->bound(StatQueries::OpenFrom());
        f.toDate = dtpTodate->bound(StatQueries::OpenTo());
    }
    if (dtpFromDate1) {
        f.fromDate1 = dtpFromDate1->bound(StatQueries::OpenFrom());
        f.toDate1 = dtpToDate1->bound(StatQueries::OpenTo());
    }
    // A null edit gives empty text, so fields of text filters that were never built stay empty.
    auto text = [](const QLineEdit *e) { return e ? e->text() : QString(); };
    if (m_setup.texts == OrderTexts) {
        f.khCode = text(edtKHcode);
        f.khName = text(edtKHname);
        f.ywCode = text(edtYWcode);
        f.ywName = text(edtYWname);
        f.ywGuahao = text(edtYWguahao);
    } else if (m_setup.texts == MemberTexts) {
        f.khCode = text(edtCode);
        f.khName = text(edtName);
        f.phone = text(edtPhone);
        f.memberType = cbbType->currentText();
        f.memo = text(edtMemo1);
    }
    if (cbbFWtype)
        f.fwType = cbbFWtype->currentText();
    // Screens without the taken box always report false.
    f.includeTaken = cbIFqz && cbIFqz->isChecked();
    f.compensated = flagOf(rgIFpf);
    f.rewashed = flagOf(rgIFcx);
    return f;
}

// Example: lead 统计日期： gives 统计日期：自 <from> 至 <to>, using the same bounds the query uses, including
// the year bounds when the year option is chosen.
QString TStatScreen::RangeText(const QString &lead) const
{
    const StatQueries::Filter f = CurrentFilter();
    return lead + QStringLiteral("自 ") + f.fromDate + QStringLiteral(" 至 ") + f.toDate;
}

// With no client filter configured, the dataset is left alone.
void TStatScreen::applyClientFilter()
{
    if (m_setup.clientFilter.isEmpty())
        return;
    // The filter is on by default; a ticked box turns it off. When both boxes exist, the member
    // box decides.
    bool on = true;
    if (cbIFqz)
        on = !cbIFqz->isChecked();
    if (cbFlag)
        on = !cbFlag->isChecked();
    // Rows read while the box was clear hold no taken garment: filtering them would only
    // read every page of a long result for nothing.
    if (!m_rowsHoldTaken)
        on = false;
    QryTable->setFiltered(on);
}

// Example: garment lines with the box clear give m_rowsHoldTaken false and no client filter; with
// the box ticked, the rows include taken garments, and applyClientFilter turns the filter off
// because the box is ticked.
void TStatScreen::DoQuery()
{
    const QString sql = QueryText();
    const bool boxClear = cbIFqz && !cbIFqz->isChecked();
    m_rowsHoldTaken = !(boxClear && m_setup.statementDropsTaken);
    if (!m_rowsHoldTaken)
        QryTable->setFiltered(false); // the statement already leaves taken rows out
    if (!dmData->OpenQuery(sql, QryTable)) {
        QryTable->close(); // reported; the grid stays empty, the count as it was
        // The detail is closed too, so it shows no lines left from an earlier master row.
        if (QryDetail)
            QryDetail->close();
        return;
    }
    // The filter is reapplied after opening, so it matches the box and the rows just read.
    applyClientFilter();
    if (QryTable->active())
        ShowRowCount();
    // The detail is reopened by every query and then follows the master's cursor.
    if (QryDetail && QryTable->active())
        dmData->OpenQuery(StatQueries::OrderLines(), QryDetail);
}

void TStatScreen::Print(int which)
{
    const StatPrintJob job = PrintJob(which);
    // An empty file (a face-only button) or a closed or empty result prints nothing.
    if (job.file.isEmpty() || !QryTable->active() || QryTable->isEmpty())
        return;
    PrintReportFile(job.file, QryTable, job.withDetail ? QryDetail : nullptr, job.texts, ReportRange::AllRows, this);
}

void TStatScreen::Design(int which)
{
    const StatPrintJob job = DesignJob(which);
    if (job.file.isEmpty())
        return;
    // Design needs no rows, only a report file.
    DesignReportFile(job.file, QryTable, job.withDetail ? QryDetail : nullptr, ReportRange::AllRows, this);
}

// Only the master grid is exported, under the setup's export title.
void TStatScreen::DoExport() { ExportGridToExcel(DBGridEh1, m_setup.exportTitle, true); }

void TStatScreen::AddMenus(const QString &print1, const QString &print2, const QString &set1, const QString &set2,
                           bool menuOnly)
{
    NAMED(pmPrint, this);
    NAMED(pmSet, this);
    miPrint1 = pmPrint->addAction(print1);
    miPrint1->setObjectName(QStringLiteral("miPrint1"));
    miPrint2 = pmPrint->addAction(print2);
    miPrint2->setObjectName(QStringLiteral("miPrint2"));
    miSet1 = pmSet->addAction(set1);
    miSet1->setObjectName(QStringLiteral("miSet1"));
    miSet2 = pmSet->addAction(set2);
    miSet2->setObjectName(QStringLiteral("miSet2"));
    // Menu indexes 1 and 2 reach the subclass through Print and Design.
    ConnectGuarded(miPrint1, &QAction::triggered, this, [this] { Print(1); });
    ConnectGuarded(miPrint2, &QAction::triggered, this, [this] { Print(2); });
    ConnectGuarded(miSet1, &QAction::triggered, this, [this] { Design(1); });
    ConnectGuarded(miSet2, &QAction::triggered, this, [this] { Design(2); });
    for (QToolButton *b : {tbPrint, tbSet}) {
        b->setMenu(b == tbPrint ? pmPrint : pmSet);
        // With menuOnly, a click anywhere on the button opens the menu; otherwise the face keeps
        // its own click and the arrow opens the menu.
        b->setPopupMode(menuOnly ? QToolButton::InstantPopup : QToolButton::MenuButtonPopup);
    }
    if (menuOnly) {
        // The face only opens the menu.
        disconnect(tbPrint, &QToolButton::clicked, this, nullptr);
        disconnect(tbSet, &QToolButton::clicked, this, nullptr);
    }
}

void TStatScreen::colour(DBGridEh *grid, Colouring how)
{
    if (how == NoColours)
        return;
    // The button face colour is read once, when colouring is set up, and captured by the hooks.
    const QColor face = palette().color(QPalette::Button);
    if (how == DisabledMember) {
        // Member screens colour a whole row red on the button face when F_flag is true.
        grid->setRowColorHook([grid, face](int row, GridCellColors &c) {
            if (grid->fieldValue(row, QStringLiteral("F_flag")).toBool()) {
                c.text = Qt::red;
                c.background = face;
            }
        });
        return;
    }
    // The other colourings paint taken rows blue on the button face.
    grid->setRowColorHook([grid, face](int row, GridCellColors &c) {
        if (grid->fieldValue(row, QStringLiteral("F_IFqz")).toBool()) {
            c.text = Qt::blue;
            c.background = face;
        }
    });
    const bool all = how == TakenRule;
    // Field names are compared in lower case. The taken cell turns red when true; with TakenRule
    // only, the compensation and re-wash cells turn red when they hold the yes labels flagGroup
    // offers.
    grid->setCellColorHook([grid, all](int row, const DBGridColumn &col, GridCellColors &c) {
        const QString f = col.fieldName().toLower();
        if (f == QLatin1String("f_ifqz")) {
            if (grid->fieldValue(row, col.fieldName()).toBool())
                c.text = Qt::red;
        } else if (all && f == QLatin1String("f_ifpf")) {
            if (grid->fieldValue(row, col.fieldName()).toString() == QStringLiteral("有赔付"))
                c.text = Qt::red;
        } else if (all && f == QLatin1String("f_ifcx")) {
            if (grid->fieldValue(row, col.fieldName()).toString() == QStringLiteral("有重洗"))
                c.text = Qt::red;
        }
    });
}
