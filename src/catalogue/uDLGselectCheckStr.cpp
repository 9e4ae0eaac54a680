/*
 * Shows every name of one characteristic kind as a tick box in a two-column table and returns the
 * ticked names joined into text. Choose loads the names through CharacteristicStore and builds the
 * dialog with the current text, so names already in it start ticked. After 确定 it joins Ticked with
 * CheckText::Join; cancel or an empty name list keeps the current text. Items are placed row by
 * row by a running index m_count, and Item maps an index back to its cell the same way.
 */
#include "uDLGselectCheckStr.h"
#include "CharacteristicStore.h"
#include "DataDm.h"
#include "Modal.h"
#include "OptionStore.h"
#include "SupportLib.h"
#include "WidgetSupport.h"
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TDLGselectCheckStr::TDLGselectCheckStr(const QStringList &names, const QString &current, QWidget *parent)
    : TCounterDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("DLGselectCheckStr"));
    NAMED(clbItems, this);
    clbItems->setColumnCount(2);
    // The row count rounds up: 5 names give (5 + 1) / 2 = 3 rows, and the last row has one empty
    // cell.
    clbItems->setRowCount(int((names.size() + 1) / 2));
    clbItems->horizontalHeader()->setVisible(false);
    clbItems->verticalHeader()->setVisible(false);
    clbItems->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    clbItems->setShowGrid(false);
    // The text cannot be edited, but the item flags below still let each box be ticked.
    clbItems->setEditTriggers(QAbstractItemView::NoEditTriggers);
    clbItems->setSelectionMode(QAbstractItemView::SingleSelection);
    for (const QString &name : names) {
        auto *item = new QTableWidgetItem(name);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(CheckText::HasItem(current, name) ? Qt::Checked : Qt::Unchecked);
        // Index 0 goes to (0,0), 1 to (0,1) and 2 to (1,0); m_count ends equal to the number of
        // names.
        clbItems->setItem(m_count / 2, m_count % 2, item);
        ++m_count;
    }
    NAMED(btnOK, QStringLiteral("确定"), this);
    NAMED(btnCancel, QStringLiteral("取消"), this);
    btnOK->setAutoDefault(false);
    btnCancel->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(new QLabel(QStringLiteral("请从以下列表中勾选所需项目："), this));
    lay->addWidget(clbItems, 1);
    lay->addLayout(buttons);
    resize(360, 320);

    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QTableWidgetItem *TDLGselectCheckStr::Item(int i) const { return clbItems->item(i / 2, i % 2); }

QStringList TDLGselectCheckStr::Ticked() const
{
    QStringList l;
    // The loop stops at m_count, so the empty cell after an odd count is never read.
    for (int i = 0; i < m_count; ++i)
        if (Item(i)->checkState() == Qt::Checked)
            l << Item(i)->text();
    return l;
}

QString TDLGselectCheckStr::Choose(const QString &current, int kind, const QString &caption, QWidget *parent)
{
    const QStringList names = CharacteristicStore(*dmData).Names(kind);
    if (names.isEmpty()) {
        ShowMess(QStringLiteral("没有项目选择！"), MessInfo);
        // The message is shown and the text comes back unchanged, without opening the dialog.
        return current;
    }
    TDLGselectCheckStr dlg(names, current, parent);
    dlg.setWindowTitle(caption);
    if (ExecModal(&dlg) != QDialog::Accepted)
        return current;
    return CheckText::Join(dlg.Ticked());
}
