/*
 * Implements the overdue pick-up reminder. The radio choices (today, this month or a history
 * range) set the pick-up date bounds; DoQuery runs the Reminder statement into QryTable, and the
 * grid marks rows due today. The first showEvent sets the pickers and the start-up checkbox, then
 * sets m_shown and runs the first query; only after that do picker changes trigger a requery. The
 * checkbox is written back to the settings file when the dialog is done or closed. OpenAtStart
 * shows a non-modal, on-top instance and closes it at once when the query gave no rows.
 */
#include "ufrmWQYWawoke.h"
#include "Clock.h"
#include "DBGridEh.h"
#include "DataDm.h"
#include "Dataset.h"
#include "DateTimePicker.h"
#include "EventGuard.h"
#include "GridDefaultsGui.h"
#include "GridOps.h"
#include "IniFile.h"
#include "PubUnit.h"
#include "StatQueries.h"
#include "WidgetSupport.h"
#include "frxReport.h"
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TfrmWQYWawoke::TfrmWQYWawoke(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmWQYWawoke"));
    setWindowTitle(QStringLiteral("过期未取衣物提醒"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowContextHelpButtonHint | Qt::WindowCloseButtonHint);
    auto *lay = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    NAMED(RadioGroup1, this);
    auto *rl = new QHBoxLayout(RadioGroup1);
    rl->setContentsMargins(4, 0, 4, 0);
    rl->addWidget(NAMED(rbToday, QStringLiteral("今天"), RadioGroup1));
    rl->addWidget(NAMED(rbMonth, QStringLiteral("本月"), RadioGroup1));
    rl->addWidget(NAMED(rbHistory, QStringLiteral("历史"), RadioGroup1));
    rbToday->setChecked(true);
    top->addWidget(RadioGroup1);
    NAMED(pCSdate, this);
    auto *pl = new QHBoxLayout(pCSdate);
    pl->setContentsMargins(0, 0, 0, 0);
    NAMED(dtpFromdate, pCSdate);
    NAMED(dtpTodate, pCSdate);
    for (TDateTimePicker *p : {dtpFromdate, dtpTodate}) {
        p->editor()->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        p->setChecked(true);
    }
    pl->addWidget(new QLabel(QStringLiteral("取衣日期：自"), pCSdate));
    pl->addWidget(dtpFromdate);
    pl->addWidget(new QLabel(QStringLiteral("至"), pCSdate));
    pl->addWidget(dtpTodate);
    // The range pickers appear only while history is chosen; the radio handler below toggles them.
    pCSdate->setVisible(false);
    top->addWidget(pCSdate);
    top->addStretch(1);
    lay->addLayout(top);

    // With no dmData the dataset is built without a connection.
    QryTable = new Dataset(dmData ? &dmData->ADOcnn : nullptr, QStringLiteral("QryTable"), this);
    NAMED(DBGridEh1, this);
    DBGridEh1->setReadOnly(true);
    DBGridEh1->setDataset(QryTable);
    DBGridEh1->setLayoutName(QStringLiteral("wqywawoke"));
    BuildDefaultColumns(DBGridEh1, QStringLiteral("wqywawoke"));
    // The locate-member item is added disabled, so it shows in the menu but cannot be chosen.
    DBGridEh1->popupMenu()->addAction(QStringLiteral("定位到此会员"))->setEnabled(false);
    const QColor face = palette().color(QPalette::Button);
    // Rows whose f_num is exactly 0, that is due today, get red text on the button-face colour. A
    // null f_num keeps the default colours.
    DBGridEh1->setRowColorHook([this, face](int row, GridCellColors &c) {
        const QVariant n = DBGridEh1->fieldValue(row, QStringLiteral("f_num"));
        if (!n.isNull() && n.toInt() == 0) {
            c.text = Qt::red;
            c.background = face;
        }
    });
    DBGridEh1->setMinimumSize(900, 380); // placing the window fits it to its contents
    lay->addWidget(DBGridEh1, 1);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(NAMED(CheckBox1, QStringLiteral("每次启动弹出提醒窗口"), this));
    bottom->addStretch(1);
    bottom->addWidget(NAMED(btnSet, QStringLiteral("报表设置"), this));
    bottom->addWidget(NAMED(btnRef, QStringLiteral("刷新(&R)"), this));
    bottom->addWidget(NAMED(btnPrint, QStringLiteral("打印(&P)"), this));
    bottom->addWidget(NAMED(btnClose, QStringLiteral("关闭(&C)"), this));
    // Report design stays hidden until showEvent reveals it for the admin operator.
    btnSet->setVisible(false);
    // Auto-default is turned off so that no button becomes the default one when it takes focus.
    for (QPushButton *b : {btnSet, btnRef, btnPrint, btnClose})
        b->setAutoDefault(false);
    lay->addLayout(bottom);

    ConnectGuarded(btnRef, &QPushButton::clicked, this, &TfrmWQYWawoke::DoQuery);
    ConnectGuarded(btnPrint, &QPushButton::clicked, this, &TfrmWQYWawoke::Print);
    ConnectGuarded(btnSet, &QPushButton::clicked, this, [this] {
        DesignReportFile(QStringLiteral("frWQYWawoke.fr3"), QryTable, nullptr, ReportRange::AllRows, this);
    });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // Every radio click shows the pickers only for history and then requeries at once.
    for (QRadioButton *b : {rbToday, rbMonth, rbHistory})
        ConnectGuarded(b, &QRadioButton::clicked, this, [this] {
            pCSdate->setVisible(rbHistory->isChecked());
            DoQuery();
        });
    // Picker changes requery only after the first show. Because showEvent sets the dates before
    // m_shown becomes true, that setup does not run a query of its own.
    for (TDateTimePicker *p : {dtpFromdate, dtpTodate})
        ConnectGuarded(p, &TDateTimePicker::changed, this, [this] {
            if (m_shown)
                DoQuery();
        });
    resize(960, 520);
}

void TfrmWQYWawoke::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Only the first show initialises; a later show keeps the user's choices and data.
    if (m_shown)
        return;
    btnSet->setVisible(CurOperName.toLower() == QStringLiteral("admin"));
    const QDateTime now = Clock::now();
    // History defaults to the first of the current month up to now. Today is checked by default,
    // so these dates matter only once history is picked.
    dtpFromdate->setDateTime(QDateTime(QDate(now.date().year(), now.date().month(), 1), QTime(0, 0)));
    dtpTodate->setDateTime(now);
    // The checkbox stays unchecked when there is no settings file.
    CheckBox1->setChecked(SettingsFile && SettingsFile->ReadBool(QStringLiteral("set"), QStringLiteral("awokeflag")));
    m_shown = true;
    Guarded([this] { DoQuery(); });
    // The column layout and money formats are applied after the first query has opened the
    // dataset.
    LoadGridLayout(*dmData, DBGridEh1, QStringLiteral("wqywawoke"));
    ApplyMoneyFormats(DBGridEh1, 2);
}

