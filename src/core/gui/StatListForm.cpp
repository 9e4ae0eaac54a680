/*
 * Sets up a list dialog: a toolbar, an empty filter panel, a read-only grid bound to QryTable and
 * a four-panel status bar. The navigation buttons move through QryTable and switch their
 * neighbours on or off. While the dialog is shown, an application-wide event filter gives it key
 * presses before its controls see them, turning keys into toolbar actions.
 */
#include "StatListForm.h"
#include "DBGridEh.h"
#include "DataDm.h"
#include "Dataset.h"
#include "EventGuard.h"
#include "PubUnit.h"
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTextEdit>
#include <QVBoxLayout>

TStatListForm::TStatListForm(QWidget *parent) : QDialog(parent)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    lay->addWidget(ToolBar1);
    tbQuery = addTool(QStringLiteral("tbQuery"), QStringLiteral("查询"), QStyle::SP_FileDialogContentsView);
    tbDel = addTool(QStringLiteral("tbDel"), QStringLiteral("清除"), QStyle::SP_TrashIcon);
    tbFirst = addTool(QStringLiteral("tbFirst"), QStringLiteral("首项"), QStyle::SP_MediaSkipBackward);
    tbPrior = addTool(QStringLiteral("tbPrior"), QStringLiteral("前项"), QStyle::SP_MediaSeekBackward);
    tbNext = addTool(QStringLiteral("tbNext"), QStringLiteral("后项"), QStyle::SP_MediaSeekForward);
    tbLast = addTool(QStringLiteral("tbLast"), QStringLiteral("末项"), QStyle::SP_MediaSkipForward);
    tbPrint = addTool(QStringLiteral("tbPrint"), QStringLiteral("打印"), QStyle::SP_FileIcon);
    tbSet = addTool(QStringLiteral("tbSet"), QStringLiteral("设置"), QStyle::SP_FileDialogDetailedView);
    tbExpert = addTool(QStringLiteral("tbExpert"), QStringLiteral("导出"), QStyle::SP_DialogSaveButton);
    tbExit = addTool(QStringLiteral("tbExit"), QStringLiteral("退出"), QStyle::SP_DialogCloseButton);

    pFilter = new QWidget(this);
    pFilter->setObjectName(QStringLiteral("pFilter"));
    lay->addWidget(pFilter);

    // With no data module, the dataset is created without a connection.
    QryTable = new Dataset(dmData ? &dmData->ADOcnn : nullptr, QStringLiteral("QryTable"), this);
    DBGridEh1 = new DBGridEh(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setReadOnly(true);
    DBGridEh1->setDataset(QryTable);
    // The grid's own menu actions are named N1 and N2 so they can be found by name.
    DBGridEh1->showFieldsAction()->setObjectName(QStringLiteral("N1"));
    DBGridEh1->saveLayoutAction()->setObjectName(QStringLiteral("N2"));
    // m_body holds the grid with a stretch of 1, so the grid takes up the space left by the
    // toolbar, filter panel and status bar.
    m_body = new QVBoxLayout;
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->addWidget(DBGridEh1, 1);
    lay->addLayout(m_body, 1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    const int widths[4] = {150, 150, 100, 50};
    for (int i = 0; i < 4; ++i) {
        m_panels[i] = new QLabel(StatusBar1);
        m_panels[i]->setMinimumWidth(widths[i]);
        m_panels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        // The last panel is permanent, stretches and is right-aligned, so it sits at the right
        // edge of the status bar.
        if (i == 3) {
            m_panels[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            StatusBar1->addPermanentWidget(m_panels[i], 1);
        } else {
            StatusBar1->addWidget(m_panels[i]);
        }
    }
    lay->addWidget(StatusBar1);

    ConnectGuarded(tbQuery, &QToolButton::clicked, this, [this] { DoQuery(); });
    ConnectGuarded(tbFirst, &QToolButton::clicked, this, &TStatListForm::NavFirst);
    ConnectGuarded(tbPrior, &QToolButton::clicked, this, &TStatListForm::NavPrior);
    ConnectGuarded(tbNext, &QToolButton::clicked, this, &TStatListForm::NavNext);
    ConnectGuarded(tbLast, &QToolButton::clicked, this, &TStatListForm::NavLast);
    ConnectGuarded(tbPrint, &QToolButton::clicked, this, [this] { DoPrint(); });
    ConnectGuarded(tbSet, &QToolButton::clicked, this, [this] { DoSet(); });
    ConnectGuarded(tbExpert, &QToolButton::clicked, this, [this] { DoExport(); });
    // Exit is connected directly and rejects the dialog.
    connect(tbExit, &QToolButton::clicked, this, &QDialog::reject);
}

TStatListForm::~TStatListForm()
{
    // Removes the filter when the dialog is destroyed while still shown, since the filter was
    // installed on the application and not on the dialog.
    if (m_filtering)
        qApp->removeEventFilter(this);
}

QToolButton *TStatListForm::addTool(const QString &name, const QString &caption, QStyle::StandardPixmap icon)
{
    auto *b = new QToolButton(ToolBar1);
    b->setObjectName(name);
    b->setText(caption);
    b->setIcon(style()->standardIcon(icon));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(true);
    ToolBar1->addWidget(b);
    return b;
}

// After jumping to the first row, backward moves are disabled and forward moves are enabled.
void TStatListForm::NavFirst()
{
    QryTable->first();
    tbFirst->setEnabled(false);
    tbPrior->setEnabled(false);
    tbNext->setEnabled(true);
    tbLast->setEnabled(true);
}

void TStatListForm::NavPrior()
{
    // When the dataset is already at its start, the press only disables First and Prior. Otherwise
    // it steps back one row. Either way, forward moves become available again.
    if (QryTable->bof()) {
        tbFirst->setEnabled(false);
        tbPrior->setEnabled(false);
    } else {
        QryTable->prior();
    }
    tbNext->setEnabled(true);
    tbLast->setEnabled(true);
}

void TStatListForm::NavNext()
{
    // This mirrors NavPrior at the end of the dataset.
    if (QryTable->eof()) {
        tbLast->setEnabled(false);
        tbNext->setEnabled(false);
    } else {
        QryTable->next();
    }
    tbFirst->setEnabled(true);
    tbPrior->setEnabled(true);
}

void TStatListForm::NavLast()
{
    QryTable->last();
    tbFirst->setEnabled(true);
    tbPrior->setEnabled(true);
    tbLast->setEnabled(false);
    tbNext->setEnabled(false);
}

void TStatListForm::ShowRowCount()
{
    // Panel 2 shows the dataset's record count.
    m_panels[2]->setText(QStringLiteral("记录数/") + QString::number(QryTable->recordCount()));
}

void TStatListForm::showEvent(QShowEvent *e)
{
    // The window sees keys before its controls.
    if (!m_filtering) {
        // The filter is installed on the application, so key presses reach eventFilter before the
        // focused child handles them. The flag keeps it from being installed twice.
        qApp->installEventFilter(this);
        m_filtering = true;
    }
    QDialog::showEvent(e);
}

void TStatListForm::hideEvent(QHideEvent *e)
{
    if (m_filtering) {
        qApp->removeEventFilter(this);
        m_filtering = false;
    }
    QDialog::hideEvent(e);
}

bool TStatListForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto *w = static_cast<QWidget *>(watched);
        // Only widgets inside this dialog count. The window check passes over child popups, which
        // are separate windows.
        if (w == this || isAncestorOf(w)) {
            // Popups (calendar, drop-down lists) keep their own keys.
            if (w->window() == this && handleKey(static_cast<QKeyEvent *>(event)))
                return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool TStatListForm::handleKey(QKeyEvent *e)
{
    const int key = e->key();
    // Ctrl+Q is handled even with other modifiers held, and it is consumed even while Query is
    // disabled.
    if (key == Qt::Key_Q && (e->modifiers() & Qt::ControlModifier)) {
        if (tbQuery->isEnabled())
            tbQuery->click();
        return true;
    }
    // Every other Ctrl or Alt combination is left to the focused control.
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    switch (key) {
    case Qt::Key_Escape: tbExit->click(); return true;
    // Navigation keys are consumed even when their button is disabled, so the grid never sees
    // them.
    case Qt::Key_PageUp:
        if (tbPrior->isEnabled())
            NavPrior();
        return true;
    case Qt::Key_PageDown:
        if (tbNext->isEnabled())
            NavNext();
        return true;
    case Qt::Key_End:
        if (tbLast->isEnabled())
            NavLast();
        return true;
    case Qt::Key_Home:
        if (tbFirst->isEnabled())
            NavFirst();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // Enter stays in multi-line text edits, where it makes a new line. Anywhere else, it moves
        // focus to the next control, as Tab would.
        QWidget *f = QApplication::focusWidget();
        if (qobject_cast<QPlainTextEdit *>(f) || qobject_cast<QTextEdit *>(f))
            return false;
        focusNextChild();
        return true;
    }
    default: return false;
    }
}
