#include "DataDm.h"
#include "DispFormPos.h"
#include "MessageBox.h"
#include "PubUnit.h"
#include "StartUp.h"
#include "ufrmSplash.h"
#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    InstallMessageBoxSink();

    ShowSplash();
    QApplication::setApplicationDisplayName(AppTitle);

    TdmData dm;
    if (!DataModuleCreate(&dm) || !dm.IsConnected)
        return 0;

    SplashStatus(QStringLiteral("连接成功，正在登录 ....."));
    // Until the main window lands, the start-up ends in a plain window.
    QMainWindow frmMain;
    frmMain.setObjectName(QStringLiteral("frmMain"));
    frmMain.setWindowTitle(ProductTitle + VersionText);
    auto *lbl = new QLabel(QStringLiteral("数据库已连接：") + dm.ADOcnn.path(), &frmMain);
    lbl->setAlignment(Qt::AlignCenter);
    frmMain.setCentralWidget(lbl);
    DispFormPos(&frmMain, 0);
    SetMainWindowForPlacement(&frmMain);
    SplashStatus(QStringLiteral("连接成功，正在登录 ..."));
    SplashStatus(QStringLiteral("连接成功，正在登录 ....."));
    DestroySplash();
    frmMain.show();
    return app.exec();
}
