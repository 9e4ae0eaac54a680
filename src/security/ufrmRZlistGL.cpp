/*
 * Builds the operation-log list screen on top of TStatListForm: a filter box with a date range, an
 * operation combo and an operator combo sits above the grid DBGridEh1. On first show, the range is
 * set from the first of the current month to now, and the saved grid layout named rzlistgl is
 * loaded. DoQuery turns the filter controls into a LogStore::Filter through QueryText, opens the
 * result into QryTable via dmData and shows the row count. DoPrint prints the grid only when that
 * query is open and holds rows.
 */
#include "ufrmRZlistGL.h"
#include "Clock.h"
#include "DBGridEh.h"
#include "DataDm.h"
#include "DateTimePicker.h"
#include "GridDefaultsGui.h"
#include "GridOps.h"
#include "LogStore.h"
#include "PubUnit.h"
#include "SupportLib.h"
#include "WidgetSupport.h"
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>

TfrmRZlistGL::TfrmRZlistGL(QWidget *parent) : TStatListForm(parent)
{
    setObjectName(QStringLiteral("frmRZlistGL"));
    setWindowTitle(QStringLiteral("工作日志管理"));
    tbDel->setEnabled(false);    // shown, never enabled
    tbExpert->setEnabled(false); // shown, never enabled
    tbSet->setVisible(false);
    // A widget placed on a QToolBar is shown or hidden through its QAction, so the matching action
    // is hidden as well; hiding only the widget would not keep tbSet off the bar.
    for (QAction *a : ToolBar1->actions())
        if (ToolBar1->widgetForAction(a) == tbSet)
            a->setVisible(false);

    // The group box fills pFilter, the filter area the base form provides, with a 4-pixel margin.
    auto *box = new QGroupBox(pFilter);
    auto *outer = new QHBoxLayout(pFilter);
    outer->setContentsMargins(4, 4, 4, 4);
    outer->addWidget(box);
    auto *g = new QGridLayout(box);
    dtpFromDate = new TDateTimePicker(box);
    dtpFromDate->setObjectName(QStringLiteral("dtpFromDate"));
    dtpToDate = new TDateTimePicker(box);
    dtpToDate->setObjectName(QStringLiteral("dtpToDate"));
    cbbOperType = new QComboBox(box);
    cbbOperType->setObjectName(QStringLiteral("cbbOperType"));
    cbbOperType->setEditable(true);
    cbbOperType->setMinimumWidth(180);
    cbbEmpName = new QComboBox(box);
    cbbEmpName->setObjectName(QStringLiteral("cbbEmpName"));
    cbbEmpName->setEditable(true);
    cbbEmpName->setMinimumWidth(120);
    g->addWidget(new QLabel(QStringLiteral("操作日期："), box), 0, 0);
    g->addWidget(new QLabel(QStringLiteral("自"), box), 0, 1);
    g->addWidget(dtpFromDate, 0, 2);
    g->addWidget(new QLabel(QStringLiteral("至"), box), 0, 3);
    g->addWidget(dtpToDate, 0, 4);
    g->addWidget(new QLabel(QStringLiteral("操作类型："), box), 0, 5);
    g->addWidget(cbbOperType, 0, 6);
    g->addWidget(new QLabel(QStringLiteral("操 作 员："), box), 0, 7);
    g->addWidget(cbbEmpName, 0, 8);
    // Column 9 holds nothing and takes all spare width, so the labels and fields stay packed to
    // the left.
    g->setColumnStretch(9, 1);
    // The lists are refilled each time they are entered.
    RefillOnFocus(cbbOperType, *dmData, LogStore::OperationsSql());
    RefillOnFocus(cbbEmpName, *dmData, LogStore::OperatorsSql());
    // The typed text is a "Like" filter: completing it inline would query more than was typed.
    cbbOperType->setCompleter(nullptr);
    cbbEmpName->setCompleter(nullptr);

    // The same layout name rzlistgl is used for the default columns, the grid's layout name and
    // the saved layout loaded in showEvent; changing one without the others would split them.
    BuildDefaultColumns(DBGridEh1, QStringLiteral("rzlistgl"));
    DBGridEh1->setLayoutName(QStringLiteral("rzlistgl"));
    DBGridEh1->setSortAllColumns(true); // unlike the statistics lists, every column sorts
    resize(900, 600);
}

void TfrmRZlistGL::showEvent(QShowEvent *e)
{
    TStatListForm::showEvent(e);
    // The defaults are applied once, so reopening the window keeps the dates and layout the user
    // left.
    if (m_shown)
        return;
    m_shown = true;
    const QDateTime now = Clock::now();
    // Example: shown on 17 March at 10:30, the range runs from 1 March 00:00 to 17 March 10:30.
    dtpFromDate->setDateTime(QDateTime(QDate(now.date().year(), now.date().month(), 1), QTime(0, 0)));
    dtpToDate->setDateTime(now);
    // Both pickers start ticked, so the first query is already limited to this month.
    dtpFromDate->setChecked(true);
    dtpToDate->setChecked(true);
    StatusPanel(3)->setText(VendorCaption + QStringLiteral("  "));
    LoadGridLayout(*dmData, DBGridEh1, QStringLiteral("rzlistgl"));
}

QString TfrmRZlistGL::QueryText() const
{
    LogStore::Filter f;
    // Each picker is handed the Filter's own default for its field and returns the value that
    // replaces it.
    f.fromDate = dtpFromDate->bound(f.fromDate);
    f.toDate = dtpToDate->bound(f.toDate);
    // The combo texts are passed exactly as typed, including empty text, and LogStore::QueryText
    // decides how they filter.
    f.operatorName = cbbEmpName->currentText();
    f.operation = cbbOperType->currentText();
    return LogStore::QueryText(f);
}

void TfrmRZlistGL::DoQuery()
{
    dmData->OpenQuery(QueryText(), QryTable);
    // The count is updated only when OpenQuery left QryTable open.
    if (QryTable->active())
        ShowRowCount();
}

void TfrmRZlistGL::DoPrint()
{
    // With no open query or an empty result, nothing is printed.
    if (!QryTable->active() || QryTable->isEmpty())
        return;
    PrintGrid(DBGridEh1, QStringLiteral("工作日志列表"), 1, QStringLiteral("date"), QString());
}
