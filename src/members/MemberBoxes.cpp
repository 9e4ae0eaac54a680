/*
 * Shared helpers for the member dialogs. One makes a line edit a read-only aqua display box
 * without a tab stop, and one formats money with ￥ and thousands grouping. Two more prepare and
 * fill a two-column side list; the kind chooser lists types first and levels second, matching the
 * kind index 0 and 1 that FillMemberSideList uses.
 */
#include "MemberBoxes.h"
#include "FormatFloat.h"
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>

namespace {
const QString TypeTitle = QStringLiteral("类    型");
const QString LevelTitle = QStringLiteral("会员级别");
} // namespace

void MakeDisplayBox(QLineEdit *box)
{
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
    QPalette p = box->palette();
    p.setColor(QPalette::Base, QColor(0, 255, 255));
    box->setPalette(p);
}

QString MemberMoneyText(Money value) { return FormatFloat(QStringLiteral("￥,0.00##;-￥,0.00##"), value.toDouble()); }

void SetUpMemberSideList(QTableWidget *list, QComboBox *kind)
{
    list->setHorizontalHeaderLabels({QString(), TypeTitle});
    list->verticalHeader()->hide();
    list->horizontalHeader()->setStretchLastSection(true);
    list->setColumnWidth(0, 36);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    kind->addItems({TypeTitle, LevelTitle});
}

void FillMemberSideList(QTableWidget *list, int kind, const QStringList &values, const std::function<void()> &runQuery)
{
    // Only the "全部" row, numbered 0, exists and is current while runQuery runs. The shop's values
    // are added afterwards, numbered from 1; for example, two values give rows 0 to 2.
    list->setRowCount(1);
    list->setItem(0, 0, new QTableWidgetItem(QStringLiteral("0")));
    list->setItem(0, 1, new QTableWidgetItem(QStringLiteral("全部")));
    list->setCurrentCell(0, 1);
    runQuery();
    list->setHorizontalHeaderLabels({QString(), kind == 1 ? LevelTitle : TypeTitle});
    list->setRowCount(int(values.size()) + 1);
    for (int i = 0; i < values.size(); ++i) {
        list->setItem(i + 1, 0, new QTableWidgetItem(QString::number(i + 1)));
        list->setItem(i + 1, 1, new QTableWidgetItem(values[i]));
    }
}
