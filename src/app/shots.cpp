// corvane-shots DIR: starts the program on a fresh database in its own folder, logs "admin" in
// and saves a picture of the whole screen for every window it can open: the login, each tab of
// the main window and every screen behind its actions, each as it stands on the desktop (run it
// under a window manager, so the title bars are in the pictures).
#include "AnalysisScreens.h"
#include "Application.h"
#include "CatalogueScreens.h"
#include "DBGridEh.h"
#include "DataDm.h"
#include "DateTimePicker.h"
#include "MaintenanceScreens.h"
#include "MemberScreens.h"
#include "MessageBox.h"
#include "Modal.h"
#include "OrderBoxes.h"
#include "OrdersScreens.h"
#include "PubUnit.h"
#include "Screens.h"
#include "SecurityScreens.h"
#include "StartProgram.h"
#include "StatLists.h"
#include "StatisticsScreens.h"
#include "SupportLib.h"
#include "uDLGaddYWinfo.h"
#include "uDLGcodeNewXZ.h"
#include "uDLGselectCheckStr.h"
#include "uDLGxysfGL.h"
#include "uDLGyiwuXZ.h"
#include "uFrmCodeMan.h"
#include "uFrmDataBack.h"
#include "uFrmOperLogin.h"
#include "ufrmCXDDbillGL.h"
#include "ufrmEmpJBgl.h"
#include "ufrmExcelImport.h"
#include "ufrmFHCXbillGL.h"
#include "ufrmHYSRawoke.h"
#include "ufrmHYcltGL.h"
#include "ufrmHYczEdit.h"
#include "ufrmHYzhekouSet.h"
#include "ufrmMain.h"
#include "ufrmQYJDbillGL.h"
#include "ufrmRZlistGL.h"
#include "ufrmSQYWbillGL.h"
#include "ufrmSRinfoTJ.h"
#include "ufrmTPYWbillGL.h"
#include "ufrmWQYWawoke.h"
#include "ufrmYiWuJGedit.h"
#include "ufrmYiWuJGset.h"
#include "ufrmYiWuTZset.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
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
    // A message is pictured and answered as Enter answers it, by its default button (the print
    // question after a save shows the receipt).
    const MessageSink boxes = CurrentMessageSink();
    SetMessageSink([boxes](const QString &text, int kind) {
        QTimer::singleShot(0, [] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            shoot(QStringLiteral("ShowMess"));
            QAbstractButton *b = box->defaultButton() ? box->defaultButton() : box->buttons().value(0);
            if (b)
                b->click();
        });
        return boxes(text, kind);
    });
    RegisterCoreScreens();
    RegisterSecurityScreens();
    RegisterCatalogueScreens();
    RegisterMemberScreens();
    RegisterMaintenanceScreens();
    RegisterOrdersScreens();
    RegisterStatisticsScreens();
    RegisterAnalysisScreens();

    // Every modal window is shown as the clerk sees it, pictured and closed. The login lets
    // "admin" in (a typed password shows first); the operator list opens its editor once; the
    // log viewer queries, then opens its print preview and its column chooser once.
    bool editorShown = false, logExtrasShown = false, priceExtrasShown = false, chooserExtrasShown = false,
         featureEditorShown = false, memberExtrasShown = false, pickerShown = false, levelDialogShown = false,
         pathShown = false, linePrintShown = false;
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
        } else if (auto *receive = qobject_cast<TfrmSQYWbillGL *>(d)) {
            // Two garments through the picker and the line dialog, then paid in cash.
            receive->edtKHname->setText(QStringLiteral("张先生"));
            receive->btnAdd->click();
            receive->cbbEmpName->setCurrentText(QStringLiteral("小王"));
            shoot(QStringLiteral("frmSQYWbillGL-lines"));
            receive->Button3->click();
            result = receive->result();
        } else if (auto *pickUp = qobject_cast<TfrmQYJDbillGL *>(d)) {
            // Two garments ticked and their receipt shown; nothing is saved.
            QAbstractItemModel *lines = pickUp->DBGridEh1->model();
            for (int r = 0; r < std::min(2, lines->rowCount()); ++r)
                lines->setData(lines->index(r, 0), int(Qt::Checked), Qt::CheckStateRole);
            shoot(QStringLiteral("frmQYJDbillGL-ticked"));
            pickUp->Button5->click();
        } else if (auto *picker = qobject_cast<TDLGyiwuXZ *>(d)) {
            picker->ChooseCurrent();
            picker->ChooseCurrent();
            shoot(QStringLiteral("DLGyiwuXZ-chosen"));
            picker->BitBtn1->click();
            result = picker->result();
        } else if (auto *details = qobject_cast<TDLGaddYWinfo *>(d)) {
            details->cbbYanse->setCurrentText(QStringLiteral("黑色"));
            details->cbbPinPai->setCurrentText(QStringLiteral("雅戈尔"));
            details->edtFujian->setText(QStringLiteral("纽扣,腰带"));
            details->edtXiaCi->setText(QStringLiteral("袖口磨损"));
            details->rceAmount->setValue(2);
            shoot(QStringLiteral("DLGaddYWinfo-filled"));
            details->Button1->click();
            result = details->result();
        } else if (auto *pay = qobject_cast<TDLGxysfGL *>(d)) {
            pay->ceSKprice->setValue(pay->ceSSprice->value() + 20);
            shoot(QStringLiteral("DLGxysfGL-change"));
            pay->Button1->click();
            result = pay->result();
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
        } else if (auto *list = qobject_cast<TStatScreen *>(d)) {
            // Queried with taken rows shown, a later row current; the cancelled orders (a short
            // list) also print.
            if (list->cbIFqz)
                list->cbIFqz->setChecked(true);
            list->tbQuery->click();
            list->tbNext->click();
            list->tbNext->click();
            shoot(d->objectName() + QStringLiteral("-queried"));
            if (qobject_cast<TfrmCXDDdetailTJ *>(d) && !linePrintShown) {
                linePrintShown = true;
                list->tbPrint->click();
            }
        } else if (auto *awoke = qobject_cast<TfrmWQYWawoke *>(d)) {
            awoke->rbMonth->click();
            shoot(QStringLiteral("frmWQYWawoke-month"));
        } else if (auto *back = qobject_cast<TFrmDataBack *>(d); back && !pathShown) {
            pathShown = true;
            back->sbBrowse->click();
        } else if (auto *chart = qobject_cast<TfrmSRinfoTJ *>(d)) {
            // The year by month as a line, the service types as a pie, then the list.
            chart->dtpfromDate->setDate(QDate(chart->dtptoDate->date().year(), 1, 1));
            chart->ListBox1->setCurrentRow(2);
            chart->rb2->setChecked(true);
            shoot(QStringLiteral("frmSRinfoTJ-line"));
            chart->ListBox1->setCurrentRow(4);
            shoot(QStringLiteral("frmSRinfoTJ-pie"));
            chart->ListBox1->setCurrentRow(1);
            chart->PageControl2->setCurrentWidget(chart->tsList);
            shoot(QStringLiteral("frmSRinfoTJ-list"));
        } else if (auto *birthday = qobject_cast<TfrmHYSRawoke *>(d)) {
            birthday->rseDate2->setValue(31);
            birthday->Refresh();
            birthday->PageControl1->setCurrentWidget(birthday->tsDay);
            shoot(QStringLiteral("frmHYSRawoke-days"));
        } else if (auto *handover = qobject_cast<TfrmEmpJBgl *>(d)) {
            handover->PageControl1->setCurrentWidget(handover->tsHistory);
            shoot(QStringLiteral("frmEmpJBgl-history"));
        } else if (auto *rewash = qobject_cast<TfrmFHCXbillGL *>(d)) {
            // A garment ticked and a reason given; closed without saving.
            rewash->DBGridEh1->gridModel()->setData(rewash->DBGridEh1->gridModel()->index(0, 0), int(Qt::Checked),
                                                    Qt::CheckStateRole);
            rewash->edtMemo3->setText(QStringLiteral("领口仍有污渍"));
            shoot(QStringLiteral("frmFHCXbillGL-ticked"));
        } else if (auto *compensation = qobject_cast<TfrmTPYWbillGL *>(d)) {
            compensation->DBGridEh1->gridModel()->setData(compensation->DBGridEh1->gridModel()->index(0, 0),
                                                          int(Qt::Checked), Qt::CheckStateRole);
            compensation->ceTPprice->setValue(50);
            compensation->cbbTPemp->setCurrentText(QStringLiteral("小王"));
            compensation->Memo1->setPlainText(QStringLiteral("洗后褪色，按价赔付"));
            shoot(QStringLiteral("frmTPYWbillGL-ticked"));
        } else if (auto *cancel = qobject_cast<TfrmCXDDbillGL *>(d)) {
            cancel->memCXmem->setPlainText(QStringLiteral("顾客改日再送"));
            cancel->cbbCXemp->setCurrentText(QStringLiteral("小王"));
            shoot(QStringLiteral("frmCXDDbillGL-filled"));
        } else if (auto *wizard = qobject_cast<TfrmExcelImport *>(d)) {
            // Every page, read from the example workbook beside the program.
            wizard->edtXlsFileName->setText(AppDir() + QStringLiteral("sample.xls"));
            for (const char *page : {"sheet", "mapping", "preview"}) {
                wizard->btnNext->click();
                shoot(QStringLiteral("frmExcelImport-") + QString::fromLatin1(page));
            }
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
    // The demo shop beside the program has the catalogue, members and orders to show.
    for (const char *code :
         {"101", "102", "103", "104", "105", "106", "107", "109", "111", "201", "202", "203", "204", "205",
          "303", "304", "305", "306", "401", "402", "403", "404", "405", "406", "407", "408", "409"})
        if (QAction *a = frm->ActionByCode(QString::fromLatin1(code)); a && a->isVisible())
            a->trigger();
    frm->sbSYlist->click(); // today's intake, from the board
    frm->actAbout->trigger();
    // Receiving garments for the walk-in customer; the board then stands on the new order.
    frm->RPClist->setCurrentIndex(0);
    frm->ShowMember(QStringLiteral("000000"));
    frm->ActionByCode(QStringLiteral("301"))->trigger();
    shoot(QStringLiteral("frmMain-received"));
    // A receipt scanned into the pick-up search: an unpaid order with garments in the shop.
    frm->RPClist->setCurrentWidget(frm->ti302);
    frm->Edit2->setText(dm.ScalarText(QStringLiteral(
        "select top 1 F_code from XYbillM where F_IFqz = false and F_useFlag = false and F_IFzf = '未付款' and "
        "F_code in (select F_code from XYbillD where F_IFqz = false group by F_code having count(*) > 2) "
        "order by F_code desc")));
    Q_EMIT frm->Edit2->returnPressed();
    // Re-wash, compensation and cancellation of that order, from the pick-up tab.
    const QString received = frm->ReceivingOrders()->asString(QStringLiteral("F_code"));
    frm->RPClist->setCurrentWidget(frm->ti302);
    frm->OpenOrders()->locate(QStringLiteral("F_code"), received);
    for (const char *code : {"307", "308", "309"})
        frm->ActionByCode(QString::fromLatin1(code))->trigger();
    // Reached from the garment line details, which have no window of their own here yet.
    TDLGselectCheckStr::Choose(QStringLiteral("纽扣，毛领"), 1, QStringLiteral("附件项目列表"), frm.get());
    return 0;
}
