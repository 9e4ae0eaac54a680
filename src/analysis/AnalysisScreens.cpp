#include "AnalysisScreens.h"
#include "LoginHost.h"
#include "Screens.h"
#include "ufrmEmpJBgl.h"

void RegisterAnalysisScreens()
{
    RegisterScreen(QStringLiteral("109"), [](const ScreenCall &call) {
        // The window carrying the actions follows the operator change of a confirmed handover.
        TfrmEmpJBgl screen(call.parent, dynamic_cast<LoginHost *>(call.parent));
        RunScreen(&screen, call);
    });
}
