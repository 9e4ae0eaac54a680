/*
 * Lets the clerk pick which columns of a grid are shown. The constructor lists every column of the
 * grid, in grid order, as a checkable line that starts ticked when the column is visible; OK and
 * Cancel only close the dialog. Nothing changes on the grid until the caller invokes Apply, which
 * writes each tick back to the column at the same position.
 */
#include "ufrmDispFieldXZ.h"
#include "DBGridEh.h"
#include "Dataset.h"
#include <QHBoxLayout>
#include <QVBoxLayout>

TFrmDispFieldXZ::TFrmDispFieldXZ(DBGridEh *grid, QWidget *parent) : QDialog(parent), m_grid(grid)
{
    setObjectName(QStringLiteral("FrmDispFieldXZ"));
    setWindowTitle(QStringLiteral("字段列表"));
    auto *lay = new QVBoxLayout(this);
    CheckListBox1 = new QListWidget(this);
    CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));
    for (int i = 0; i < grid->columnCount(); ++i) {
        const DBGridColumn *c = grid->columnAt(i);
        // A column without a title is listed by its field name, so no line is left blank.
        auto *item = new QListWidgetItem(c->title().isEmpty() ? c->fieldName() : c->title(), CheckListBox1);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(c->visible() ? Qt::Checked : Qt::Unchecked);
    }
    lay->addWidget(CheckListBox1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    lay->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(260, 360);
}

void TFrmDispFieldXZ::Apply()
{
    // Pairs list rows with grid columns by position and stops at the shorter of the two counts.
    for (int i = 0; i < CheckListBox1->count() && i < m_grid->columnCount(); ++i)
        m_grid->columnAt(i)->setVisible(CheckListBox1->item(i)->checkState() == Qt::Checked);
}
