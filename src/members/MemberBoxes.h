#pragma once
#include <QString>

class QLineEdit;

// The display-only member boxes of the recharge and card dialogs: aqua, no tab stop.
void MakeDisplayBox(QLineEdit *box);
// Money as those boxes show it.
QString MemberMoneyText(double value);
