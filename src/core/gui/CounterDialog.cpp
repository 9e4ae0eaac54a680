#include "CounterDialog.h"
#include "EnterMovesFocus.h"
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>

namespace {
// The window sees its keys before its controls do: Esc, the function keys and Ctrl or Alt
// combinations reach it wherever the focus is, also from an open drop-down of one of its
// boxes. A key the window does not take goes on to the control as usual.
class KeyPreview : public QObject {
public:
    explicit KeyPreview(QWidget *window) : QObject(window), m_window(window) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || watched == m_window || !watched->isWidgetType())
            return false;
        auto *ke = static_cast<QKeyEvent *>(event);
        if (!isWindowKey(ke))
            return false;
        QWidget *w = static_cast<QWidget *>(watched);
        QComboBox *dropDownOf = nullptr;
        if (w->window() != m_window) {
            QWidget *owner = w->window()->parentWidget();
            dropDownOf = qobject_cast<QComboBox *>(owner);
            if (!dropDownOf || dropDownOf->window() != m_window)
                return false;
            // Esc closes the drop-down first.
            if (ke->key() == Qt::Key_Escape)
                return false;
        }
        QKeyEvent copy(QEvent::KeyPress, ke->key(), ke->modifiers(), ke->text(), ke->isAutoRepeat(), ke->count());
        QApplication::sendEvent(m_window, &copy);
        if (copy.isAccepted()) {
            if (dropDownOf)
                dropDownOf->hidePopup();
            return true;
        }
        // The window's buttons answer their Alt keys from a drop-down too.
        if (dropDownOf) {
            const QKeySequence pressed(ke->keyCombination());
            for (QAbstractButton *b : m_window->findChildren<QAbstractButton *>()) {
                if (b->shortcut() == pressed && b->isVisible() && b->isEnabled()) {
                    dropDownOf->hidePopup();
                    b->click();
                    return true;
                }
            }
        }
        return false;
    }

private:
    static bool isWindowKey(const QKeyEvent *ke)
    {
        const int key = ke->key();
        if (key == Qt::Key_Escape)
            return ke->modifiers() == Qt::NoModifier;
        if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
            return true;
        if (key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Shift || key == Qt::Key_Meta)
            return false;
        return ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
    }

    QWidget *m_window;
};
} // namespace

TCounterDialog::TCounterDialog(QWidget *parent, Qt::WindowFlags flags) : QDialog(parent, flags)
{
    new EnterMovesFocus(this);
    new KeyPreview(this);
}

void TCounterDialog::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        Guarded([this] { EscapePressed(); });
        return;
    }
    QDialog::keyPressEvent(e);
}
