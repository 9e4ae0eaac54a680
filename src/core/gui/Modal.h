#pragma once
#include <QDialog>
#include <functional>

// Every modal window runs through ExecModal. A test installs a hook that acts on the window
// (fills fields, presses buttons) and returns its result instead of blocking in exec().
using ModalHook = std::function<int(QDialog *dialog)>;
void SetModalHook(ModalHook hook);
ModalHook CurrentModalHook();

// Shows the dialog modally (or hands it to the hook) and returns its result code.
int ExecModal(QDialog *dialog);
