/*
 * Builds the member birthday reminder as two tabs, each a read-only grid over its own dataset: one
 * is queried with the month in a spin box, the other with a number of days and today's date. The
 * constructor lays out both tabs and the buttons, then runs FormShow once, which restores the
 * saved check box and day count, sets the month, opens both queries through Refresh and loads each
 * grid's saved layout. Print and Design take the report file and dataset of whichever tab is
 * current, and done writes the settings back before closing.
 */
#include "ufrmHYSRawoke.h"
#include "BirthdayStore.h"
#include "Clock.h"
#include "DBGridEh.h"
#include "DataDm.h"
#include "GridOps.h"
#include "IniFile.h"
#include "PubUnit.h"
#include "WidgetSupport.h"
#include "frxReport.h"
#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// Settings section that FormShow reads and done writes for the start-up flag and the day values.
const QString kSection = QStringLiteral("set");

// Today's birthdays in red on the button face.
void markToday(DBGridEh *grid)
{
    // The hook is asked per row; only a row whose F_num is non-null and converts to 0 is coloured,
    // so a null F_num, which toInt would also turn into 0, stays uncoloured.
    grid->setRowColorHook([grid](int row, GridCellColors &c) {
        const QVariant v = grid->fieldValue(row, QStringLiteral("F_num"));
        if (!v.isNull() && v.toInt() == 0) {
            c.text = Qt::red;
            c.background = QApplication::palette().color(QPalette::Button);
        }
    });
}
} // namespace

TfrmHYSRawoke::TfrmHYSRawoke(QWidget *parent) : TCounterDialog(parent)
{
    setObjectName(QStringLiteral("frmHYSRawoke"));
    setWindowTitle(QStringLiteral("会员生日提醒"));
    auto *outer = new QVBoxLayout(this);
    NAMED(PageControl1, this);
    outer->addWidget(PageControl1, 1);

    NAMED(tsMonth, PageControl1);
    PageControl1->addTab(tsMonth, QStringLiteral("生日提醒(按月)"));
    auto *m = new QVBoxLayout(tsMonth);
    auto *mTop = new QHBoxLayout;
    mTop->addWidget(new QLabel(QStringLiteral("提醒的月份"), tsMonth));
    NAMED(rseDate1, tsMonth);
    rseDate1->setRange(1, 31);
    mTop->addWidget(rseDate1);
    mTop->addStretch(1);
    m->addLayout(mTop);
    QryMonth = new Dataset(&dmData->ADOcnn, QStringLiteral("QryMonth"), this);
    NAMED(DBGridEh1, tsMonth);
    m->addWidget(DBGridEh1, 1);

    NAMED(tsDay, PageControl1);
    PageControl1->addTab(tsDay, QStringLiteral("生日提醒(按日)"));
    auto *d = new QVBoxLayout(tsDay);
    auto *dTop = new QHBoxLayout;
    dTop->addWidget(new QLabel(QStringLiteral("提前"), tsDay));
    NAMED(rseDate2, tsDay);
    rseDate2->setRange(1, 31);
    dTop->addWidget(rseDate2);
    dTop->addWidget(new QLabel(QStringLiteral("天提醒"), tsDay));
    dTop->addStretch(1);
    d->addLayout(dTop);
    QryDay = new Dataset(&dmData->ADOcnn, QStringLiteral("QryDay"), this);
    NAMED(DBGridEh2, tsDay);
    d->addWidget(DBGridEh2, 1);

    // Both grids get the same setup; the layout name set here is the one FormShow passes to
    // LoadGridLayout, so each grid restores its own saved columns.
    for (auto [grid, query, layout] :
         {std::tuple{DBGridEh1, QryMonth, "HYSRawoke1"}, std::tuple{DBGridEh2, QryDay, "HYSRawoke2"}}) {
        grid->setDataset(query);
        grid->setReadOnly(true);
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->setFooterRowCount(1);
        grid->setLayoutName(QString::fromLatin1(layout));
        markToday(grid);
    }

    auto *bottom = new QHBoxLayout;
    NAMED(CheckBox1, QStringLiteral("每次启动弹出提醒窗口"), this);
    bottom->addWidget(CheckBox1);
    bottom->addStretch(1);
    bottom->addWidget(NAMED(Button4, QStringLiteral("报表设置"), this));
    bottom->addWidget(NAMED(Button1, QStringLiteral("刷新(&R)"), this));
    bottom->addWidget(NAMED(Button2, QStringLiteral("打印(&P)"), this));
    bottom->addWidget(NAMED(Button3, QStringLiteral("关闭(&C)"), this));
    outer->addLayout(bottom);
    // With auto-default off, none of these buttons becomes the dialog's default when it takes
    // focus, so Enter in a spin box fires none of them.
    for (QPushButton *b : {Button4, Button1, Button2, Button3})
        b->setAutoDefault(false);
    OnClick(Button1, &TfrmHYSRawoke::Refresh);
    OnClick(Button2, &TfrmHYSRawoke::Print);
    OnClick(Button4, &TfrmHYSRawoke::Design);
    // Close goes through reject, and so through done, which saves the settings.
    OnClick(Button3, [this] { reject(); });
    resize(860, 480);
    // FormShow runs from the constructor, so the settings and both lists are loaded before the
    // window is first shown.
    Guarded([this] { FormShow(); });
}