void TfrmWQYWawoke::bounds(QString &from, QString &to) const
{
    // Today gives from = to = today. Month gives the 1st through today: 2026-12-12 yields
    // 2026-12-01 to 2026-12-12. History takes each picker's bound, passing OpenFrom and OpenTo as
    // the open-ended values.
    const QDate today = Clock::today();
    const QString t = today.toString(QStringLiteral("yyyy-MM-dd"));
    if (rbToday->isChecked()) {
        from = to = t;
    } else if (rbMonth->isChecked()) {
        from = QDate(today.year(), today.month(), 1).toString(QStringLiteral("yyyy-MM-dd"));
        to = t;
    } else {
        from = dtpFromdate->bound(StatQueries::OpenFrom());
        to = dtpTodate->bound(StatQueries::OpenTo());
    }
}

void TfrmWQYWawoke::DoQuery()
{
    QString from, to;
    bounds(from, to);
    // On failure the dataset is closed, so Print does nothing and OpenAtStart closes the window.
    if (!dmData->OpenQuery(StatQueries::Reminder(from, to), QryTable))
        QryTable->close(); // reported; an empty list, closed at once at start-up
}

QString TfrmWQYWawoke::PeriodText() const
{
    const QDate today = Clock::today();
    const QString t = today.toString(QStringLiteral("yyyy-MM-dd"));
    if (rbToday->isChecked())
        return QStringLiteral("统计日期：") + t + QStringLiteral(" ");
    if (rbMonth->isChecked())
        return QStringLiteral("统计日期：自 ") +
               QDate(today.year(), today.month(), 1).toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 至 ") +
               t;
    // For history, an unchecked picker prints a fixed phrase instead of a date, matching the open
    // bound used by the query.
    return QStringLiteral("统计日期：自 ") +
           (dtpFromdate->checked() ? dtpFromdate->date().toString(QStringLiteral("yyyy-MM-dd"))
                                   : QStringLiteral("启用系统")) +
           QStringLiteral(" 至 ") +
           (dtpTodate->checked() ? dtpTodate->date().toString(QStringLiteral("yyyy-MM-dd"))
                                 : QStringLiteral("记帐最后一天"));
}

void TfrmWQYWawoke::Print()
{
    const QString text = PeriodText();
    // Nothing prints when the query failed or found no rows.
    if (!QryTable->active() || QryTable->isEmpty())
        return;
    PrintReportFile(QStringLiteral("frWQYWawoke.fr3"), QryTable, nullptr, {{QStringLiteral("memoDate"), text}},
                    ReportRange::AllRows, this);
}

void TfrmWQYWawoke::saveFlag()
{
    // Called from both done and closeEvent, so the checkbox is saved whichever way the dialog
    // ends.
    if (SettingsFile)
        SettingsFile->WriteBool(QStringLiteral("set"), QStringLiteral("awokeflag"), CheckBox1->isChecked());
}

void TfrmWQYWawoke::done(int r)
{
    saveFlag();
    QDialog::done(r);
}

void TfrmWQYWawoke::closeEvent(QCloseEvent *e)
{
    saveFlag();
    QDialog::closeEvent(e);
}

TfrmWQYWawoke *TfrmWQYWawoke::OpenAtStart(QWidget *parent)
{
    // show() delivers the first showEvent, which runs the query, so the dataset's state is known
    // by the time the check below runs. Closing then deletes the window through WA_DeleteOnClose,
    // and the caller gets nullptr.
    auto *w = new TfrmWQYWawoke(parent);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setWindowFlag(Qt::WindowStaysOnTopHint);
    w->setModal(false);
    w->show();
    if (!w->QryTable->active() || w->QryTable->isEmpty()) {
        w->close();
        return nullptr;
    }
    return w;
}
