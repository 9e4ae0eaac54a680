#pragma once
#include <QString>
#include <functional>

class QDialog;
class TfrmMain;

// What a screen of another subsystem gets when the main window opens it.
struct ScreenCall {
    TfrmMain *main = nullptr;
    int placement = -1;   // DispFormPos mode, -1 for none
    QString orderNo;      // receiving: the number drawn for the new order
    QString memberCode;   // receiving: the member shown on the board
};

// Creates the screen, shows it modally and destroys it. The main window writes the log
// line afterwards.
using ScreenOpener = std::function<void(const ScreenCall &call)>;

// Screens of later subsystems register here by key: the three-digit action code ("301"),
// "sylist" for today's intake list, "awoke303" and "awoke304" for the reminders opened at
// start. An action without a registered screen stays disabled.
void RegisterScreen(const QString &key, ScreenOpener opener);
void UnregisterScreen(const QString &key);
ScreenOpener FindScreen(const QString &key);

// Places a dialog as the call asks and runs it modally.
int RunScreen(QDialog *dialog, const ScreenCall &call);
