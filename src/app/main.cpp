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

int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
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
