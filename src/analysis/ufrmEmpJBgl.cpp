/*
 * Builds and runs the shift handover dialog: one page shows the current shift's period and money
 * figures, the other a grid of past handovers. FormShow seeds the pickers and the previous balance
 * through HandoverStore; ComputeSums then reads the takings for the period and ComputeFigures
 * derives the totals. Changes to the shift pickers, or to the amounts taken out and put in, repeat
 * those steps. Confirming asks the incoming clerk to log in, and only then stores the record and
 * closes the dialog.
 */
#include "ufrmEmpJBgl.h"
#include "Clock.h"
#include "DBGridEh.h"
#include "DataDm.h"
#include "DateText.h"
#include "DateTimePicker.h"
#include "GridOps.h"
#include "HandoverStore.h"
#include "MoneyBox.h"
#include "PubUnit.h"
#include "SupportLib.h"
#include "WidgetSupport.h"
#include "frxReport.h"
#include "uFrmOperLogin.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
TDateTimePicker *picker(TDateTimePicker *p, bool time)
{
    // Time pickers show hours, minutes and seconds with no calendar popup; date pickers keep their
    // format and get the popup.
    if (time)
        p->editor()->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    p->editor()->setCalendarPopup(!time);
    p->setMinimumWidth(time ? 90 : 120);
    return p;
}

QDateTime moment(const TDateTimePicker *date, const TDateTimePicker *time)
{
    // Only hours, minutes and seconds are kept, so milliseconds in the time picker never shift a
    // bound.
    const QTime t = time->dateTime().time();
    return QDateTime(date->date(), QTime(t.hour(), t.minute(), t.second()));
}

void setMoment(TDateTimePicker *date, TDateTimePicker *time, const QDateTime &dt)
{
    // Both pickers get the whole moment; each shows only its own part.
    date->setDateTime(dt);
    time->setDateTime(dt);
}
} // namespace

