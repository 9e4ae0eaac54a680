// corvane-shots DIR: starts the program on a fresh database in its own folder, logs "admin" in
// and saves a picture of the whole screen for every window it can open: the login, each tab of
// the main window and every screen behind its actions, each as it stands on the desktop (run it
// under a window manager, so the title bars are in the pictures).
#include "Application.h"
#include "CatalogueScreens.h"
#include "DBGridEh.h"
#include "DataDm.h"
#include "DateTimePicker.h"
#include "MemberScreens.h"
#include "MessageBox.h"
#include "Modal.h"
#include "Screens.h"
#include "SecurityScreens.h"
#include "StartProgram.h"
#include "uDLGcodeNewXZ.h"
#include "uDLGselectCheckStr.h"
#include "uFrmCodeMan.h"
#include "uFrmOperLogin.h"
#include "ufrmHYcltGL.h"
#include "ufrmHYczEdit.h"
#include "ufrmHYzhekouSet.h"
#include "ufrmMain.h"
#include "ufrmRZlistGL.h"
#include "ufrmYiWuJGedit.h"
#include "ufrmYiWuJGset.h"
#include "ufrmYiWuTZset.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <cstdio>

namespace {
QString g_dir;
int g_count = 0;

void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void shoot(const QString &name)
{
    settle(900);
    const QString file = QStringLiteral("%1/%2-%3.png").arg(g_dir).arg(++g_count, 2, 10, QLatin1Char('0')).arg(name);
    if (!QGuiApplication::primaryScreen()->grabWindow(0).save(file))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
    else
        std::printf("%s\n", qPrintable(file));
}
} // namespace

