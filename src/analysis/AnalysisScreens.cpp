#include "AnalysisScreens.h"
#include "LoginHost.h"
#include "Screens.h"
#include "ufrmEmpJBgl.h"
#include "ufrmHYSRawoke.h"
#include "ufrmSRinfoTJ.h"
#include <QPointer>

void RegisterAnalysisScreens()
{
    RegisterScreen(QStringLiteral("109"), [](const ScreenCall &call) {
        // The window carrying the actions follows the operator change of a confirmed handover.
        TfrmEmpJBgl screen(call.parent, dynamic_cast<LoginHost *>(call.parent));
        RunScreen(&screen, call);
    });
    RegisterDialogScreen<TfrmHYSRawoke>(QStringLiteral("304"));
    RegisterDialogScreen<TfrmSRinfoTJ>(QStringLiteral("401"));
    // At start: beside the main window and on top of it, closed at once when nobody is listed.
    RegisterScreen(QStringLiteral("awoke304"), [](const ScreenCall &call) {
        QPointer<TfrmHYSRawoke> w = new TfrmHYSRawoke(call.parent);
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->setWindowFlag(Qt::WindowStaysOnTopHint);
        w->setModal(false);
        w->show();
        if (!w->HasMembers())
            w->close();
    });
}
