/*
 * Keeps a process-wide hash from screen keys to opener functions. Registering a key that is
 * already taken replaces its opener, and FindScreen returns an empty function for an unknown key.
 */
#include "Screens.h"
#include "DispFormPos.h"
#include "Modal.h"
#include "ufrmZDYset.h"
#include <QHash>

namespace {
QHash<QString, ScreenOpener> &registry()
{
    static QHash<QString, ScreenOpener> r;
    return r;
}
} // namespace

void RegisterScreen(const QString &key, ScreenOpener opener) { registry().insert(key, std::move(opener)); }
void UnregisterScreen(const QString &key) { registry().remove(key); }
ScreenOpener FindScreen(const QString &key) { return registry().value(key); }

int RunScreen(QDialog *dialog, const ScreenCall &call)
{
    // A negative placement leaves the dialog where Qt puts it.
    if (call.placement >= 0)
        DispFormPos(dialog, call.placement);
    return ExecModal(dialog);
}

void RegisterCoreScreens() { RegisterDialogScreen<TfrmZDYset>(QStringLiteral("104")); }
