/*
 * Drives Qt widgets for tests the way a person at the mouse and keyboard would. Windows are shown
 * and made active. A combo box's drop-down is opened by showPopup or by Alt+Down, and its item is
 * reached either by a mouse click at the item's visual rectangle or by arrow keys. Key presses go
 * through the window handle of the open popup or active window, so shortcuts and focus handling
 * run as they do on screen. After a drop-down closes, activation is handed back to the owning
 * window, because a closed popup can stay active.
 */
#include "ClerkInput.h"
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QWindow>

bool ShowActive(QWidget *window)
{
    window->show();
    window->raise();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    // Returns false when the window did not become active within QTest's default wait; focus and
    // key delivery depend on it.
    return QTest::qWaitForWindowActive(window);
}

namespace {
int itemRow(QComboBox *combo, const QString &text)
{
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i) == text)
            return i;
    // -1 when no item has exactly that text; with duplicate texts the first row wins.
    return -1;
}

bool popupOpen(QComboBox *combo) { return combo->view()->isVisible(); }

// The window a drop-down belongs to.
QWidget *homeOf(QWidget *w)
{
    QWidget *win = w->window();
    // Climbs out of nested popups: a popup with a parent is replaced by its parent's window until
    // a non-popup or parentless window is reached.
    while (win && (win->windowFlags() & Qt::Popup) == Qt::Popup && win->parentWidget())
        win = win->parentWidget()->window();
    return win;
}

// The offscreen platform leaves a closed drop-down active; a desktop hands the activation
// back to the window the drop-down belongs to.
void giveBackActivation(QWidget *home)
{
    // Acts only when no popup is open and the home window is visible but not active, so an open
    // drop-down keeps its activation.
    if (home && home->isVisible() && !QApplication::activePopupWidget() && QApplication::activeWindow() != home) {
        home->activateWindow();
        QApplication::setActiveWindow(home);
        (void)QTest::qWaitForWindowActive(home);
    }
}
} // namespace

bool ClickComboItem(QComboBox *combo, const QString &text)
{
    // A click into a window makes it active, and gives the box the focus before the press
    // opens the drop-down.
    giveBackActivation(combo->window());
    combo->setFocus(Qt::MouseFocusReason);
    combo->showPopup();
    // qWaitFor polls up to its default timeout; a popup that never shows fails the call before the
    // list is touched.
    if (!QTest::qWaitFor([combo] { return popupOpen(combo); }))
        return false;
    const int row = itemRow(combo, text);
    if (row < 0) {
        combo->hidePopup();
        return false;
    }
    QAbstractItemView *view = combo->view();
    // Built from the combo's model column and the view's root index, so a box that shows a column
    // other than 0 still resolves to the shown cell.
    const QModelIndex index = view->model()->index(row, combo->modelColumn(), view->rootIndex());
    // Scrolling first keeps visualRect inside the viewport; an item below the visible part would
    // otherwise be clicked at a point off screen.
    view->scrollTo(index);
    const QPoint at = view->visualRect(index).center();
    // Moving first lets the view track hover, as a real pointer does.
    QTest::mouseMove(view->viewport(), at);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    const bool closed = QTest::qWaitFor([combo] { return !popupOpen(combo); });
    giveBackActivation(combo->window());
    return closed;
}

bool ChooseComboItemByKeys(QComboBox *combo, const QString &text)
{
    giveBackActivation(combo->window());
    combo->setFocus(Qt::TabFocusReason);
    PressKey(Qt::Key_Down, Qt::AltModifier);
    if (!QTest::qWaitFor([combo] { return popupOpen(combo); }))
        return false;
    const int row = itemRow(combo, text);
    if (row < 0) {
        PressKey(Qt::Key_Escape);
        return false;
    }
    QAbstractItemView *view = combo->view();
    // From current row 2 to row 5 gives three Down presses, and to row 0 two Up presses; with no
    // current row, Home selects the first item and counting starts at 0.
    const int from = view->currentIndex().isValid() ? view->currentIndex().row() : -1;
    if (from < 0)
        PressKey(Qt::Key_Home);
    for (int r = std::max(from, 0); r < row; ++r)
        PressKey(Qt::Key_Down);
    for (int r = from; r > row; --r)
        PressKey(Qt::Key_Up);
    PressKey(Qt::Key_Return);
    return QTest::qWaitFor([combo] { return !popupOpen(combo); });
}

QWidget *Focused()
{
    // While a popup is open the keyboard goes to it, so its focus widget (or the popup itself)
    // counts as focused.
    if (QWidget *popup = QApplication::activePopupWidget())
        return popup->focusWidget() ? popup->focusWidget() : popup;
    return QApplication::focusWidget();
}

QString FocusedName()
{
    QWidget *f = Focused();
    // Walks up to the nearest named ancestor; empty when nothing in the chain has a name.
    while (f && f->objectName().isEmpty() && f->parentWidget())
        f = f->parentWidget();
    return f ? f->objectName() : QString();
}

void PressKey(int key, Qt::KeyboardModifiers modifiers)
{
    // Through the window system, so shortcuts, popups and the focus chain take part.
    QWidget *target = QApplication::activePopupWidget();
    if (!target)
        target = QApplication::activeWindow();
    if (!target)
        target = QApplication::focusWidget();
    if (!target)
        return;
    // Taken before the key, since the key may close the popup that target is.
    QWidget *home = homeOf(target);
    QWindow *window = target->window()->windowHandle();
    if (window)
        QTest::keyClick(window, Qt::Key(key), modifiers);
    else
        QTest::keyClick(target, Qt::Key(key), modifiers);
    giveBackActivation(home);
}

void TypeText(const QString &text)
{
    // Chinese text cannot come as key codes; the focused control receives it as one key event.
    QWidget *w = Focused();
    if (!w)
        return;
    for (const QChar c : text) {
        // Key code 0 with text carries a character that has no key code; each character gets its
        // own press and release, sent straight to the widget.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}