void TfrmHYSRawoke::FormShow()
{
    // The report design button is shown only to the operator named admin, compared without regard
    // to case.
    Button4->setVisible(CurOperName.toLower() == QLatin1String("admin"));
    // With no settings file the box stays unchecked; the day count then becomes 0, which the spin
    // box's range of 1 to 31 clamps to 1.
    CheckBox1->setChecked(SettingsFile && SettingsFile->ReadBool(kSection, QStringLiteral("awokeflag1")));
    // The month always starts at today's month, whatever was saved.
    rseDate1->setValue(Clock::today().month());
    rseDate2->setValue(SettingsFile ? SettingsFile->ReadInteger(kSection, QStringLiteral("awokeday2"), 0) : 0);
    Refresh();
    LoadGridLayout(*dmData, DBGridEh1, QStringLiteral("HYSRawoke1"));
    LoadGridLayout(*dmData, DBGridEh2, QStringLiteral("HYSRawoke2"));
    // The month tab is always the one shown first.
    PageControl1->setCurrentWidget(tsMonth);
}

void TfrmHYSRawoke::Refresh()
{
    // Each list reports its own failure; the other still opens.
    dmData->OpenQuery(BirthdayStore::MonthStatement(rseDate1->value()), QryMonth);
    // The day list is built from the day count and today's date, so a window left open past
    // midnight shows the old day until Refresh runs again.
    dmData->OpenQuery(BirthdayStore::DayStatement(rseDate2->value(), Clock::today()), QryDay);
}

bool TfrmHYSRawoke::HasMembers() const
{
    // A query that is not open counts as empty, so this is false when both lists failed to open.
    return (QryMonth->active() && QryMonth->recordCount() > 0) || (QryDay->active() && QryDay->recordCount() > 0);
}

bool TfrmHYSRawoke::onMonthPage() const { return PageControl1->currentWidget() == tsMonth; }

void TfrmHYSRawoke::Print()
{
    // Nothing prints when the current tab's query is closed or has no rows; the month tab uses
    // frHYSRawoke1.fr3, the day tab frHYSRawoke2.fr3.
    Dataset *q = onMonthPage() ? QryMonth : QryDay;
    if (!q->active() || q->recordCount() == 0)
        return;
    PrintReportFile(onMonthPage() ? QStringLiteral("frHYSRawoke1.fr3") : QStringLiteral("frHYSRawoke2.fr3"), q, nullptr,
                    {}, ReportRange::AllRows, this);
}

void TfrmHYSRawoke::Design()
{
    // Unlike Print, designing needs no rows, so the template can be edited while the current list
    // is empty.
    DesignReportFile(onMonthPage() ? QStringLiteral("frHYSRawoke1.fr3") : QStringLiteral("frHYSRawoke2.fr3"),
                     onMonthPage() ? QryMonth : QryDay, nullptr, ReportRange::AllRows, this);
}

void TfrmHYSRawoke::done(int result)
{
    // Every close writes the settings back, however the window was closed.
    if (SettingsFile) {
        SettingsFile->WriteBool(kSection, QStringLiteral("awokeflag1"), CheckBox1->isChecked());
        // awokeday1 holds the month box's value.
        SettingsFile->WriteInteger(kSection, QStringLiteral("awokeday1"), rseDate1->value());
        SettingsFile->WriteInteger(kSection, QStringLiteral("awokeday2"), rseDate2->value());
    }
    // The settings are written before the base class closes the dialog.
    TCounterDialog::done(result);
}
