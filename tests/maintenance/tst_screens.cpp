// The maintenance windows driven offscreen: backup and restore, clearing, shop information,
// the import wizard and the automatic backup at start.
#include "AutoBackup.h"
#include "BackupStore.h"
#include "Clock.h"
#include "Connection.h"
#include "DBGridEh.h"
#include "DLGeditCurList.h"
#include "Dataset.h"
#include "IniFile.h"
#include "MaintenanceScreens.h"
#include "PubUnit.h"
#include "Screens.h"
#include "ShopRows.h"
#include "TestSupport.h"
#include "uFrmDataBack.h"
#include "uFrmDataClear.h"
#include "uFrmUserInfo.h"
#include "ufrmExcelImport.h"
#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>
#include <xlsxwriter.h>

namespace {
// The tests run each screen against a fresh TempDb and watch it through two hooks. MessageRecorder
// collects every message box as its text and kind, and answers the questions in the order set by
// answer(). ModalScript hands each modal dialog, in turn, to the next action queued with then(),
// and counts the dialogs in seen. The link and file openers are swapped for recorders and reset to
// no-ops before a test returns. Clock::setFixed makes the date-stamped backup names predictable.
const QString Books = QStringLiteral(CORVANE_TEST_WORKBOOKS) + QLatin1Char('/');

// Shorthand for a single integer query on the test database, used for row counts.
int count(TempDb &db, const QString &sql) { return db.dm().ScalarInt(sql); }

// Gives an empty array when the file cannot be opened, so a missing file compares as empty
// content.
QByteArray readAll(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The password box answers with the given text (or is cancelled when null).
ModalScript::Action password(const QString &text)
{
    return [text](QDialog *d) {
        auto *ask = qobject_cast<QInputDialog *>(d);
        if (!ask || text.isNull())
            return int(QDialog::Rejected);
        ask->setTextValue(text);
        return int(QDialog::Accepted);
    };
}

// A price list of the given number of items, as a spreadsheet program writes it.
QString writePrices(const QString &file, int items)
{
    // Turns on the writer's constant-memory mode, which needs rows written in increasing order;
    // the loops below keep that order.
    lxw_workbook_options options{LXW_TRUE, nullptr, LXW_FALSE};
    lxw_workbook *wb = workbook_new_opt(file.toUtf8().constData(), &options);
    lxw_worksheet *ws = workbook_add_worksheet(wb, "价格");
    // Seven header cells. The data rows below fill only the first six, so the last column stays
    // empty in every row.
    const char *head[] = {"类型", "编号", "名称", "单位", "单价", "最低折扣", "备注"};
    for (int c = 0; c < 7; ++c)
        worksheet_write_string(ws, 0, lxw_col_t(c), head[c], nullptr);
    // Data starts on row 1 under the header. Codes run from 100001 upward (20000 items end at
    // 120000), so no two rows repeat. Prices cycle through 20..49, for example r = 31 gives 21.
    for (int r = 1; r <= items; ++r) {
        worksheet_write_string(ws, lxw_row_t(r), 0, "干洗", nullptr);
        worksheet_write_string(ws, lxw_row_t(r), 1, QByteArray::number(100000 + r).constData(), nullptr);
        worksheet_write_string(ws, lxw_row_t(r), 2, "西服", nullptr);
        worksheet_write_string(ws, lxw_row_t(r), 3, "件", nullptr);
        worksheet_write_number(ws, lxw_row_t(r), 4, 20 + r % 30, nullptr);
        worksheet_write_number(ws, lxw_row_t(r), 5, 0.8, nullptr);
    }
    workbook_close(wb);
    return file;
}

// Runs an action inside the wizard's next long work, once the progress row shows and the
// condition holds (tested at each repaint of the progress).
class DuringWork : public QObject {
public:
    // The zero-interval timer fires only when the event loop runs, so act can happen during a
    // click only if the wizard's work lets events through. frm is captured by reference, so the
    // object must not outlive the wizard. The tests scope it in braces so it cannot fire in a
    // later step.
    DuringWork(TfrmExcelImport &frm, std::function<bool()> when, std::function<void()> act)
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this, &frm, when, act] {
            if (!frm.busy() || !frm.pbImport->isVisibleTo(&frm) || !when())
                return;
            // The label is read before the timer stops and act runs. act therefore runs at most
            // once, and label() reports the progress text at that moment.
            m_label = frm.lblProgress->text();
            m_timer.stop();
            act();
        });
        m_timer.start();
    }
    QString label() const { return m_label; } // what the progress row said then; empty: never ran

