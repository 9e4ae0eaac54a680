#include "DataDm.h"
#include "MessageBox.h"
#include "StartProgram.h"
#include "ufrmMain.h"
#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    InstallMessageBoxSink();
    TdmData dm;
    std::unique_ptr<TfrmMain> frmMain = StartProgram(dm);
    if (!frmMain)
        return 0;
    return app.exec();
}