int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: corvane-shots DIR\n");
        return 2;
    }
    g_dir = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir().mkpath(g_dir);
    InstallMessageBoxSink();
    RegisterCoreScreens();
    RegisterSecurityScreens();
    RegisterCatalogueScreens();
    RegisterMemberScreens();

    // Every modal window is shown as the clerk sees it, pictured and closed. The login lets
    // "admin" in (a typed password shows first); the operator list opens its editor once; the
    // log viewer queries, then opens its print preview and its column chooser once.
    bool editorShown = false, logExtrasShown = false, priceExtrasShown = false, chooserExtrasShown = false,
         featureEditorShown = false, memberExtrasShown = false, pickerShown = false, levelDialogShown = false;
    SetModalHook([&](QDialog *d) {
        d->show();
        d->raise();
        d->activateWindow();
        auto *login = qobject_cast<TfrmOperLogin *>(d);
        if (login)
            login->edtPassWord->setText(QStringLiteral("123456"));
        shoot(d->objectName().isEmpty() ? QString::fromLatin1(d->metaObject()->className()) : d->objectName());
        int result = QDialog::Rejected;
        if (login) {
            login->cbbOperName->setEditText(QStringLiteral("admin"));
            login->edtPassWord->clear();
            login->btnOK->click();
            result = login->result();
        } else if (auto *add = d->findChild<QPushButton *>(QStringLiteral("btnAdd")); add && !editorShown) {
            editorShown = true;
            add->click();
        } else if (auto *tz = qobject_cast<TfrmYiWuTZset *>(d); tz && !featureEditorShown) {
            featureEditorShown = true;
            tz->btnNew[0]->click();
        } else if (auto *codes = qobject_cast<TFrmCodeMan *>(d)) {
            codes->TabSet1->setCurrentIndex(2); // the points rates over their own grid
            shoot(QStringLiteral("FrmCodeMan-points"));
        } else if (auto *prices = qobject_cast<TfrmYiWuJGset *>(d); prices && !priceExtrasShown) {
            // The editor new, then editing the list's row with its explanation shown.
            priceExtrasShown = true;
            prices->sbAdd->click();
            prices->sbEdit->click();
        } else if (auto *editor = qobject_cast<TfrmYiWuJGedit *>(d); editor && editor->Mode() == 2) {
            editor->SpeedButton1->click();
            shoot(QStringLiteral("frmYiWuJGedit-detail"));
        } else if (auto *editor = qobject_cast<TfrmYiWuJGedit *>(d); editor && !chooserExtrasShown) {
            chooserExtrasShown = true;
            editor->sbUnit->click();
        } else if (auto *chooser = qobject_cast<TDLGcodeNewXZ *>(d)) {
            chooser->btnNew->click();
        } else if (auto *list = qobject_cast<TfrmHYcltGL *>(d); list && !memberExtrasShown) {
            // Every member, one disabled in red; then the editor (new and edit), the
            // recharge and the card replacement of the current member.
            memberExtrasShown = true;
            list->dtpFromDate->setChecked(false);
            list->cbFlag->setChecked(true);
            list->QryMain->first();
            shoot(QStringLiteral("frmHYcltGL-all"));
            list->tbNew->click();
            list->tbEdit->click();
            list->Button2->click();
            list->Button3->click();
        } else if (auto *recharge = qobject_cast<TfrmHYczEdit *>(d);
                   recharge && !pickerShown && recharge->sbFind->isVisible()) {
            pickerShown = true;
            recharge->sbFind->click();
        } else if (auto *levels = qobject_cast<TfrmHYzhekouSet *>(d); levels && !levelDialogShown) {
            levelDialogShown = true;
            levels->sbAdd->click();
        } else if (auto *log = qobject_cast<TfrmRZlistGL *>(d); log && !logExtrasShown) {
            logExtrasShown = true;
            log->tbQuery->click();
            shoot(QStringLiteral("frmRZlistGL-queried"));
            log->tbPrint->click();
            log->DBGridEh1->showFieldsAction()->trigger();
        }
        d->hide();
        return result;
    });

    TdmData dm;
    std::unique_ptr<TfrmMain> frm = StartProgram(dm);
    if (!frm)
        return 1;
    for (int i = 0; i < frm->RPClist->count(); ++i) {
        if (!frm->RPClist->isTabVisible(i))
            continue;
        frm->RPClist->setCurrentIndex(i);
        shoot(QStringLiteral("frmMain-") + frm->RPClist->widget(i)->objectName());
    }
    frm->RPClist->setCurrentIndex(0);
    frm->sbBtn1->click(); // the member search panel over the member panel
    shoot(QStringLiteral("frmMain-pCLT"));
    frm->btnCancel->click();
    // A small catalogue to look at.
    dm.ExecStatement(QStringLiteral(
        "insert into t_FWprice(F_type,F_code,F_name,F_unit,F_price,F_rate,F_memo1,F_flag) values"
        "('干洗','000001','西装（两件套）','套',38,1,'',false),('干洗','000002','羊毛大衣','件',45,0.9,'长款另加10元',"
        "false),"
        "('水洗','000003','衬衫','件',12,1,'',false),('皮衣护理','000004','真皮夹克','件',180,0.8,'含上光',false),"
        "('熨烫','000005','连衣裙熨烫','件',15,1,'',true)"));
    dm.ExecStatement(
        QStringLiteral("insert into t_YWcode(F_code,F_name,F_flag) values('001','纽扣',1),('002','腰带',1),"
                       "('003','帽子',1),('004','毛领',1),('005','内胆',1),('001','红色',4),('002','黑色',4)"));
    for (const char *code : {"102", "103", "104", "105", "201", "202", "205"})
    // A few members for the member screens to show.
    dm.ADOcnn.execScript(QStringLiteral(
        "INSERT INTO t_zheKou(F_code,F_name,F_rate,F_begin,F_end) VALUES('0001','银卡',9.5,0,1000),"
        "('0002','金卡',8.8,1000,5000);"
        "INSERT INTO t_client(F_code,F_name,F_type,F_phone,F_CSdate,F_sex,F_beginDate,F_flag,F_HYjibie,F_HYzhekou,"
        "F_HYjifen,F_XFprice,F_XFnum,F_YEprice,F_memo1,F_OperName) VALUES"
        "('HY20261201001','王芳','金卡会员','13900001111','1988-04-02','女','2026-12-01',0,'金卡',8.8,1280,12850.5,"
        "86,1520,'常客，衬衫不上浆','admin'),"
        "('HY20261203001','李强','普通会员','13800002222','1900-08-14','男','2026-12-03',0,'银卡',9.5,310,3120,24,"
        "200,'','admin'),"
        "('HY20261205001','赵敏','VIP会员','13700003333','1990-11-20','女','2026-12-05',1,'金卡',8.8,90,960,8,0,"
        "'已停用','admin');"
        "INSERT INTO t_CZrec(F_code,F_name,F_mainID,F_date,F_SKprice,F_SJprice,F_memo1,F_operName) "
        "SELECT F_code,F_name,F_ID,'2026-12-02 10:15:00',1000,1200,'充一千送二百','admin' FROM t_client "
        "WHERE F_code = 'HY20261201001';"));
    for (const char *code : {"203", "204", "305", "306"})
        if (QAction *a = frm->ActionByCode(QString::fromLatin1(code)); a && a->isVisible())
            a->trigger();
    for (const char *code : {"102", "103", "104", "105"})
        if (QAction *a = frm->ActionByCode(QString::fromLatin1(code)); a && a->isVisible())
            a->trigger();
    frm->actAbout->trigger();
    // Reached from the garment line details, which have no window of their own here yet.
    TDLGselectCheckStr::Choose(QStringLiteral("纽扣，毛领"), 1, QStringLiteral("附件项目列表"), frm.get());
    return 0;
}
