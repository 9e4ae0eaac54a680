#pragma once
#include <QString>
#include <Qt>

class QComboBox;
class QWidget;

// Input as a clerk gives it: windows on screen and active, drop-downs opened and their items
// clicked, keys going where the keyboard sends them.

// Shows the window and makes it the active one, so focus and key events behave as on screen.
bool ShowActive(QWidget *window);
// Clicks into the box (which fills its list as on entry), opens its drop-down and clicks the
// item with that text in the drop-down's list. False when the list lacks the text or the
// drop-down stays open.
bool ClickComboItem(QComboBox *combo, const QString &text);
// Enters the box, opens its drop-down with Alt+Down, moves to the item with the arrow keys and
// presses Enter.
bool ChooseComboItemByKeys(QComboBox *combo, const QString &text);
// One key press and release, delivered as the keyboard delivers it: to an open drop-down, else
// to the control that has the focus in the active window.
void PressKey(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Types the text into the focused control.
void TypeText(const QString &text);
// The control that has the focus (a drop-down's list while one is open).
QWidget *Focused();
// Its name, or the name of the named control it is part of (a date box's inner editor).
QString FocusedName();
