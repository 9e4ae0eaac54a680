#pragma once
#include <QObject>

// Enter moves to the next control, as the counter dialogs expect; on a button it presses
// the button, and memo boxes keep their line breaks.
class EnterMovesFocus : public QObject {
public:
    explicit EnterMovesFocus(QWidget *window);
    // The next control of the window's tab order that is a box or a push button.
    static void MoveToNextControl(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window;
};
