/*
 * Registers the member screens under their action keys. 203 and 204 are dialog screens registered
 * by type. 305 opens TfrmHYcltEdit with 2, and 306 opens TfrmHYczEdit with false. Either one is
 * placed by DispFormPos only when the call's placement is zero or more.
 */
#include "MemberScreens.h"
#include "DispFormPos.h"
#include "Screens.h"
#include "ufrmHYcltEdit.h"
#include "ufrmHYcltGL.h"
#include "ufrmHYczEdit.h"
#include "ufrmHYzhekouSet.h"

void RegisterMemberScreens()
{
    RegisterDialogScreen<TfrmHYcltGL>(QStringLiteral("203"));
    RegisterDialogScreen<TfrmHYzhekouSet>(QStringLiteral("204"));
    RegisterScreen(QStringLiteral("305"), [](const ScreenCall &call) {
        TfrmHYcltEdit editor(call.parent, 2);
        if (call.placement >= 0)
            DispFormPos(&editor, call.placement);
        editor.Execute(true);
    });
    RegisterScreen(QStringLiteral("306"), [](const ScreenCall &call) {
        TfrmHYczEdit dialog(call.parent, false);
        if (call.placement >= 0)
            DispFormPos(&dialog, call.placement);
        dialog.Execute();
    });
}