private:
    QTimer m_timer;
    QString m_label;
};

// Mirrors password(): a null name, or a dialog that is not a file dialog, rejects. Otherwise the
// file is selected and the dialog accepted.
ModalScript::Action chooseFile(const QString &file)
{
    return [file](QDialog *d) {
        auto *fd = qobject_cast<QFileDialog *>(d);
        if (!fd || file.isNull())
            return int(QDialog::Rejected);
        fd->selectFile(file);
        return int(QDialog::Accepted);
    };
}
} // namespace

class TestScreens : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before every test slot, so an automatic-backup choice held from an earlier test cannot
    // leak into the next one.
    void init() { AutoBackup::ForgetChoice(); }

    // A missing folder is made after asking; the second backup of the day asks before it
    // replaces the first, and "否" leaves it alone.
    void secondBackupOfTheDayAsks()
    {
        TempDb db;
        // The fixed day is part of the expected file name, dp followed by year, month and day.
        Clock::setFixed(QDateTime(QDate(2026, 12, 12), QTime(9, 0)));
        MessageRecorder rec;
        TFrmDataBack frm;
        const QString folder = db.dir() + "备份";
        frm.edtBackPath->setText(folder);
        rec.answer(1); // create the folder
        rec.answer(2); // no compaction
        frm.btnBackup->click();
        const QString target = folder + "/dp20261212.back";
        QVERIFY(rec.saw("数据备份成功！"));
        QVERIFY(BackupStore::IsOwnDatabase(target));

        // Replaces the real backup with a five-byte marker. An overwrite would change the content
        // that is checked after the refused replace.
        QFile::remove(target);
        QFile marker(target);
        QVERIFY(marker.open(QIODevice::WriteOnly));
        marker.write("first");
        marker.close();
        rec.clear();
        rec.answer(2);
        frm.btnBackup->click();
        // Only the overwrite question appears when it is declined: no compaction question, no
        // success message.
        QCOMPARE(rec.count(), 1);
        QCOMPARE(rec.messages[0].first,
                 "备份文件 \"" + QDir::toNativeSeparators(target) + "\" 已经存在，\n真的要复盖当前备份吗？");
        QCOMPARE(readAll(target), QByteArray("first"));

        rec.clear();
        rec.answer(1); // replace
        rec.answer(1); // and compact
        frm.btnBackup->click();
        QVERIFY(rec.saw("数据备份成功！"));
        QVERIFY(BackupStore::IsOwnDatabase(target));
        QVERIFY(db.dm().IsConnected);
    }

    // windows is how many modal dialogs the script saw. It is 1 when the restore ends at the
    // password box and 2 once the file dialog opens. "582469" is the password that gets past the
    // box, as the rows show.
    void restoreStopsEarly_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("windows");
        QTest::newRow("password box cancelled") << QString() << QString() << QStringList() << 1;
        QTest::newRow("wrong password") << "123456" << QString()
                                        << QStringList{"对不起,恢复密码错误，你没有恢复数据的权限！"} << 1;
        QTest::newRow("file choice cancelled") << "582469" << QString() << QStringList() << 2;
        QTest::newRow("not a backup") << "582469"
                                      << "notes.txt"
                                      << QStringList{"此操作将使上次备份以来的所有数据丢失，是否继续？",
                                                     "所选文件不是本系统的备份文件，数据库未作任何改动！\n"
                                                     "该文件无法作为数据库读取。"}
                                      << 2;
    }
    // Whatever stops the restore, the database, the connection and the button are as before.
    void restoreStopsEarly()
    {
        QFETCH(QString, typed);
        QFETCH(QString, file);
        QFETCH(QStringList, messages);
        QFETCH(int, windows);
        TempDb db;
        // The fixture database already holds one client, so this makes two. That count must stay
        // at 2 whatever stops the restore.
        Fixture::addMember(db, "HY001", "王芳", "139");
        if (!file.isNull()) {
            QFile text(db.dir() + file);
            QVERIFY(text.open(QIODevice::WriteOnly));
            text.write("一个文本文件");
        }
        MessageRecorder rec;
        ModalScript script;
        script.then(password(typed));
        script.then(chooseFile(file.isNull() ? file : db.dir() + file));
        TFrmDataBack frm;
        frm.btnRestore->click();
        QCOMPARE(script.seen.size(), windows);
        // Only the leading messages are compared, as many as the row lists.
        QCOMPARE(rec.texts().mid(0, messages.size()), messages);
        if (!file.isNull())
            QCOMPARE(rec.messages.last().second, int(MessError)); // refused: not this system's
        QVERIFY(db.dm().IsConnected);
        QCOMPARE(count(db, "select count(*) from t_client"), 2);
        QVERIFY(frm.btnRestore->isEnabled());
        // The title changes only once the accepted password has been typed, so every row but the
        // first two expects the second title.
        QCOMPARE(frm.windowTitle(),
                 file.isNull() && typed != "582469" ? QString("系统备份及恢复") : QString("数据备份及恢复"));
    }

    // The chosen backup is the database afterwards; "否" to the restart keeps the program
    // running on the restored file.
    void restoreThroughTheScreen()
    {
        TempDb db;
        const QString backup = db.dir() + "dp20261201.back";
        // The copy is taken before the extra member is added. One client afterwards therefore
        // shows the database really is the backup, not the pre-restore state with two.
        QVERIFY(BackupStore::CopyDatabase(db.cnn().handle(), backup));
        Fixture::addMember(db, "HY001", "王芳", "139");
        MessageRecorder rec;
        rec.answer(1); // continue
        rec.answer(2); // no restart
        ModalScript script;
        script.then(password("582469"));
        script.then(chooseFile(backup));
        TFrmDataBack frm;
        frm.btnRestore->click();
        // RestoreCopies lists the copies of the data made before a restore. Exactly one is
        // expected, and its path must appear in the success message.
        const QStringList kept = BackupStore::RestoreCopies(db.dbFile());
        QCOMPARE(kept.size(), 1);
        QCOMPARE(rec.texts(), QStringList({"此操作将使上次备份以来的所有数据丢失，是否继续？",
                                           "数据恢复成功,重新启动当前程序吗？\n恢复前的数据已另存为：" +
                                               QDir::toNativeSeparators(kept.first())}));
        QVERIFY(db.dm().IsConnected);
        QCOMPARE(count(db, "select count(*) from t_client"), 1);
    }

    // A damaged backup is refused in one short line that names the log of the checker's
    // findings; the database and the connection are as before.
    void damagedBackupRefusedInOneLine()
    {
        TempDb db;
        // Many rows make the file span many 4096-byte blocks, so the damage in the middle lands
        // well away from the start of the file.
        for (int i = 0; i < 3000; ++i)
            db.exec(QString("insert into t_client(F_code,F_name) values('HY%1','会员')").arg(i));
        const QString backup = db.dir() + "dp20261201.back";
        QVERIFY(BackupStore::CopyDatabase(db.cnn().handle(), backup));
        {
            QFile f(backup);
            QVERIFY(f.open(QIODevice::ReadWrite));
            // Lands 8 bytes into the middle 4096-byte block. A 1,000,000-byte file gives
            // 1000000/4096 = 244, /2 = 122, ×4096 = 499712, +8 = 499720. The 300 bytes written
            // there overwrite part of that block.
            QVERIFY(f.seek(f.size() / 4096 / 2 * 4096 + 8));
            f.write(QByteArray(300, 'Z'));
        }
        MessageRecorder rec;
        ModalScript script;
        script.then(password("582469"));
        script.then(chooseFile(backup));
        TFrmDataBack frm;
        frm.btnRestore->click();
        const QString log = BackupStore::RestoreLogFile(db.dbFile());
        QCOMPARE(rec.texts(),
                 QStringList({"此操作将使上次备份以来的所有数据丢失，是否继续？",
                              "备份文件已损坏，无法恢复！\n详细情况已写入：" + QDir::toNativeSeparators(log)}));
        QCOMPARE(rec.messages.last().second, int(MessError));
        QVERIFY(readAll(log).contains("On tree page"));
        QVERIFY(db.dm().IsConnected);
        // 3000 inserted rows plus the fixture's one client, so the refused restore changed
        // nothing.
        QCOMPARE(count(db, "select count(*) from t_client"), 3001);
        QVERIFY(frm.btnRestore->isEnabled());
    }

    // The choice made on the screen is shown again in this run, and after a restart the
    // screen shows the stored choice the start-up acts on. "否" to a missing folder stores
    // nothing.
    void automaticChoiceShownAgain()
    {
        TempDb db;
        MessageRecorder rec;
        {
            TFrmDataBack frm;
            QVERIFY(frm.rbAuto[0]->isChecked());
            // The stored setting equals the index of the checked button, as the later read of 2
            // shows.
            frm.rbAuto[2]->setChecked(true);
            frm.edtBackPath->setText(db.dir() + "none");
            // Declines making the missing folder. The screen must then stay unaccepted and write
            // no ibak setting.
            rec.answer(2);
            frm.btnOK->click();
            QVERIFY(frm.result() != QDialog::Accepted);
            QCOMPARE(SettingsFile->ReadString("config", "ibak"), QString());
            frm.edtBackPath->setText(db.dir());
            frm.btnOK->click();
            QCOMPARE(frm.result(), int(QDialog::Accepted));
            QVERIFY(rec.saw("当前软件设置更改成功！"));
        }
        QCOMPARE(db.dm().ScalarText("select F_BakPath from SysInfo"), db.dir());
        QCOMPARE(SettingsFile->ReadInteger("config", "ibak"), 2);
        TFrmDataBack again;
        QVERIFY(again.rbAuto[2]->isChecked());
        QCOMPARE(again.edtBackPath->text(), db.dir());
        // Drops the choice held in memory, so the next screen has to read it back from the stored
        // setting.
        AutoBackup::ForgetChoice(); // restart
        TFrmDataBack afterRestart;
        QVERIFY(afterRestart.rbAuto[2]->isChecked());
    }

    void compactionAction()
    {
        TempDb db;
        MessageRecorder rec;
        // The screen with key "108" exists only after RegisterMaintenanceScreens. A default
        // ScreenCall is enough to run the compaction.
        QVERIFY(!FindScreen("108"));
        RegisterMaintenanceScreens();
        FindScreen("108")(ScreenCall{});
        QCOMPARE(rec.texts(), QStringList{"压缩数据库成功！"});
        QVERIFY(db.dm().IsConnected);
        // Compaction keeps the fixture's single client row.
        QCOMPARE(count(db, "select count(*) from t_client"), 1);
    }

    void clearScreen()
    {
        TempDb db;
        Fixture::addMember(db, "HY001", "王芳", "139");
        Fixture::addOrder(db, "XY001", "HY001", "o", true, false);
        Fixture::addOrder(db, "XY002", "HY001", "t", true, true);
        db.exec("update XYbillM set F_IFqz = 1 where F_code = 'XY002'");
        MessageRecorder rec;
        TFrmDataClear frm;
        frm.cbClient->setChecked(true);
        // Checking cbClient also checks cbCZrec, and unchecking it clears cbCZrec again.
        QVERIFY(frm.cbCZrec->isChecked());
        frm.cbClient->setChecked(false);
        QVERIFY(!frm.cbCZrec->isChecked());
        frm.btnAll->click();
        frm.btnNone->click();
        for (QCheckBox *b : frm.findChildren<QCheckBox *>())
            QVERIFY(!b->isChecked());
        frm.cbSQbill->setChecked(true);
        // Declining the confirmation must leave both orders in place.
        rec.answer(2);
        frm.btnOK->click();
        QCOMPARE(count(db, "select count(*) from XYbillM"), 2);
        rec.answer(1);
        frm.btnOK->click();
        QCOMPARE(rec.messages.last(), qMakePair(QString("数据清理成功！"), int(MessInfo)));
        // Only the order given the last addOrder flag and F_IFqz = 1 survives the clearing.
        QCOMPARE(db.dm().TextColumn("select F_code from XYbillM"), QStringList{"XY002"});
        QCOMPARE(frm.result(), 0); // the screen stays open
    }

    void shopInformation()
    {
        TempDb db;
        // With SysInfo empty the screen opens with blank fields. The save below then has to create
        // the row rather than update one.
        db.exec("delete from SysInfo");
        QList<QUrl> opened;
        // The hook captures a local list by reference. It is reset to a no-op at the end so it
        // cannot write into that list after the test returns.
        TFrmUserInfo::OpenLink() = [&](const QUrl &u) { opened << u; };
        MessageRecorder rec;
        TFrmUserInfo frm;
        QVERIFY(frm.edtCode->text().isEmpty());
        frm.edtCode->setText(" 洁净洗衣店 ");
        frm.mmoMem->setPlainText("十年老店");
        frm.btnSave->click();
        QCOMPARE(rec.texts(), QStringList{"当前软件设置更改成功！"});
        // The saved name has its surrounding spaces trimmed.
        QCOMPARE(db.dm().ScalarText("select F_Code from SysInfo"), QString("洁净洗衣店"));
        frm.btnClear->click();
        QVERIFY(frm.edtCode->text().isEmpty() && frm.mmoMem->toPlainText().isEmpty());
        // btnModify reloads the fields from the stored row, refilling what btnClear emptied.
        frm.btnModify->click();
        QCOMPARE(frm.edtCode->text(), QString("洁净洗衣店"));

        frm.edtHomePage->setText("www.shop.cn");
        QTest::mouseDClick(frm.edtHomePage, Qt::LeftButton);
        frm.edtEmail->setText("shop@abc.cn");
        QTest::mouseDClick(frm.edtEmail, Qt::LeftButton);
        frm.edtEmail->setText("shop@abc.com");
        QTest::mouseDClick(frm.edtEmail, Qt::LeftButton);
        // The home page gains an http scheme and the mail link a subject query. Only the second
        // email text produced a link; the first double-click opened nothing.
        QCOMPARE(opened, QList<QUrl>({QUrl("http://www.shop.cn"), QUrl("mailto:shop@abc.com?subject")}));
        TFrmUserInfo::OpenLink() = [](const QUrl &) {};
    }

    // Another counter changed the particulars after the screen read them: the save says so
    // and keeps what was typed; read again ("修改"), the screen saves, and saves again.
    void shopInformationChangedOnAnotherCounter()
    {
        TempDb db;
        MessageRecorder rec;
        TFrmUserInfo frm;
        // A second connection to the same database file stands in for another counter. It changes
        // the row after the screen has read it.
        TdmData counter2;
        QVERIFY(counter2.ConnectTo(db.dbFile()));
        counter2.Exec("update SysInfo set F_Phone = '110'");
        frm.edtCode->setText("洁净洗衣店");
        frm.btnSave->click();
        // The save is refused with ChangedByOtherText, and the typed name is neither lost nor
        // written.
        QCOMPARE(rec.messages, (QList<QPair<QString, int>>{{ChangedByOtherText, 2}}));
        QCOMPARE(frm.edtCode->text(), QString("洁净洗衣店"));
        QVERIFY(db.dm().ScalarText("select F_Code from SysInfo") != QString("洁净洗衣店"));
        rec.clear();
        frm.btnModify->click();
        QCOMPARE(frm.edtPhone->text(), QString("110"));
        frm.edtCode->setText("洁净洗衣店");
        frm.btnSave->click();
        // A second save right after a successful one must also go through. The screen's own save
        // therefore must not count as a change by another counter.
        frm.edtManager->setText("王");
        frm.btnSave->click();
        QCOMPARE(rec.texts(), (QStringList{"当前软件设置更改成功！", "当前软件设置更改成功！"}));
        QCOMPARE(db.dm().ScalarText("select F_Code || F_Manager || F_Phone from SysInfo"), QString("洁净洗衣店王110"));
    }

    // Through every step with the price workbook: a cleared mapping, a deleted row and a
    // bulk-edited column; "完成" writes them all.
    void importWizard()
    {
        TempDb db;
        const int before = count(db, "select count(*) from t_FWprice");
        MessageRecorder rec;
        ModalScript script;
        TfrmExcelImport frm("t_FWprice");
        QCOMPARE(frm.step(), 0);
        QVERIFY(!frm.btnPrior->isEnabled());
        frm.edtXlsFileName->setText(db.dir() + "missing.xls");
        frm.btnNext->click();
        QCOMPARE(rec.texts(), QStringList{"请选择要导入的excel源文件！"});
        QCOMPARE(frm.step(), 0);

        frm.edtXlsFileName->setText(Books + "prices.xls");
        frm.btnNext->click();
        QCOMPARE(frm.step(), 1);
        QCOMPARE(frm.cbbSheet->count(), 2);
        // Checks the source grid's model for consistency with QtTest failures while the test goes
        // on using it.
        QAbstractItemModelTester tester(frm.sgSource->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(frm.sgSource->model()->rowCount(), 3);                          // the blank row is left out
        // Grid row 1 is labelled 3: the sheet's blank row is skipped, but the sheet's row numbers
        // are kept.
        QCOMPARE(frm.sgSource->model()->headerData(1, Qt::Vertical).toInt(), 3); // numbered as in the sheet
        QCOMPARE(frm.sgSource->model()->headerData(4, Qt::Horizontal).toString(), QString("单价"));
        frm.btnNext->click();
        QCOMPARE(frm.step(), 2);
        QCOMPARE(frm.sgMapping->rowCount(), 7);
        auto *memo = qobject_cast<QComboBox *>(frm.sgMapping->cellWidget(6, 1));
        QVERIFY(memo);
        // Index 0 of a mapping box leaves that target field unfilled, as the empty memo checked at
        // the end shows.
        memo->setCurrentIndex(0); // "备注" not filled
        frm.btnNext->click();
        QCOMPARE(frm.step(), 3);
        QCOMPARE(frm.btnNext->text(), QString("完成"));
        QCOMPARE(frm.DBGridEh1->visibleTitles().first(), QString("类型"));
        QCOMPARE(frm.QryPreview->recordCount(), 3);
        // The progress row is only visible while long work runs.
        QVERIFY(!frm.pbImport->isVisibleTo(&frm));

        rec.clear();
        frm.actBulkEdit->trigger(); // nothing selected
        QCOMPARE(rec.texts(), QStringList{"请选中要更新的行，前面的固定行显示为箭头，\n表示选中行！"});
        // Deleting the first preview row leaves the two later ones; the deleted row's data must
        // not reach the table.
        frm.DBGridEh1->selectRow(0);
        rec.answer(1);
        frm.actDeleteRows->trigger();
        QCOMPARE(rec.texts().last(), QString("真的要删除当前选中的多行数据吗？"));
        QCOMPARE(frm.QryPreview->recordCount(), 2);

        // The current cell picks the column the bulk edit changes (column 3, the unit). selectAll
        // makes it apply to both remaining rows.
        frm.DBGridEh1->setCurrentIndex(frm.DBGridEh1->model()->index(0, 3));
        frm.DBGridEh1->selectAll();
        script.then([](QDialog *d) {
            // The cast assumes the next modal dialog is the bulk-edit value box.
            static_cast<TDLGeditCurList *>(d)->edtCurValue->setText("套");
            return int(QDialog::Accepted);
        });
        frm.actBulkEdit->trigger();
        frm.btnNext->click();
        QCOMPARE(rec.texts().last(), QString("导入非常成功，请检查资料表核对！"));
        QCOMPARE(frm.result(), int(QDialog::Accepted));
        // Only the two preview rows left after the delete are written.
        QCOMPARE(count(db, "select count(*) from t_FWprice"), before + 2);
        QCOMPARE(count(db, "select count(*) from t_FWprice where F_unit = '套'"), 2);
        QCOMPARE(count(db, "select count(*) from t_FWprice where F_code = '000301' and coalesce(F_memo1, '') = ''"), 1);
        QCOMPARE(db.dm().ScalarFloat("select F_price from t_FWprice where F_code = '000201'"), 1200.5);
    }

    // A cell its column cannot hold stops the wizard on the mapping page, naming row and column:
    // there is no preview to write. Leaving then writes nothing.
    void importBadCellWritesNothing()
    {
        TempDb db;
        const int before = count(db, "select count(*) from t_FWprice");
        MessageRecorder rec;
        {
            TfrmExcelImport frm("t_FWprice");
            frm.edtXlsFileName->setText(Books + "badprice.xls");
            frm.btnNext->click();
            // The third click tries to build the preview. The bad cell stops it, so the wizard
            // stays on the mapping page with the button text unchanged.
            frm.btnNext->click();
            frm.btnNext->click();
            QCOMPARE(rec.texts(), QStringList{"第2行“单价”出错，导入失败！"});
            QCOMPARE(frm.step(), 2);
            QCOMPARE(frm.btnNext->text(), QString("下一步"));
            QCOMPARE(frm.QryPreview->recordCount(), 0);
            frm.btnPrior->click();
            QCOMPARE(frm.step(), 1);
            frm.btnCancel->click();
            QCOMPARE(frm.result(), int(QDialog::Rejected));
        }
        // Counted after the wizard is destroyed, so closing it cannot have written anything
        // either.
        QCOMPARE(count(db, "select count(*) from t_FWprice"), before);
    }

    // A long reading, building or writing shows its progress on the page in view, and
    // "取  消" (or Esc) stops it there: nothing is written and the wizard stays where it was.
    void importStoppedWritesNothing()
    {
        TempDb db;
        const int before = count(db, "select count(*) from t_FWprice");
        // 20000 rows make reading, building and writing long enough for DuringWork to step in
        // mid-way.
        const QString book = writePrices(db.dir() + "prices.xlsx", 20000);
        MessageRecorder rec;
        TfrmExcelImport frm("t_FWprice");
        frm.edtXlsFileName->setText(book);
        {
            DuringWork stop(
                frm, [] { return true; }, [&] { frm.btnCancel->click(); });
            frm.btnNext->click();
            QCOMPARE(stop.label(), QString("正在读取Excel文件..."));
        }
        QCOMPARE(frm.step(), 0);
        QCOMPARE(frm.result(), 0); // still open
        frm.btnNext->click();
        frm.btnNext->click();
        QCOMPARE(frm.step(), 2);
        {
            DuringWork stop(
                frm, [&] { return frm.pgSteps->currentIndex() == 2; }, [&] { frm.btnCancel->click(); });
            frm.btnNext->click();
            QCOMPARE(stop.label(), QString("正在生成预览..."));
        }
        QCOMPARE(frm.step(), 2);
        // A stopped build leaves no preview. The next click builds it again in full.
        QCOMPARE(frm.QryPreview->recordCount(), 0);
        frm.btnNext->click();
        QCOMPARE(frm.step(), 3);
        QCOMPARE(frm.QryPreview->recordCount(), 20000);
        {
            // Well into the writing (the rows are checked first, then written).
            DuringWork stop(
                frm, [&] { return frm.pbImport->value() > 600; }, [&] { QTest::keyClick(&frm, Qt::Key_Escape); });
            frm.btnNext->click();
            QCOMPARE(stop.label(), QString("正在导入数据..."));
        }
        QCOMPARE(count(db, "select count(*) from t_FWprice"), before);
        QCOMPARE(frm.result(), 0);
        QCOMPARE(frm.step(), 3);
        QVERIFY(!frm.pbImport->isVisibleTo(&frm));
        // After the stop the controls are usable again and no message was shown. Clicking again
        // writes all the rows.
        QVERIFY(frm.btnNext->isEnabled() && frm.pgSteps->isEnabled());
        QVERIFY(rec.texts().isEmpty());
        frm.btnNext->click();
        QCOMPARE(rec.texts(), QStringList{"导入非常成功，请检查资料表核对！"});
        QCOMPARE(count(db, "select count(*) from t_FWprice"), before + 20000);
    }

    // A row the editor would refuse stops "完成" with the row named and made current; nothing is
    // written. Put right in the preview, the import goes through.
    void importRefusedRowPutRightInPreview()
    {
        TempDb db;
        QFile csv(db.dir() + "prices.csv");
        QVERIFY(csv.open(QIODevice::WriteOnly));
        // Rows 1 and 2 share the code 000101. Row 1 leaves the minimum-discount cell empty.
        csv.write("类型,编号,名称,单位,单价,最低折扣,备注\n干洗,000101,西服,件,25,,\n干洗,000101,西裤,条,15,0.8,\n"
                  "水洗,000102,衬衫,件,8,0.9,\n");
        csv.close();
        MessageRecorder rec;
        TfrmExcelImport frm("t_FWprice");
        frm.edtXlsFileName->setText(csv.fileName());
        for (int i = 0; i < 3; ++i)
            frm.btnNext->click();
        QCOMPARE(frm.QryPreview->recordCount(), 3);
        // Preview rows are numbered from 1, so grid row 2 is labelled 3.
        QCOMPARE(frm.DBGridEh1->model()->headerData(2, Qt::Vertical).toInt(), 3);
        frm.btnNext->click();
        QCOMPARE(rec.texts(), QStringList{"第2行：编号“000101”与第1行重复，导入失败！"});
        // The second preview row, index 1, the one named in the message, is made current.
        QCOMPARE(frm.QryPreview->recNo(), 1);
        QCOMPARE(count(db, "select count(*) from t_FWprice"), 0);
        frm.DBGridEh1->setCurrentIndex(frm.DBGridEh1->model()->index(1, 1));
        QVERIFY(frm.DBGridEh1->model()->setData(frm.DBGridEh1->currentIndex(), "000103"));
        frm.btnNext->click();
        QCOMPARE(rec.texts().last(), QString("导入非常成功，请检查资料表核对！"));
        QCOMPARE(db.dm().TextColumn("select F_code from t_FWprice order by F_code"),
                 QStringList({"000101", "000102", "000103"}));
        // The empty discount cell is written as 1.0.
        QCOMPARE(db.dm().ScalarFloat("select F_rate from t_FWprice where F_code = '000101'"), 1.0);
    }

    void sampleWorkbook()
    {
        TempDb db;
        QList<QUrl> opened;
        // Same pattern as the link hook: the recorder captures a local and is reset to a no-op
        // before returning.
        TfrmExcelImport::OpenFile() = [&](const QUrl &u) { opened << u; };
        MessageRecorder rec;
        TfrmExcelImport frm("t_Client");
        frm.btnOpenSample->click();
        QCOMPARE(rec.texts(), QStringList{"例子Excel文件不存在，请检查！"});
        // The sample is found only once it sits in the database's folder, so that is where the
        // button looks.
        QFile::copy(QCoreApplication::applicationDirPath() + "/sample.xls", db.dir() + "sample.xls");
        frm.btnOpenSample->click();
        QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(db.dir() + "sample.xls")});
        // The example itself imports.
        frm.edtXlsFileName->setText(db.dir() + "sample.xls");
        frm.btnNext->click();
        QCOMPARE(frm.cbbSheet->currentText(), QString("衣物服务价格"));
        // The first sheet is chosen on opening. Index 1 picks the sheet that fits t_Client.
        frm.cbbSheet->setCurrentIndex(1);
        frm.btnNext->click();
        frm.btnNext->click();
        frm.btnNext->click();
        QCOMPARE(count(db, "select count(*) from t_client where F_CSdate = #1985-03-08#"), 1);
        TfrmExcelImport::OpenFile() = [](const QUrl &) {};
    }

    // At start the due backup runs in the background; a failure is told once it is known.
    void automaticBackupAtStart()
    {
        TempDb db;
        Clock::setFixed(QDateTime(QDate(2026, 12, 7), QTime(8, 0)));
        MessageRecorder rec;
        // The stored choice is due on the fixed day, as the Taken result shows. The backup name is
        // built from the fixed date and time.
        SettingsFile->WriteInteger("config", "ibak", AutoBackup::EveryMonday);
        db.exec(QString("update SysInfo set F_BakPath = '%1bak'").arg(db.dir()));
        auto f = StartAutoBackup(db.dm());
        f.waitForFinished();
        QCOMPARE(f.result().kind, AutoBackup::Result::Taken);
        QVERIFY(BackupStore::IsOwnDatabase(db.dir() + "bak/auto-20261207-080000.back"));
        // A second start on the same day finds the backup already taken.
        QCOMPARE(StartAutoBackup(db.dm()).result().kind, AutoBackup::Result::NotDue);
        // Lets any queued message arrive. None may appear after a successful backup.
        QCoreApplication::processEvents();
        QCOMPARE(rec.count(), 0);

        // An ordinary file used as a parent folder, so the backup folder under it cannot be made.
        QFile file(db.dir() + "afile");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        db.exec(QString("update SysInfo set F_BakPath = '%1afile/bak'").arg(db.dir()));
        SettingsFile->WriteInteger("config", "ibak", AutoBackup::EveryStart);
        // Drops the held choice so the new EveryStart setting is read.
        AutoBackup::ForgetChoice();
        StartAutoBackup(db.dm()).waitForFinished();
        // The failure message comes later through the event loop, so the count is polled until it
        // arrives.
        QTRY_COMPARE(rec.count(), 1);
        QVERIFY(rec.texts().first().startsWith(AutoBackup::FailedText));
        QCOMPARE(rec.messages.first().second, int(MessInfo));
    }
};

// Creates the application and runs every private slot as a test, with init before each one.
QTEST_MAIN(TestScreens)
#include "tst_screens.moc"
