#include "Application.h"
#include "CatalogueScreens.h"
#include "DataDm.h"
#include "MemberScreens.h"
#include "AnalysisScreens.h"
#include "MaintenanceScreens.h"
#include "OrdersScreens.h"
#include "MessageBox.h"
#include "Screens.h"
#include "SecurityScreens.h"
#include "StartProgram.h"
#include "StatisticsScreens.h"
#include "ufrmMain.h"
#include "PubUnit.h"
#include <QDialog>
#include <QTimer>
#include <cstdio>

namespace {
// CORVANE_START_CHECK=1: once the login window shows, say so on standard output with the
// program's folder and cancel the login, which ends the program with 0. Lets a script check,
// without a screen, that an installed copy starts.
class StartCheck : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->objectName() == QLatin1String("frmOperLogin"))
            if (auto *login = qobject_cast<QDialog *>(watched)) {
                std::printf("login window shown, folder %s\n", AppDir().toUtf8().constData());
                std::fflush(stdout);
                QTimer::singleShot(0, login, &QDialog::reject);
            }
        return false;
    }
};
} // namespace

int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    if (qEnvironmentVariableIsSet("CORVANE_START_CHECK"))
        app.installEventFilter(new StartCheck(&app));
    InstallMessageBoxSink();
    RegisterCoreScreens();
    RegisterSecurityScreens();
    RegisterCatalogueScreens();
    RegisterMemberScreens();
    RegisterOrdersScreens();
    RegisterMaintenanceScreens();
    RegisterStatisticsScreens();
    RegisterAnalysisScreens();
    TdmData dm;
    std::unique_ptr<TfrmMain> frmMain = StartProgram(dm);
    if (!frmMain)
        return 0;
    return app.exec();
}
