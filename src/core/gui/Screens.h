#pragma once
#include <QString>
#include <functional>

class Dataset;
class QDialog;
class QWidget;

// What a screen may ask of the counter board: the member shown, the order acted on and its
// lines, and a refresh after a save. The main window implements it; screens never see the
// main window itself.
class BoardHost {
public:
    virtual ~BoardHost() = default;
    // The member shown on the receiving tab.
    virtual QString MemberCode() const = 0;
    // Lines of the order being received; the receiving window edits them as pending changes.
    virtual Dataset *ReceivingLines() = 0;
    // The member's orders on the receiving tab, where a saved order is shown.
    virtual Dataset *ReceivingOrders() { return nullptr; }
    // The open orders; the current row is the order a pick-up, re-wash, compensation or
    // cancellation works on.
    virtual Dataset *OpenOrders() = 0;
    virtual QString CurrentOrderCode() const = 0;
    // Lines of that order, edited as pending changes by the order windows.
    virtual Dataset *OpenOrderLines() = 0;
    // Reads the board's lists again after a screen saved.
    virtual void RefreshAfterSave() = 0;
};

// What a screen gets when it is opened.
struct ScreenCall {
    QWidget *parent = nullptr;
    BoardHost *board = nullptr; // null where no board is shown (tests, start-up reminders)
    int placement = -1;         // DispFormPos mode, -1 for none
    QString orderNo;            // receiving: the number drawn for the new order
};

// Creates the screen, shows it modally and destroys it. The caller writes the log line.
using ScreenOpener = std::function<void(const ScreenCall &call)>;

// Every screen opens through this registry, by key: the three-digit action code ("301"),
// "sylist" for today's intake list, "awoke303" and "awoke304" for the reminders opened at
// start, "autobak" for the automatic backup started after the login. Each subsystem registers
// its screens in its RegisterXxxScreens(), called from main. An action without a registered
// screen stays disabled.
void RegisterScreen(const QString &key, ScreenOpener opener);
void UnregisterScreen(const QString &key);
ScreenOpener FindScreen(const QString &key);

// Places a dialog as the call asks and runs it modally.
int RunScreen(QDialog *dialog, const ScreenCall &call);

// The usual opener: a dialog class constructed with its parent, placed and run.
template <class Screen> void RegisterDialogScreen(const QString &key)
{
    RegisterScreen(key, [](const ScreenCall &call) {
        Screen screen(call.parent);
        RunScreen(&screen, call);
    });
}

// The screens of the core library (the settings screen, "104").
void RegisterCoreScreens();
