#include "EnterMovesFocus.h"
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>
#include <QWidget>

EnterMovesFocus::EnterMovesFocus(QWidget *window) : QObject(window), m_window(window)
{
    // Watch the window and everything created in it later, through the application.
    qApp->installEventFilter(this);
}

bool EnterMovesFocus::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *w = qobject_cast<QWidget *>(watched);
    if (!w || w->window() != m_window)
        return false;
    auto *ke = static_cast<QKeyEvent *>(event);
    if (ke->key() != Qt::Key_Return && ke->key() != Qt::Key_Enter)
        return false;
    if (qobject_cast<QTextEdit *>(w) || qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QTextEdit *>(w->parent()) ||
        qobject_cast<QPlainTextEdit *>(w->parent()))
        return false;
    // A push button, or a small button that Tab reached, is pressed; a check box is only
    // passed by, like any other field.
    if (qobject_cast<QPushButton *>(w) || qobject_cast<QToolButton *>(w)) {
        auto *b = static_cast<QAbstractButton *>(w);
        if (b->isEnabled())
            b->click();
        return true;
    }
    MoveToNextControl(m_window);
    return true;
}

void EnterMovesFocus::MoveToNextControl(QWidget *window)
{
    // Along the window's tab order, as Tab does between controls; sent to the window, so a
    // control that uses Tab inside itself (a date box's parts, a grid's cells) is left at once.
    // Small buttons beside boxes are passed by: Enter goes from box to box.
    const QWidget *start = window->focusWidget();
    for (int guard = 0; guard < 64; ++guard) {
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(window, &tab);
        QWidget *now = window->focusWidget();
        if (!qobject_cast<QToolButton *>(now) || now == start)
            return;
    }
}
