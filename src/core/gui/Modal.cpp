#include "Modal.h"

namespace {
ModalHook &hookRef()
{
    static ModalHook h;
    return h;
}
} // namespace

void SetModalHook(ModalHook hook) { hookRef() = std::move(hook); }
ModalHook CurrentModalHook() { return hookRef(); }

int ExecModal(QDialog *dialog)
{
    if (!dialog)
        return QDialog::Rejected;
    if (ModalHook h = hookRef()) {
        // The hook sees the window as the user would: shown, placed, with its show handler run.
        dialog->setModal(true);
        dialog->show();
        int r = h(dialog);
        if (dialog->isVisible())
            dialog->hide();
        return r;
    }
    return dialog->exec();
}
