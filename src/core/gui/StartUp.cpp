#include "StartUp.h"
#include "DataDm.h"
#include "IniFile.h"
#include "Modal.h"
#include "PubUnit.h"
#include "Schema.h"
#include "SupportLib.h"
#include "ufrmSplash.h"
#include <QFileDialog>
#include <QFileInfo>

bool DataModuleCreate(TdmData *dm)
{
    // A folder picked in this run when config.ini could not keep it.
    QString unsavedFolder;
    bool fileThisRun = false; // the clerk chose the file when the server failed
    for (;;) {
        // A retry starts with a fresh accessor, as the first attempt did.
        delete SettingsFile;
        SettingsFile = new IniFile(AppDir() + QStringLiteral("config.ini"));
        const QString server = fileThisRun ? QString() : TdmData::ConfiguredServer();
        if (!server.isEmpty()) {
            if (frmSplash)
                frmSplash->repaint();
            SplashStatus(QStringLiteral("正在连接数据库服务器 ....."));
            dm->ADOcnn.close();
            QString error;
            if (dm->ConnectTo(server, &error)) {
                SplashStatus(QStringLiteral("连接成功，正在登录 ..."));
                return true;
            }
            dm->IsConnected = false;
            DestroySplash();
            // The reason (refused, unknown database, password), then the file or the server again.
            const int answer = ShowMess(error + QStringLiteral("\n\n是否改用本机的数据库文件？\n（选“否”重新连接服务器）"),
                                        MessQuestion);
            fileThisRun = answer == 1;
            ShowSplash();
            continue;
        }
        const bool named = !unsavedFolder.isEmpty() || !TdmData::ConfiguredFolder().isEmpty();
        const QString folder = unsavedFolder.isEmpty() ? TdmData::DataFolder() : unsavedFolder;
        const QString file = folder + DbFileName;
        // First start: no folder named and no default database yet.
        if (!named && !QFileInfo::exists(file))
            CreateDefaultDatabase(file);

        if (frmSplash)
            frmSplash->repaint();
        SplashStatus(QStringLiteral("正在连接数据库 ....."));
        dm->ADOcnn.close();
        QString error;
        if (dm->ConnectTo(file, &error)) {
            SplashStatus(QStringLiteral("连接成功，正在登录 ..."));
            return true;
        }

        // A missing file needs no message: the clerk is asked straight away where the
        // database lies. A file that is there but unusable says why before asking.
        dm->IsConnected = false;
        DestroySplash();
        if (QFileInfo(file).isFile())
            ShowMess(error, MessError);
        QFileDialog dlg(nullptr, QStringLiteral("连接网络数据库"), AppDir(), QStringLiteral("数据库文件 (*.db)"));
        dlg.setObjectName(QStringLiteral("OpenDialog1"));
        dlg.setFileMode(QFileDialog::ExistingFile);
        dlg.setAcceptMode(QFileDialog::AcceptOpen);
        dlg.setOption(QFileDialog::DontUseNativeDialog, true);
        if (ExecModal(&dlg) != QDialog::Accepted || dlg.selectedFiles().isEmpty())
            return false;
        // Only the folder is kept; the file is always the shop database in it.
        QString picked = QFileInfo(dlg.selectedFiles().first()).absolutePath();
        if (!picked.endsWith(QLatin1Char('/')))
            picked += QLatin1Char('/');
        unsavedFolder.clear();
        if (!SettingsFile->WriteString(QStringLiteral("config"), QStringLiteral("ds"), picked)) {
            // Used for this run; the next start asks again.
            ShowMess(QStringLiteral("无法写入配置文件 ") + SettingsFile->fileName() +
                         QStringLiteral("，所选的数据库位置只用于本次运行！"),
                     MessWarning);
            unsavedFolder = picked;
        }
        ShowSplash();
    }
}
