/*
 * Lets the user pick one option of a type from a database list, narrow it by name and add new
 * options without leaving. The constructor opens the type's chooser query into QryCode, which
 * DBGridEh1 shows, and moves to the current text. Typing in the name box or pressing 查询 reopens
 * the query filtered by that text. btnNewClick asks for a name through TDLGaddText, stores it with
 * OptionStore, reopens the list, moves to the new name and sets m_added. Choose wraps the whole
 * run for a combo box: it refills the combo when anything was added and selects the result.
 */
#include "uDLGcodeNewXZ.h"
#include "DBGridEh.h"
#include "DataDm.h"
#include "Dataset.h"
#include "GridOps.h"
#include "Modal.h"
#include "OptionStore.h"
#include "SupportLib.h"
#include "WidgetSupport.h"
#include "uDLGaddText.h"
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TDLGcodeNewXZ::TDLGcodeNewXZ(const QString &optionType, const QString &current, QWidget *parent)
    : TCounterDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_type(optionType), m_result(current)
{
    setObjectName(QStringLiteral("DLGcodeNewXZ"));
    setWindowTitle(QStringLiteral("选项..."));
    NAMED(edtname, this);
    NAMED(btnQuery, QStringLiteral("查询"), this);
    NAMED(btnNew, QStringLiteral("新增"), this);
    NAMED(btnOK, QStringLiteral("确定"), this);
    NAMED(btnClose, QStringLiteral("关闭"), this);
    // No button becomes the default on focus, so Enter is left to the event filter and to the
    // dialog's own handling.
    for (QPushButton *b : {btnQuery, btnNew, btnOK, btnClose})
        b->setAutoDefault(false);
    QryCode = new Dataset(&dmData->ADOcnn, QStringLiteral("QryCode"), this);
    NAMED(DBGridEh1, this);
    DBGridEh1->setDataset(QryCode);
    DBGridEh1->addColumn(QStringLiteral("F_Name"), QStringLiteral("名称"), 200);
    DBGridEh1->setReadOnly(true);
    DBGridEh1->setFooterRowCount(0);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setTitleSort(false);
    DBGridEh1->horizontalHeader()->setStretchLastSection(true);

    auto *filter = new QHBoxLayout;
    filter->addWidget(new QLabel(QStringLiteral("名称："), this));
    filter->addWidget(edtname, 1);
    filter->addWidget(btnQuery);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnNew);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnClose);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(filter);
    lay->addWidget(DBGridEh1, 1);
    lay->addLayout(buttons);
    resize(300, 360);

    ConnectGuarded(edtname, &QLineEdit::textChanged, this, &TDLGcodeNewXZ::openFiltered);
    OnClick(btnQuery, &TDLGcodeNewXZ::openFiltered);
    OnClick(btnNew, &TDLGcodeNewXZ::btnNewClick);
    OnClick(btnOK, &TDLGcodeNewXZ::btnOKClick);
    ConnectGuarded(DBGridEh1, &QAbstractItemView::doubleClicked, this, &TDLGcodeNewXZ::btnOKClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // Enter on the list chooses, before the window's Enter-moves-focus sees it.
    qApp->installEventFilter(this);

    dmData->OpenQuery(OptionStore::ChooserSql(m_type), QryCode);
    // The current text is looked for only when it is non-empty and the query opened.
    if (QryCode->active() && !current.isEmpty())
        QryCode->locate(QStringLiteral("F_Name"), current);
}

// The filter was installed on the whole application, so it is removed here; otherwise qApp would
// keep calling a destroyed dialog.
TDLGcodeNewXZ::~TDLGcodeNewXZ() { qApp->removeEventFilter(this); }

bool TDLGcodeNewXZ::eventFilter(QObject *watched, QEvent *event)
{
    // Key presses are caught for both the grid and its viewport, since either can be the receiver.
    if (event->type() == QEvent::KeyPress && (watched == DBGridEh1 || watched == DBGridEh1->viewport())) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Guarded([this] { btnOKClick(); });
            // Returning true consumes the key, so no later handler moves focus with it.
            return true;
        }
    }
    return TCounterDialog::eventFilter(watched, event);
}

void TDLGcodeNewXZ::openFiltered()
{
    // Every keystroke reopens the query, with the box text as the filter; an empty box passes an
    // empty string.
    dmData->OpenQuery(OptionStore::ChooserFilterSql(m_type, edtname->text()), QryCode);
}

void TDLGcodeNewXZ::btnNewClick()
{
    QString text;
    if (!TDLGaddText::Ask(text, this))
        return;
    OptionStore(*dmData).Add(m_type, text);
    // m_added makes Choose refill the combo's items even if this dialog is then cancelled.
    m_added = true;
    // The list is reopened with the filter still in the box before the new text is located.
    openFiltered();
    if (QryCode->active())
        QryCode->locate(QStringLiteral("F_Name"), text);
}

void TDLGcodeNewXZ::btnOKClick()
{
    // An empty or closed query gives an empty result, and the dialog still accepts; Choose then
    // returns an empty string, as it does on cancel.
    m_result = QryCode->active() && !QryCode->isEmpty() ? QryCode->asString(QStringLiteral("F_Name")) : QString();
    accept();
}

QString TDLGcodeNewXZ::Choose(const QString &optionType, QComboBox *combo, const QString &caption)
{
    // The combo's current text preselects a row, and the combo's window becomes the parent.
    TDLGcodeNewXZ dlg(optionType, combo ? combo->currentText() : QString(), combo ? combo->window() : nullptr);
    if (!caption.isEmpty())
        dlg.setWindowTitle(caption);
    const bool ok = ExecModal(&dlg) == QDialog::Accepted;
    // The refill comes before the ok check, so options added during a cancelled run still reach
    // the drop-down.
    if (combo && dlg.Added())
        FillComboItems(*dmData, OptionStore::DistinctSql(optionType), combo);
    if (!ok)
        return QString();
    if (combo) {
        SelectComboItem(dlg.Result(), combo);
        // A free-text box shows the choice even when its list lacks it.
        if (combo->isEditable() && combo->currentText() != dlg.Result())
            combo->setEditText(dlg.Result());
    }
    return dlg.Result();
}
