#include "uDLGselectCheckStr.h"
#include "CharacteristicStore.h"
#include "DataDm.h"
#include "Modal.h"
#include "OptionStore.h"
#include "SupportLib.h"
#include "WidgetSupport.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TDLGselectCheckStr::TDLGselectCheckStr(const QStringList &names, const QString &current, QWidget *parent)
    : TCounterDialog(parent)
{
    setObjectName(QStringLiteral("DLGselectCheckStr"));
    NAMED(clbItems, this);
    // Two columns, filled row by row in the order read.
    clbItems->setViewMode(QListView::ListMode);
    clbItems->setFlow(QListView::LeftToRight);
    clbItems->setWrapping(true);
    clbItems->setResizeMode(QListView::Adjust);
    clbItems->setUniformItemSizes(true);
    for (const QString &name : names) {
        auto *item = new QListWidgetItem(name, clbItems);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(CheckText::HasItem(current, name) ? Qt::Checked : Qt::Unchecked);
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

void TDLGselectCheckStr::resizeEvent(QResizeEvent *e)
{
    TCounterDialog::resizeEvent(e);
    const int w = (clbItems->viewport()->width() - 4) / 2;
    clbItems->setGridSize(QSize(std::max(w, 40), clbItems->fontMetrics().height() + 10));
}

QStringList TDLGselectCheckStr::Ticked() const
{
    QStringList l;
    for (int i = 0; i < clbItems->count(); ++i)
        if (clbItems->item(i)->checkState() == Qt::Checked)
            l << clbItems->item(i)->text();
    return l;
}

QString TDLGselectCheckStr::Choose(const QString &current, int kind, const QString &caption, QWidget *parent)
{
    const QStringList names = CharacteristicStore(*dmData).Names(kind);
    if (names.isEmpty()) {
        ShowMess(QStringLiteral("没有项目选择！"), MessInfo);
        return current;
    }
    TDLGselectCheckStr dlg(names, current, parent);
    dlg.setWindowTitle(caption);
    if (ExecModal(&dlg) != QDialog::Accepted)
        return current;
    return CheckText::Join(dlg.Ticked());
}
