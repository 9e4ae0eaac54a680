/*
 * Holds the widget pieces the order windows share: the grid of lines still in the shop,
 * display-only boxes, captioned box layouts and the title row, plus the two follow-ups after an
 * order save. The grid and layout helpers only set up widgets the caller passes in, and TitleRow
 * returns a layout the caller must still install. Both follow-ups end in the board's
 * RefreshAfterSave: ExplainUnsaved calls it only when the order is gone, ShowSavedOpenOrder after
 * a save that went through.
 */
#include "InShopLines.h"
#include "DBGridEh.h"
#include "DataDm.h"
#include "Dataset.h"
#include "Screens.h"
#include "SupportLib.h"
#include <QAbstractSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPair>

void SetUpInShopGrid(DBGridEh *grid, Dataset *lines)
{
    grid->setDataset(lines);
    // Captions and widths are matched by position, so both lists must keep the same length and
    // order; each holds fourteen entries here.
    const QList<QPair<QString, QString>> columns{
        {"F_IFqz", "选中"},         {"F_YWcode", "编号"}, {"F_YWname", "名称"}, {"F_FWtype", "类型"},
        {"F_YWguahao", "洗衣挂号"}, {"F_pinPai", "品牌"}, {"F_fujian", "附件"}, {"F_xiaci", "瑕疵"},
        {"F_yanse", "颜色"},        {"F_amount", "数量"}, {"F_price", "单价"},  {"F_rate", "折扣"},
        {"F_totalprice", "金额"},   {"F_memo1", "备注"}};
    const QList<int> widths{40, 60, 70, 45, 60, 50, 60, 60, 45, 40, 60, 40, 65, 90};
    // Only column 0, the tick, stays editable; every other column is made read-only one by one.
    for (int i = 0; i < columns.size(); ++i)
        grid->addColumn(columns[i].first, columns[i].second, widths[i])->setReadOnly(i != 0);
    grid->setCheckField(QStringLiteral("F_IFqz"));
    // The grid as a whole must accept edits, or the tick column could not be toggled either.
    grid->setReadOnly(false);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setFooterRowCount(1);
    // The footer's code cell carries the caption text, while the quantity and amount cells get the
    // other footer type.
    grid->column(QStringLiteral("F_YWcode"))->setFooterType(1);
    grid->column(QStringLiteral("F_YWcode"))->setFooterValue(QStringLiteral("合  计"));
    grid->column(QStringLiteral("F_amount"))->setFooterType(2);
    grid->column(QStringLiteral("F_totalprice"))->setFooterType(2);
}

void ShowOnly(QWidget *box)
{
    if (auto *e = qobject_cast<QLineEdit *>(box))
        e->setReadOnly(true);
    else if (auto *b = qobject_cast<QAbstractSpinBox *>(box))
        b->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
    QPalette p = box->palette();
    p.setColor(QPalette::Base, QColor(0, 255, 255));
    box->setPalette(p);
}

void PlaceLabelled(QGridLayout *grid, const QList<QPair<QString, QWidget *>> &boxes, int perRow)
{
    QWidget *owner = grid->parentWidget();
    // Pair i goes to row i / perRow, its caption to column (i % perRow) * 2 and its box just right
    // of that; with perRow 3 the fifth pair (i 4) lands in row 1, caption column 2, box column 3.
    // perRow must be positive.
    for (int i = 0; i < boxes.size(); ++i) {
        // A null box skips its caption as well, so the slot stays blank while later pairs keep
        // their places.
        if (!boxes[i].second)
            continue;
        grid->addWidget(new QLabel(boxes[i].first, owner), i / perRow, (i % perRow) * 2);
        grid->addWidget(boxes[i].second, i / perRow, (i % perRow) * 2 + 1);
    }
    for (int c = 0; c < perRow; ++c)
        grid->setColumnStretch(c * 2 + 1, 1);
}

void SetTitleFont(QWidget *label, bool red)
{
    QFont f = label->font();
    f.setPointSizeF(f.pointSizeF() * 1.3);
    f.setBold(true);
    label->setFont(f);
    if (red)
        label->setStyleSheet(QStringLiteral("color: #c00000"));
}

QHBoxLayout *TitleRow(QWidget *parent, const QString &title, const QList<QPair<QString, QLabel *>> &values)
{
    auto *heading = new QLabel(title, parent);
    SetTitleFont(heading);
    auto *row = new QHBoxLayout;
    row->addWidget(heading);
    row->addStretch(1);
    for (int i = 0; i < values.size(); ++i) {
        // 24 pixels separate one caption and value pair from the next, with none before the first.
        if (i > 0)
            row->addSpacing(24);
        SetTitleFont(values[i].second, true);
        row->addWidget(new QLabel(values[i].first, parent));
        row->addWidget(values[i].second);
    }
    return row;
}

bool ExplainUnsaved(OrderStore::HandBackOutcome outcome, BoardHost *board, const QString &closedText)
{
    switch (outcome) {
    case OrderStore::HandBackOutcome::Saved:
    // Nothing was refused, so there is nothing to tell and the window stays open.
    case OrderStore::HandBackOutcome::NoTick: return false;
    // A failed save also keeps the window open (false), after the failure text is shown.
    case OrderStore::HandBackOutcome::Failed: ShowMess(SaveFailureText(), MessError); return false;
    case OrderStore::HandBackOutcome::Closed: ShowMess(closedText, MessInfo); break;
    case OrderStore::HandBackOutcome::Cancelled: ShowMess(QStringLiteral("此订单已经撤消！"), MessInfo); break;
    }
    // Only when the order is gone does the board read its lists again before the caller closes the
    // window.
    if (board)
        board->RefreshAfterSave();
    return true;
}

void ShowSavedOpenOrder(BoardHost *board, int orderId)
{
    if (!board)
        return;
    // The board defers the receiving tab's re-read while it is out of sight.
    board->RefreshAfterSave();
    Dataset *orders = board->OpenOrders();
    if (!orders || !orders->active())
        return;
    orders->locate(QStringLiteral("F_ID"), orderId);
}
