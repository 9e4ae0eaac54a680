/*
 * Runs the backup and restore screen for the connected database: it keeps the backup folder in
 * SysInfo and the automatic-backup choice through AutoBackup, copies the database into a dated
 * backup file, and restores one after a password. Backup and restore are refused on a server
 * connection. A restore goes through BackupStore::Restore, whose outcome picks the message;
 * afterwards the connection is opened again or the program is ended through EndProgram.
 * CompactDatabaseAction compacts the same database outside the dialog.
 */
#include "uFrmDataBack.h"
#include "AutoBackup.h"
#include "BackupStore.h"
#include "Clock.h"
#include "DataDm.h"
#include "Modal.h"
#include "PubUnit.h"
#include "SqlQuote.h"
#include "SupportLib.h"
#include "WidgetSupport.h"
#include "uDlgSelectPath.h"
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <sqlite3.h>

namespace {
// The only text the restore's password prompt accepts.
const QString RestorePassword = QStringLiteral("582469");

// Shows the wait cursor for its lifetime; leaving the scope, even by an exception, puts the cursor
// back.
struct BusyCursor {
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};
} // namespace

// A function-local static, so a caller may assign another function to the returned reference and
// every later restart uses that one.
std::function<void()> &TFrmDataBack::EndProgram()
{
    static std::function<void()> end = [] { QCoreApplication::exit(0); };
    return end;
}