TfrmEmpJBgl::TfrmEmpJBgl(QWidget *parent, LoginHost *host) : TCounterDialog(parent), m_host(host)
{
    setObjectName(QStringLiteral("frmEmpJBgl"));
    setWindowTitle(QStringLiteral("营业员交班统计"));
    auto *outer = new QVBoxLayout(this);
    NAMED(PageControl1, this);
    outer->addWidget(PageControl1, 1);

    // Current handover.
    NAMED(tsCurrent, PageControl1);
    PageControl1->addTab(tsCurrent, QStringLiteral(" 当前交班综合信息 "));
    auto *cur = new QVBoxLayout(tsCurrent);
    auto *heading = new QLabel(QStringLiteral("当前交班信息综合详单"), tsCurrent);
    QFont hf = heading->font();
    hf.setPointSize(hf.pointSize() + 5);
    hf.setBold(true);
    heading->setFont(hf);
    heading->setAlignment(Qt::AlignCenter);
    cur->addWidget(heading);
    auto *g = new QGridLayout;
    cur->addLayout(g);
    auto *period = new QHBoxLayout;
    period->addWidget(new QLabel(QStringLiteral("自"), tsCurrent));
    period->addWidget(picker(NAMED(dtpBeginDate, tsCurrent, false), false));
    period->addWidget(picker(NAMED(dtpBeginTime, tsCurrent, false), true));
    period->addWidget(new QLabel(QStringLiteral("至"), tsCurrent));
    period->addWidget(picker(NAMED(dtpEndDate, tsCurrent, false), false));
    period->addWidget(picker(NAMED(dtpEndTime, tsCurrent, false), true));
    period->addStretch(1);
    g->addWidget(new QLabel(QStringLiteral("交班时间："), tsCurrent), 0, 0, Qt::AlignRight);
    g->addLayout(period, 0, 1, 1, 5);
    int row = 1;
    // Each money box takes three grid columns, caption, box and unit, so column 1 starts at grid
    // column 3; row is captured by reference, so the ++row lines below move later boxes down.
    auto money = [&](TMoneyBox *box, const QString &caption, int column, bool readOnly) {
        box->setReadOnly(readOnly);
        box->setMinimumWidth(140);
        if (readOnly) {
            box->setFocusPolicy(Qt::NoFocus);
            // Read-only boxes take no focus and show the window background, so only the amounts
            // taken out and put in look editable.
            box->setStyleSheet(QStringLiteral("QDoubleSpinBox { background: palette(window); }"));
        }
        g->addWidget(new QLabel(caption, tsCurrent), row, column * 3, Qt::AlignRight);
        g->addWidget(box, row, column * 3 + 1);
        g->addWidget(new QLabel(QStringLiteral("元"), tsCurrent), row, column * 3 + 2);
    };
    money(NAMED(ceBegin, tsCurrent), QStringLiteral("前班结余："), 0, true);
    money(NAMED(ceXJ, tsCurrent), QStringLiteral("现金收入："), 1, true);
    ++row;
    money(NAMED(ceK, tsCurrent), QStringLiteral("储值卡收入："), 0, true);
    money(NAMED(ceYY, tsCurrent), QStringLiteral("营业款总额："), 1, true);
    ++row;
    money(NAMED(ceOut, tsCurrent), QStringLiteral("上交营业款："), 0, false);
    money(NAMED(ceEnter, tsCurrent), QStringLiteral("补充营业款："), 1, false);
    ++row;
    money(NAMED(ceEnd, tsCurrent), QStringLiteral("交班金额："), 0, true);
    NAMED(edtOperName, tsCurrent);
    edtOperName->setReadOnly(true);
    edtOperName->setFocusPolicy(Qt::NoFocus);
    g->addWidget(new QLabel(QStringLiteral("当班营业员："), tsCurrent), row, 3, Qt::AlignRight);
    g->addWidget(edtOperName, row, 4);
    g->setColumnStretch(6, 1);
    g->setVerticalSpacing(10);
    auto *note = new QLabel(QStringLiteral("营业款总额 = 前班结余 + 现金收入"), tsCurrent);
    note->setStyleSheet(QStringLiteral("color: #1a4fa0;"));
    cur->addSpacing(8);
    cur->addWidget(note);
    cur->addStretch(1);

    // History.
    NAMED(tsHistory, PageControl1);
    PageControl1->addTab(tsHistory, QStringLiteral(" 历史交班信息统计 "));
    auto *hist = new QVBoxLayout(tsHistory);
    auto *range = new QHBoxLayout;
    range->addWidget(new QLabel(QStringLiteral("开始时间："), tsHistory));
    range->addWidget(new QLabel(QStringLiteral("自"), tsHistory));
    range->addWidget(picker(NAMED(dtpFromDate, tsHistory, false), false));
    range->addWidget(picker(NAMED(dtpFromTime, tsHistory, false), true));
    range->addWidget(new QLabel(QStringLiteral("至"), tsHistory));
    range->addWidget(picker(NAMED(dtpToDate, tsHistory, false), false));
    range->addWidget(picker(NAMED(dtpToTime, tsHistory, false), true));
    range->addStretch(1);
    hist->addLayout(range);
    // The dataset is bound to the grid here and filled only by OpenHistory.
    QryHistory = new Dataset(&dmData->ADOcnn, QStringLiteral("QryHistory"), this);
    NAMED(DBGridEh1, tsHistory);
    DBGridEh1->setDataset(QryHistory);
    DBGridEh1->setReadOnly(true);
    DBGridEh1->setFooterRowCount(1);
    DBGridEh1->setLayoutName(QStringLiteral("EmpJBgl"));
    hist->addWidget(DBGridEh1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(NAMED(btnOK, QStringLiteral("确定交班(&O)"), this));
    buttons->addWidget(NAMED(btnPrint, QStringLiteral("打印(&P)"), this));
    buttons->addWidget(NAMED(btnCancel, QStringLiteral("取消交班(&C)"), this));
    buttons->addWidget(NAMED(btnSet, QStringLiteral("报表设置"), this));
    outer->addLayout(buttons);
    for (QPushButton *b : {btnOK, btnPrint, btnCancel, btnSet})
        b->setAutoDefault(false);

    OnClick(btnOK, &TfrmEmpJBgl::btnOKClick);
    OnClick(btnPrint, &TfrmEmpJBgl::btnPrintClick);
    OnClick(btnSet, &TfrmEmpJBgl::btnSetClick);
    OnClick(btnCancel, [this] { reject(); });
    // The sums follow the shift's pickers, so a stored record's figures match its period.
    for (TDateTimePicker *p : {dtpBeginDate, dtpBeginTime, dtpEndDate, dtpEndTime})
        ConnectGuarded(p, &TDateTimePicker::changed, this, [this] {
            // While FormShow sets several pickers, each change would query the database; the flag
            // defers that to a single ComputeSums at the end.
            if (!m_loading)
                ComputeSums();
        });
    // These amounts change only the derived figures, so no query runs for them.
    for (TMoneyBox *b : {ceOut, ceEnter})
        ConnectGuarded(b, &QDoubleSpinBox::valueChanged, this, [this](double) { ComputeFigures(); });
    for (TDateTimePicker *p : {dtpFromDate, dtpFromTime, dtpToDate, dtpToTime})
        ConnectGuarded(p, &TDateTimePicker::changed, this, [this] {
            if (!m_loading)
                OpenHistory();
        });
    resize(760, 460);
    // FormShow runs only after every widget and connection exists, and inside Guarded.
    Guarded([this] { FormShow(); });
}

QDateTime TfrmEmpJBgl::BeginMoment() const { return moment(dtpBeginDate, dtpBeginTime); }
QDateTime TfrmEmpJBgl::EndMoment() const { return moment(dtpEndDate, dtpEndTime); }

void TfrmEmpJBgl::FormShow()
{
    // The report designer button is shown only to the admin operator, compared without case.
    btnSet->setVisible(CurOperName.toLower() == QLatin1String("admin"));
    const QDateTime now = Clock::now();
    m_loading = true;
    const QDate today = now.date();
    // The history range runs from one second after midnight on the first day of the month up to
    // now.
    setMoment(dtpFromDate, dtpFromTime, QDateTime(QDate(today.year(), today.month(), 1), QTime(0, 0, 1)));
    setMoment(dtpToDate, dtpToTime, now);
    // The shift ends now; its start comes from the last stored handover.
    setMoment(dtpEndDate, dtpEndTime, now);
    ShiftStart start;
    try {
        // Without a login time, now serves as the start of a first handover.
        start = HandoverStore(*dmData).CurrentStart(LoginTime.isValid() ? LoginTime : now);
    } catch (const DbError &e) {
        ShowMess(DmText::OpenFailed, MessError);
        // After a read failure the previous balance stays 0 and the shift starts at the login or
        // now.
        start.start = LoginTime.isValid() ? LoginTime : now;
    }
    setMoment(dtpBeginDate, dtpBeginTime, start.start);
    ceBegin->setValue(start.previous);
    edtOperName->setText(CurOperName);
    // Cleared before ComputeSums so that later picker changes are acted on again.
    m_loading = false;
    ComputeSums();
    LoadGridLayout(*dmData, DBGridEh1, QStringLiteral("EmpJBgl"));
    OpenHistory();
    PageControl1->setCurrentWidget(tsCurrent);
}

void TfrmEmpJBgl::ComputeSums()
{
    ShiftSums s;
    try {
        // s stays zeroed when Sums throws, so the boxes show 0 rather than the old figures.
        s = HandoverStore(*dmData).Sums(BeginMoment(), EndMoment());
    } catch (const DbError &) {
        // A failing sum counts as 0, as the data module's queries report it.
        ShowMess(DmText::OperFailed, MessError);
    }
    ceXJ->setValue(s.cash);
    ceK->setValue(s.card);
    // Takings depend on ceXJ, so the figures are recomputed after every sum.
    ComputeFigures();
}

void TfrmEmpJBgl::ComputeFigures()
{
    // Example: previous 100 and cash 250 give takings 350; with 50 put in and 120 taken out the
    // handover amount is 280.
    ceYY->setValue(HandoverStore::Takings(ceBegin->value(), ceXJ->value()));
    ceEnd->setValue(HandoverStore::HandoverAmount(ceYY->value(), ceEnter->value(), ceOut->value()));
}

void TfrmEmpJBgl::OpenHistory()
{
    // The history bounds come from the second page's pickers, to the second.
    dmData->OpenQuery(HandoverStore::HistoryStatement(moment(dtpFromDate, dtpFromTime), moment(dtpToDate, dtpToTime)),
                      QryHistory);
}

void TfrmEmpJBgl::btnOKClick()
{
    // A typed amount counts even when Enter was not pressed in its box.
    ceOut->interpretText();
    ceEnter->interpretText();
    const QString incoming = TfrmOperLogin::ChangeOperatorLogin(m_host, this);
    // An empty name leaves the dialog open and stores nothing.
    if (incoming.isEmpty())
        return;
    HandoverRecord r;
    // The edit time is taken at confirmation, and it is the column HistoryStatement filters on.
    r.editDate = Clock::now();
    r.beginDate = BeginMoment();
    r.endDate = EndMoment();
    r.begin = ceBegin->value();
    r.enter = ceEnter->value();
    r.out = ceOut->value();
    r.end = ceEnd->value();
    r.cash = ceXJ->value();
    r.card = ceK->value();
    r.takings = ceYY->value();
    // The outgoing clerk is the name FormShow put in the box, the operator at show time.
    r.beginEmp = edtOperName->text();
    r.endEmp = incoming;
    try {
        HandoverStore(*dmData).Save(r);
    } catch (const DbError &e) {
        ShowMess(SaveFailureText(e), MessError);
        // On failure the dialog stays open with its figures, so the handover can be confirmed
        // again.
        return;
    }
    // The grid is refreshed before the dialog closes.
    OpenHistory();
    accept();
}

void TfrmEmpJBgl::btnPrintClick()
{
    // Each page has its own report file: the current page prints with no dataset, the history page
    // with the grid's rows.
    if (PageControl1->currentWidget() == tsCurrent)
        PrintReportFile(QStringLiteral("frEmpJBgl.fr3"), nullptr, nullptr, {}, ReportRange::AllRows, this);
    else
        PrintReportFile(QStringLiteral("frEmpJBgl1.fr3"), QryHistory, nullptr, {}, ReportRange::AllRows, this);
}

void TfrmEmpJBgl::btnSetClick()
{
    // The designer opens the same report file and dataset that printing uses for the page shown.
    if (PageControl1->currentWidget() == tsCurrent)
        DesignReportFile(QStringLiteral("frEmpJBgl.fr3"), nullptr, nullptr, ReportRange::AllRows, this);
    else
        DesignReportFile(QStringLiteral("frEmpJBgl1.fr3"), QryHistory, nullptr, ReportRange::AllRows, this);
}
