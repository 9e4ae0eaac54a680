/*
 * Registers each statistics dialog under the menu key it opens from. It also registers a separate
 * "awoke303" entry, which runs the overdue reminder's start-up path instead of opening it as a
 * plain dialog.
 */
#include "StatisticsScreens.h"
#include "Screens.h"
#include "StatLists.h"
#include "ufrmWQYWawoke.h"

void RegisterStatisticsScreens()
{
    // Key 303 opens the reminder as an ordinary dialog. "awoke303" below goes through OpenAtStart
    // instead, which closes the window again when nothing is due.
    RegisterDialogScreen<TfrmWQYWawoke>(QStringLiteral("303"));
    RegisterDialogScreen<TfrmSQYWdetailTJ>(QStringLiteral("402"));
    RegisterDialogScreen<TfrmSQYWtotalTJ>(QStringLiteral("403"));
    RegisterDialogScreen<TfrmHYCZdetailTJ>(QStringLiteral("404"));
    RegisterDialogScreen<TfrmHYXFdetailTJ>(QStringLiteral("405"));
    RegisterDialogScreen<TfrmSPYWdetailTJ>(QStringLiteral("406"));
    RegisterDialogScreen<TfrmCXDDdetailTJ>(QStringLiteral("407"));
    RegisterDialogScreen<TfrmFHCXdetailTJ>(QStringLiteral("408"));
    RegisterDialogScreen<TfrmGQWQdetailTJ>(QStringLiteral("409"));
    RegisterDialogScreen<TfrmDTSQdetailTJ>(QStringLiteral("sylist"));
    RegisterScreen(QStringLiteral("awoke303"), [](const ScreenCall &call) { TfrmWQYWawoke::OpenAtStart(call.parent); });
}
