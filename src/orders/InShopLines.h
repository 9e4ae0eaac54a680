#pragma once
#include "OrderStore.h"
#include <QList>
#include <QPair>
#include <QString>

class BoardHost;

class DBGridEh;
class Dataset;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QWidget;

// The grid of an order's lines still in the shop: the first column "选中" ticks a line, the
// others only show it.
void SetUpInShopGrid(DBGridEh *grid, Dataset *lines);

// A box the clerk reads but does not type in: the display colour, skipped by Tab.
void ShowOnly(QWidget *box);

// Caption and box pairs in rows of perRow, the boxes' columns sharing the width; a pair
// without box leaves its place empty.
void PlaceLabelled(QGridLayout *grid, const QList<QPair<QString, QWidget *>> &boxes, int perRow);

// The big title at the head of an order window.
void SetTitleFont(QWidget *label, bool red = false);
// The head row of an order window: its title on the left, then captioned values in red on
// the right, in the order given.
QHBoxLayout *TitleRow(QWidget *parent, const QString &title, const QList<QPair<QString, QLabel *>> &values);

// Tells the clerk why a save wrote nothing (a save without tick says nothing). An order
// closed or cancelled by another counter meanwhile: the board reads its lists again and the
// window is to close (returns true).
bool ExplainUnsaved(OrderStore::HandBackOutcome outcome, BoardHost *board,
                    const QString &closedText = QStringLiteral("此订单已经取走！"));

// After a save that changed only the order and its lines: the board read again, standing on
// the order in the pick-up tab's list (while it is still listed).
void ShowSavedOpenOrder(BoardHost *board, int orderId);
