#pragma once
#include <QString>
#include <QStringList>

class QWidget;

// Input-method mode of one control. Qt lets the desktop's framework pick the input method,
// so the mode and the chosen name are kept on the control (properties "imeMode" and
// "imeName") together with the input-method attribute and hints.
enum class ImeMode { DontCare = 0, Chinese = 1, Off = 2 };

// Chinese and don't-care keep input methods enabled; Off disables them (codes, numbers).
void SetImeMode(QWidget *w, ImeMode mode);
ImeMode ImeModeOf(const QWidget *w); // DontCare when never set
void SetImeName(QWidget *w, const QString &name);
QString ImeNameOf(const QWidget *w); // empty when none

// Text edits, memos, combo boxes and data grids count; spinners, buttons and boxes do not.
bool IsImeEditControl(const QWidget *w);

// Gives ImeName to every edit-like control of the window that asks for Chinese input while
// ImeName is not blank; every other edit-like control gets don't-care. Depth first through
// the containers; the inner parts of an edit-like control are left alone.
void ApplyImeToControls(QWidget *window);

// Names of the input methods this desktop offers, as far as they can be seen: the
// QT_IM_MODULE, GTK_IM_MODULE and XMODIFIERS settings and the fcitx and ibus programs.
QStringList InstalledImeNames();
