#pragma once
#include "Money.h"
#include <QStringList>
#include <functional>

class QComboBox;
class QLineEdit;
class QTableWidget;

// The display-only member boxes of the recharge and card dialogs: aqua, no tab stop.
void MakeDisplayBox(QLineEdit *box);
// Money as those boxes show it.
QString MemberMoneyText(Money value);

// The side list of member types or levels that the member list and the member picker share,
// with its choice of kind below it.
void SetUpMemberSideList(QTableWidget *list, QComboBox *kind);
// Fills it for a kind (0 types, 1 levels): "全部" first, chosen while runQuery runs, then the
// shop's values.
void FillMemberSideList(QTableWidget *list, int kind, const QStringList &values, const std::function<void()> &runQuery);
