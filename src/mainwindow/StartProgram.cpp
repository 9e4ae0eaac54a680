/*
 * Brings the program up in order: splash, database connection, main window placed and registered
 * for placement, splash removed, login, an optional "autobak" screen, then showing the window. A
 * failed connection or login returns null, and any main window already made is destroyed with its
 * unique_ptr.
 */
#include "StartProgram.h"
#include "DataDm.h"
#include "DispFormPos.h"
#include "PubUnit.h"
#include "Screens.h"
#include "StartUp.h"
#include "uFrmOperLogin.h"
#include "ufrmMain.h"
#include "ufrmSplash.h"

std::unique_ptr<TfrmMain> StartProgram(TdmData &dm)
{
    ShowSplash();
    if (!DataModuleCreate(&dm) || !dm.IsConnected)
        return nullptr;
    SplashStatus(QStringLiteral("连接成功，正在登录 ....."));

    auto frmMain = std::make_unique<TfrmMain>();
    DispFormPos(frmMain.get(), 0);
    SetMainWindowForPlacement(frmMain.get());
    SplashStatus(QStringLiteral("连接成功，正在登录 ..."));
    SplashStatus(QStringLiteral("连接成功，正在登录 ....."));
    DestroySplash();

    if (!TfrmOperLogin::LoginAtStartUp(frmMain.get()))
        return nullptr;
    // A backup that is due runs in the background; the counter does not wait for it.
    if (ScreenOpener autoBackup = FindScreen(QStringLiteral("autobak"))) {
        ScreenCall call;
        call.parent = frmMain.get();
        autoBackup(call);
    }
    frmMain->show();
    return frmMain;
}