TFrmDataBack::TFrmDataBack(QWidget *parent) : TCounterDialog(parent)
{
    setObjectName(QStringLiteral("FrmDataBack"));
    setWindowTitle(QStringLiteral("系统备份及恢复"));
    resize(460, 240);

    NAMED(gbBackPath, QStringLiteral("备份路径"), this);
    NAMED(edtBackPath, gbBackPath);
    NAMED(sbBrowse, gbBackPath);
    sbBrowse->setText(QStringLiteral("..."));
    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(edtBackPath, 1);
    pathRow->addWidget(sbBrowse);
    auto *pathLay = new QVBoxLayout(gbBackPath);
    pathLay->addLayout(pathRow);
    auto *note = new QLabel(QStringLiteral("注意：路径指的是数据库所在机器上的目录"), gbBackPath);
    note->setStyleSheet(QStringLiteral("color: #a00000;"));
    pathLay->addWidget(note);

    NAMED(rgAutoBack, QStringLiteral("自动备份"), this);
    auto *autoLay = new QHBoxLayout(rgAutoBack);
    // The order is the choice number: button i is checked for AutoBackup choice i, and autoChoice
    // hands back i, so CurrentChoice must lie in 0..3.
    const char *options[] = {"不备份", "每次系统启动备份", "每周星期一备份", "每月一号备份"};
    for (int i = 0; i < 4; ++i) {
        rbAuto[i] = new QRadioButton(QString::fromUtf8(options[i]), rgAutoBack);
        rbAuto[i]->setObjectName(QStringLiteral("rbAuto%1").arg(i));
        autoLay->addWidget(rbAuto[i]);
    }

    NAMED(btnBackup, QStringLiteral("备份"), this);
    NAMED(btnRestore, QStringLiteral("恢复"), this);
    NAMED(btnOK, QStringLiteral("确定"), this);
    NAMED(btnClose, QStringLiteral("关闭"), this);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {btnBackup, btnRestore}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    for (QPushButton *b : {btnOK, btnClose}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }

    auto *lay = new QVBoxLayout(this);
    lay->addWidget(gbBackPath);
    lay->addWidget(rgAutoBack);
    lay->addStretch();
    lay->addLayout(buttons);

    edtBackPath->setText(dmData->QueryString(QStringLiteral("Select F_BakPath from SysInfo")));
    rbAuto[AutoBackup::CurrentChoice()]->setChecked(true);

    OnClick(sbBrowse, &TFrmDataBack::sbBrowseClick);
    OnClick(btnOK, &TFrmDataBack::btnOKClick);
    OnClick(btnBackup, &TFrmDataBack::btnBackupClick);
    OnClick(btnRestore, &TFrmDataBack::btnRestoreClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

// Falls back to 0 when no button is checked.
int TFrmDataBack::autoChoice() const
{
    for (int i = 0; i < 4; ++i)
        if (rbAuto[i]->isChecked())
            return i;
    return 0;
}

void TFrmDataBack::sbBrowseClick()
{
    const QString current = edtBackPath->text().trimmed();
    // Choose hands back the given text on cancel, so the edit is only touched on a real change.
    const QString chosen = TDlgSelectPath::Choose(current, this);
    if (chosen != current)
        edtBackPath->setText(chosen);
}

void TFrmDataBack::btnOKClick()
{
    const QString path = edtBackPath->text();
    // The folder is not trimmed here, so surrounding blanks are tested, created and stored as
    // typed.
    if (!QFileInfo(path).isDir()) {
        if (ShowMess(QStringLiteral("当前目录") + path + QStringLiteral(" 不存在，是否创建！"), MessQuestion) != 1) {
            edtBackPath->setFocus();
            return;
        }
        // Nothing is saved when the folder can't be made; the choice and path stay as they were.
        if (!BackupStore::CreateFolder(path)) {
            ShowMess(QStringLiteral("目录") + path + QStringLiteral("创建失败,请检测路径是否合法!"), MessError);
            return;
        }
    }
    AutoBackup::SetChoice(autoChoice());
    // QuoteSql makes the text fit inside the quotes; the update has no WHERE, so every row of
    // sysInfo gets the path.
    dmData->ExecStatement(QStringLiteral("update sysInfo set F_bakPath = '") + QuoteSql(path) + QStringLiteral("' "));
    ShowMess(QStringLiteral("当前软件设置更改成功！"), MessInfo);
    accept();
}

void TFrmDataBack::btnBackupClick()
{
    if (dmData->ADOcnn.isServer()) {
        ShowMess(BackupStore::ServerRefused, MessWarning);
        return;
    }
    const QString path = BackupStore::FolderOrDefault(edtBackPath->text());
    if (!QFileInfo(path).isDir()) {
        if (ShowMess(QStringLiteral("当前目录") + path + QStringLiteral(" 不存在，是否创建！"), MessQuestion) != 1) {
            edtBackPath->setFocus();
            return;
        }
        if (!BackupStore::CreateFolder(path)) {
            ShowMess(QStringLiteral("目录") + path + QStringLiteral(" 创建失败,请检测路径是否合法!"), MessError);
            return;
        }
    }
    // The name is built from today's date alone, so a second backup on one day meets the same file
    // and is asked about overwriting.
    const QString target = QDir::toNativeSeparators(QDir(path).filePath(BackupStore::FileName(Clock::today())));
    if (QFileInfo::exists(target) &&
        ShowMess(QStringLiteral("备份文件 \"") + target + QStringLiteral("\" 已经存在，\n真的要复盖当前备份吗？"),
                 MessQuestion) != 1)
        return;
    bool copied = false;
    {
        BusyCursor busy;
        // The copy is taken from the open connection's handle rather than by copying the file.
        copied = BackupStore::CopyDatabase(dmData->ADOcnn.handle(), QDir::fromNativeSeparators(target));
    }
    if (!copied) {
        ShowMess(QStringLiteral("数据备份失败！"), MessError);
        return;
    }
    // Compaction is only offered once the copy has succeeded.
    if (ShowMess(QStringLiteral("是否需要压缩当前数据库！"), MessQuestion) == 1) {
        BusyCursor busy;
        BackupStore::Compact(*dmData); // its result is not reported
    }
    ShowMess(QStringLiteral("数据备份成功！"), MessInfo);
}

void TFrmDataBack::btnRestoreClick()
{
    if (dmData->ADOcnn.isServer()) {
        ShowMess(BackupStore::ServerRefused, MessWarning);
        return;
    }
    QInputDialog ask(this);
    ask.setObjectName(QStringLiteral("InputQuery"));
    ask.setWindowTitle(QStringLiteral("密码提示"));
    ask.setLabelText(QStringLiteral("请输入恢复密码"));
    ask.setTextEchoMode(QLineEdit::Password);
    if (ExecModal(&ask) != QDialog::Accepted)
        return;
    // Any other text, empty included, ends the restore before anything is touched.
    if (ask.textValue() != RestorePassword) {
        ShowMess(QStringLiteral("对不起,恢复密码错误，你没有恢复数据的权限！"), MessError);
        return;
    }
    // The button stays disabled and the title changed while restore runs, and both are set back
    // whatever the outcome.
    btnRestore->setEnabled(false);
    setWindowTitle(QStringLiteral("正在恢复数据...."));
    Guarded([this] { restore(); });
    // However the restore ended, the connection is there again for the screens behind.
    if (!dmData->IsConnected && !dmData->ADOcnn.path().isEmpty())
        dmData->ConnectTo(dmData->ADOcnn.path());
    btnRestore->setEnabled(true);
    setWindowTitle(QStringLiteral("数据备份及恢复"));
}

void TFrmDataBack::restore()
{
    // Opens in the backup folder and offers *.back files first; the Qt dialog rather than the
    // system one is used.
    QFileDialog dlg(this, QString(), BackupStore::FolderOrDefault(edtBackPath->text()),
                    QStringLiteral("备份文件 (*.back);;所有文件 (*)"));
    dlg.setObjectName(QStringLiteral("OpenDialog1"));
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    if (ExecModal(&dlg) != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return;
    const QString chosen = dlg.selectedFiles().constFirst();
    if (ShowMess(QStringLiteral("此操作将使上次备份以来的所有数据丢失，是否继续？"), MessQuestion) != 1)
        return;
    // Kept before Restore runs so the same file can be connected again at the end.
    const QString dbFile = dmData->ADOcnn.path();
    BackupStore::RestoreResult r;
    {
        BusyCursor busy;
        r = BackupStore::Restore(*dmData, chosen);
    }
    // Each outcome but Restored shows its messages and returns with the database left to the outer
    // reconnect.
    switch (r.outcome) {
    case BackupStore::RestoreOutcome::NotOurs:
        ShowMess(QStringLiteral("所选文件不是本系统的备份文件，数据库未作任何改动！\n") + r.error, MessError);
        return;
    case BackupStore::RestoreOutcome::Damaged:
        // The checker's findings are long and technical: they go to the log, the clerk gets one line.
        ShowMess(QStringLiteral("备份文件已损坏，无法恢复！") +
                     (r.logFile.isEmpty() ? QString()
                                          : QStringLiteral("\n详细情况已写入：") + QDir::toNativeSeparators(r.logFile)),
                 MessError);
        return;
    case BackupStore::RestoreOutcome::InUse:
        ShowMess(QStringLiteral("数据库正在被使用！请确定已关闭其它使用该数据库程序！"), MessWarning);
        ShowMess(QStringLiteral("恢复失败！"), MessError);
        return;
    case BackupStore::RestoreOutcome::Failed: ShowMess(QStringLiteral("恢复失败！"), MessError); return;
    case BackupStore::RestoreOutcome::Restored: break;
    }
    if (ShowMess(QStringLiteral("数据恢复成功,重新启动当前程序吗？\n恢复前的数据已另存为：") +
                     QDir::toNativeSeparators(r.kept),
                 MessQuestion) == 1) {
        // The dialog is closed before the program is ended.
        reject();
        EndProgram()();
        return;
    }
    // Declining the restart reconnects to the restored file here; a failed connect is reported and
    // left to the outer reconnect.
    if (!dmData->ConnectTo(dbFile))
        ShowMess(QStringLiteral("恢复失败,数据文件已破坏，请联系技术人员处理..."), MessError);
}

// Refused on a server connection; otherwise compacts the connected database with the wait cursor
// up and reports success or failure.
void CompactDatabaseAction()
{
    if (dmData->ADOcnn.isServer()) {
        ShowMess(BackupStore::ServerRefused, MessWarning);
        return;
    }
    bool ok = false;
    {
        BusyCursor busy;
        ok = BackupStore::Compact(*dmData);
    }
    if (ok)
        ShowMess(QStringLiteral("压缩数据库成功！"), MessInfo);
    else
        ShowMess(QStringLiteral("压缩数据库失败！"), MessError);
}
