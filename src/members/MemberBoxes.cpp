#include "MemberBoxes.h"
#include "FormatFloat.h"
#include <QLineEdit>

void MakeDisplayBox(QLineEdit *box)
{
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
    QPalette p = box->palette();
    p.setColor(QPalette::Base, QColor(0, 255, 255));
    box->setPalette(p);
}

QString MemberMoneyText(double value) { return FormatFloat(QStringLiteral("￥,0.00######;-￥,0.00######"), value); }
