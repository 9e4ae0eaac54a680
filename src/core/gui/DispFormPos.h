#pragma once

class QWidget;

// Places a window before it is shown: mode 0 fills the available screen area, mode 1
// centres it on the main window (or the screen when there is none yet).
void DispFormPos(QWidget *window, int mode);
// The window mode 1 centres on.
void SetMainWindowForPlacement(QWidget *mainWindow);
