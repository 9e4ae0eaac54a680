#include "CounterDialog.h"
#include "EnterMovesFocus.h"
#include <QKeyEvent>

TCounterDialog::TCounterDialog(QWidget *parent, Qt::WindowFlags flags) : QDialog(parent, flags)
{
    new EnterMovesFocus(this);
}

void TCounterDialog::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        Guarded([this] { EscapePressed(); });
        return;
    }
    QDialog::keyPressEvent(e);
}
