// The free recharge, the picker, the level screen and the main window's member actions.
#include "Clock.h"
#include "Connection.h"
#include "DBGridEh.h"
#include "DataDm.h"
#include "DateTimePicker.h"
#include "GridOps.h"
#include "MemberFixture.h"
#include "MemberScreens.h"
#include "Screens.h"
#include "SecurityScreens.h"
#include "uDLGclientXZ.h"
#include "ufrmHYcltEdit.h"
#include "ufrmHYcltGL.h"
#include "ufrmHYczEdit.h"
#include "ufrmHYzhekouSet.h"
#include "ufrmMain.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

class TestMemberDialogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Registers the screens once for all tests, so lookups such as FindScreen("306") and the main
    // window's keys can open their dialogs.
    void initTestCase()
    {
        RegisterCoreScreens();
        RegisterSecurityScreens();
        RegisterMemberScreens();
    }
    // Unpins the clock after every test, as in the store tests.
    void cleanup() { Clock::setFixed(QDateTime()); }

    void walkInCannotBeRecharged()
    {
        MemberShop db;
        MessageRecorder rec;
        ModalScript script;
        TfrmHYczEdit r(nullptr, false);
        // ModalScript steps run when a dialog executes modally, in the order queued. This step
        // fills the open recharge dialog and returns its result, so Execute comes back.
        script.then([&](QDialog *d) {
            d->show();
            r.ShowMember("000000");
            r.ceSKprice->setValue(100);
            // Saving for the walk-in member is refused with one message and writes no recharge.
            r.Button1->click();
            return d->result();
        });
        r.Execute();
        QCOMPARE(rec.texts(), QStringList{"散客不能充值！"});
        QCOMPARE(db.dm().ScalarInt("select count(*) from t_CZrec"), 0);
    }

    void freeRechargeNeedsAMember()
    {
        MemberShop db;
        db.member("HY001", "王芳", "2026-12-05");
        MessageRecorder rec;
        ModalScript script;
        script.then([](QDialog *d) {
            auto *r = qobject_cast<TfrmHYczEdit *>(d);
            r->ceSKprice->setValue(100);
            r->Button1->click();
            r->Button2->click();
            return d->result();
        });
        // Screen 306 opens the recharge dialog with no member chosen. Saving shows the message
        // with kind 0 and nothing is credited; Button2 then closes the dialog.
        FindScreen("306")(ScreenCall{});
        QCOMPARE(script.seen, QStringList{"frmHYczEdit"});
        QCOMPARE(rec.messages, (QList<QPair<QString, int>>{{"请先选择会员！", 0}}));
        QCOMPARE(db.dm().ScalarInt("select count(*) from t_CZrec"), 0);
        QCOMPARE(db.dm().QueryFloat("select F_YEprice from t_client where F_code = 'HY001'"), 300.0);
    }

    void failedRechargeKeepsTheDialogOpen()
    {
        MemberShop db;
        db.member("HY001", "王芳", "2026-12-05");
        // Blocking the balance update makes the save fail inside the database.
        db.exec("CREATE TRIGGER no_update BEFORE UPDATE ON t_client BEGIN SELECT RAISE(ABORT, 'locked'); END");
        MessageRecorder rec;
        ModalScript script;
        bool open = false;
        script.then([&](QDialog *d) {
            auto *r = qobject_cast<TfrmHYczEdit *>(d);
            d->show();
            r->ShowMember("HY001");
            r->ceSKprice->setValue(100);
            r->Button1->click();
            // After the failed save the dialog must still be visible with the typed 100, so the
            // user can retry; the message has kind 3.
            open = d->isVisible() && r->ceSKprice->value() == 100;
            return d->result();
        });
        TfrmHYczEdit r(nullptr, false);
        r.Execute();
        QVERIFY(open);
        QCOMPARE(rec.messages, (QList<QPair<QString, int>>{{"保存失败，请检测数据库连接！", 3}}));
        QCOMPARE(db.dm().ScalarInt("select count(*) from t_CZrec"), 0);
    }

    // A number typed over the member shown drops that member's figures; Enter reads the new
    // one, and the recharge goes to the member shown, never to the one read first.
    void numberTypedOverIsReadAgain()
    {
        MemberShop db;
        db.member("HY001", "王芳", "2026-12-05");
        db.member("HY002", "李丽", "2026-12-05");
        MessageRecorder rec;
        ModalScript script;
        QStringList seen;
        TfrmHYczEdit r(nullptr, false);
        script.then([&](QDialog *d) {
            d->show();
            QApplication::setActiveWindow(d);
            r.edtCode->setFocus();
            QTest::keyClicks(r.edtCode, "HY001");
            QTest::keyClick(r.edtCode, Qt::Key_Return);
            seen << r.edtName->text();
            r.edtCode->setFocus();
            r.edtCode->selectAll();
            QTest::keyClicks(r.edtCode, "HY002");
            // Typing over the number clears the shown name and sets the balance to ￥0.00 before
            // Enter reads HY002, so the old member's figures never sit beside the new number.
            seen << r.edtName->text() << r.ceYEprice->text();
            QTest::keyClick(r.edtCode, Qt::Key_Return);
            seen << r.edtName->text();
            r.ceSKprice->setValue(100);
            // Ctrl+S saves from the amount box. HY002 goes from 300 to 400, and the recharge row
            // carries HY002's own F_ID.
            QTest::keyClick(r.ceSKprice, Qt::Key_S, Qt::ControlModifier);
            return d->result();
        });
        r.Execute();
        QCOMPARE(seen, (QStringList{"王芳", "", "￥0.00", "李丽"}));
        QCOMPARE(rec.count(), 0);
        QCOMPARE(db.dm().QueryString("select F_code || '/' || F_mainID from t_CZrec"),
                 "HY002/" + db.dm().QueryString("select F_ID from t_client where F_code = 'HY002'"));
        QCOMPARE(db.dm().QueryFloat("select F_YEprice from t_client where F_code = 'HY001'"), 300.0);
        QCOMPARE(db.dm().QueryFloat("select F_YEprice from t_client where F_code = 'HY002'"), 400.0);
    }

    void freeRechargeByCodeAndPicker()
    {
        MemberShop db;
        db.member("HY001", "王芳", "2026-12-05");
        db.member("HY002", "李丽", "2026-12-05");
        MessageRecorder rec;
        ModalScript script;
        QStringList seen;
        TfrmHYczEdit r(nullptr, false);
        script.then([&](QDialog *d) {
            d->show();
            QApplication::setActiveWindow(d);
            // The title, a visible find button and an editable code box show the free-recharge
            // mode.
            seen << r.windowTitle() << QString::number(r.sbFind->isVisible())
                 << QString::number(r.edtCode->isReadOnly());
            // Enter on a code that is a member's fills the boxes and moves on.
            r.edtCode->setText(" HY002 ");
            r.edtCode->setFocus();
            QTest::keyClick(r.edtCode, Qt::Key_Return);
            seen << r.edtName->text() << r.ceYEprice->text()
                 << (r.dtpDate->isAncestorOf(QApplication::focusWidget()) ? "dtpDate" : "elsewhere");
            // An unknown code opens the picker; its choice is shown.
            r.edtName->clear();
            r.edtCode->setText("nobody");
            r.edtCode->setFocus();
            // An unknown code opens the picker as the second scripted dialog. There the name "王"
            // leaves HY001 current, and its code and name fill the dialog.
            QTest::keyClick(r.edtCode, Qt::Key_Return);
            seen << r.edtCode->text() << r.edtName->text();
            r.ceSKprice->setValue(-20);
            // Saving −20 for HY001 takes its balance from 300 to 280 and accepts the dialog; HY002
            // is untouched.
            QTest::keyClick(r.ceSKprice, Qt::Key_S, Qt::ControlModifier);
            return d->result();
        });
        script.then([](QDialog *d) {
            auto *p = qobject_cast<TDLGclientXZ *>(d);
            p->edtName->setText("王");
            p->BitBtn1->click();
            return d->result();
        });
        r.Execute();
        QCOMPARE(script.seen, (QStringList{"frmHYczEdit", "DLGclientXZ"}));
        QCOMPARE(seen, (QStringList{"会员充值", "1", "0", "李丽", "￥300.00", "dtpDate", "HY001", "王芳"}));
        QCOMPARE(rec.count(), 0);
        QCOMPARE(r.result(), int(QDialog::Accepted));
        QCOMPARE(db.dm().QueryFloat("select F_YEprice from t_client where F_code = 'HY001'"), 280.0);
        QCOMPARE(db.dm().QueryFloat("select F_YEprice from t_client where F_code = 'HY002'"), 300.0);
    }

    void picker()
    {
        MemberShop db;
        db.member("HY001", "王芳", "2026-12-05");
        db.member("HY002", "王丽", "2026-12-05", "F_HYjibie = '银卡'");
        db.member("HY003", "停用者", "2026-12-05", "F_flag = 1");
        MessageRecorder rec;
        ModalScript script;
        QStringList seen;
        // Narrowing on every keystroke; a disabled member even by its full code is not there.
        script.then([&](QDialog *d) {
            auto *p = qobject_cast<TDLGclientXZ *>(d);
            // The unfiltered list shows the walk-in 000000 but not the disabled HY003.
            seen << codes(p->QryClient).join(',');
            p->edtName->setText("王");
            seen << codes(p->QryClient).join(',');
            p->edtName->clear();
            p->edtCode->setText("HY003");
            seen << codes(p->QryClient).join(',');
            // OK on an empty grid returns the preselected HY001, as the Pick call below expects.
            p->BitBtn1->click(); // on an empty grid
            return d->result();
        });
        QCOMPARE(TDLGclientXZ::Pick(nullptr, "HY001"), QStringLiteral("HY001"));
        QCOMPARE(seen, (QStringList{"000000,HY001,HY002", "HY001,HY002", ""}));
        // Cancelled: the preselected code comes back; chosen: the current row's code.
        script.then([](QDialog *d) {
            qobject_cast<TDLGclientXZ *>(d)->BitBtn2->click();
            return d->result();
        });
        // Cancelling returns the preselected code, here empty.
        QCOMPARE(TDLGclientXZ::Pick(nullptr, QString()), QString());
        script.then([&](QDialog *d) {
            auto *p = qobject_cast<TDLGclientXZ *>(d);
            // On opening, the preselected HY001 is the current row.
            seen << p->QryClient->asString("F_code");
            p->cbbListType->setCurrentIndex(1);
            Q_EMIT p->cbbListType->activated(1);
            const QList<QTableWidgetItem *> hit = p->vleList->findItems("银卡", Qt::MatchExactly);
            // Choosing list type 1 and clicking the 银卡 entry narrows the list to HY002, and OK
            // returns it.
            Q_EMIT p->vleList->cellClicked(hit.isEmpty() ? 0 : hit.first()->row(), 1);
            seen << codes(p->QryClient).join(',');
            p->BitBtn1->click();
            return d->result();
        });
        seen.clear();
        const QString chosen = TDLGclientXZ::Pick(nullptr, "HY001");
        QCOMPARE(seen.first(), QStringLiteral("HY001"));
        QCOMPARE(seen.last(), QStringLiteral("HY002"));
        QCOMPARE(chosen, QStringLiteral("HY002"));
        QCOMPARE(rec.count(), 0);
    }

    void newMemberFromThePicker()
    {
        MemberShop db;
        MessageRecorder rec;
        ModalScript script;
        QStringList seen;
        script.then([&](QDialog *d) {
            // Button2 in the picker opens the member editor, the second scripted step, before the
            // code is read.
            qobject_cast<TDLGclientXZ *>(d)->Button2->click();
            auto *p = qobject_cast<TDLGclientXZ *>(d);
            // After the new member is saved, its fresh code HY20261212001 is the picker's current
            // row, and OK returns it.
            seen << p->CurrentCode();
            p->BitBtn1->click();
            return d->result();
        });
        script.then([&](QDialog *d) {
            auto *e = qobject_cast<TfrmHYcltEdit *>(d);
            // Opened from the picker, the editor reports caller kind 1 and hides CheckBox1.
            seen << QString::number(e->CallerKind()) << QString::number(e->CheckBox1->isVisibleTo(e));
            e->edtName->setText("新会员");
            e->Button1->click();
            return d->result();
        });
        QCOMPARE(TDLGclientXZ::Pick(nullptr, QString()), QStringLiteral("HY20261212001"));
        QCOMPARE(seen, (QStringList{"1", "0", "HY20261212001"}));
        QCOMPARE(rec.count(), 0);
    }

    void levelScreen()
    {
        MemberShop db;
        db.exec("insert into t_zheKou(F_code,F_name,F_rate) values('0001','银卡',9)");
        MessageRecorder rec;
        ModalScript script;
        {
            // A saved layout is what the screen opens with.
            TfrmHYzhekouSet f;
            // Hides a column and saves the layout under HYzhekouSET. The screen opened next must
            // come up with that column hidden.
            f.DBGridEh1->column("F_end")->setVisible(false);
            SaveGridLayout(db.dm(), f.DBGridEh1, "HYzhekouSET");
        }
        TfrmHYzhekouSet f;
        f.show();
        QApplication::processEvents();
        QVERIFY(!f.DBGridEh1->column("F_end")->visible());
        // The list holds the no-card level 0000 beside the inserted 0001.
        QCOMPARE(codes(f.QryZheKou), (QStringList{"0000", "0001"}));
        // The no-card level can be neither changed nor deleted.
        f.QryZheKou->first();
        f.sbEdit->click();
        f.sbDel->click();
        QCOMPARE(rec.texts(),
                 (QStringList{"无卡用户等级为系统默认，不能修改！", "无卡用户等级为系统默认，不能删除！"}));
        QVERIFY(script.seen.isEmpty());
        rec.clear();
        // New level: refused while the rate is 0, then saved and current.
        QStringList seen;
        script.then([&](QDialog *d) {
            auto *l = qobject_cast<TDLGaddSet2 *>(d);
            seen << l->windowTitle();
            l->edtCode->setText("0002");
            l->edtName->setText("金卡");
            // The first OK is refused while the rate is 0. With rate 8 and bounds 500 to 100 the
            // second is refused for the interval. Bounds 500 to 1000 then save, and 0002 becomes
            // current.
            l->Button1->click();
            l->rceRate->setValue(8);
            l->rceBegin->setValue(500);
            l->rceEnd->setValue(100);
            l->Button1->click();
            l->rceEnd->setValue(1000);
            l->Button1->click();
            return d->result();
        });
        f.sbAdd->click();
        QCOMPARE(seen, QStringList{"会员等级设置 - 新增"});
        QCOMPARE(rec.texts(), (QStringList{"折扣率不能为0！", "区间下限必须大于区间上限！"}));
        QCOMPARE(f.QryZheKou->asString("F_code"), QStringLiteral("0002"));
        // Editing onto another level's code is refused; its own code is kept.
        rec.clear();
        script.then([&](QDialog *d) {
            auto *l = qobject_cast<TDLGaddSet2 *>(d);
            seen << l->windowTitle() << l->edtName->text();
            l->edtCode->setText("0001");
            // Taking 0001's code is refused as a duplicate and the dialog stays open; going back
            // to 0002 with rate 7.5 saves.
            l->Button1->click();
            l->edtCode->setText("0002");
            l->rceRate->setValue(7.5);
            l->Button1->click();
            return d->result();
        });
        f.sbEdit->click();
        QCOMPARE(seen.mid(1), (QStringList{"会员等级设置 - 修改", "金卡"}));
        QCOMPARE(rec.texts(), QStringList{"等级编号重复，请重新输入！"});
        QCOMPARE(db.dm().QueryFloat("select F_rate from t_zheKou where F_code = '0002'"), 7.5);
        // Deleting asks first.
        rec.clear();
        // Answers the delete confirmation with 1, so 0002 is removed and the list shows only 0000
        // and 0001.
        rec.answer(1);
        f.sbDel->click();
        QCOMPARE(rec.texts(), QStringList{"真的要删除当前会员卡等级 金卡吗？"});
        QCOMPARE(codes(f.QryZheKou), (QStringList{"0000", "0001"}));
    }

    // Another counter changed the level after the screen read it: the dialog says so and
    // keeps what was typed, the delete is refused, and the list shows what is stored now.
    void levelChangedOnAnotherCounter()
    {
        MemberShop db;
        db.exec("insert into t_zheKou(F_code,F_name,F_rate) values('0001','银卡',9)");
        MessageRecorder rec;
        ModalScript script;
        TfrmHYzhekouSet f;
        f.show();
        QApplication::processEvents();
        QVERIFY(f.QryZheKou->locate("F_code", "0001"));
        TdmData counter2;
        QVERIFY(counter2.ConnectTo(db.dbFile()));
        // Another counter changes the rate after the screen read the list, so the screen's row is
        // stale.
        counter2.Exec("update t_zheKou set F_rate = 8.8 where F_code = '0001'");
        QString kept;
        bool accepted = true;
        script.then([&](QDialog *d) {
            auto *l = qobject_cast<TDLGaddSet2 *>(d);
            l->edtName->setText("银卡二");
            l->Button1->click();
            kept = l->edtName->text();
            accepted = d->result() == QDialog::Accepted;
            return d->result();
        });
        f.sbEdit->click();
        // The dialog reports the change with kind 2, is not accepted and keeps the typed name.
        // Nothing is stored, and the list is read again to show rate 8.8.
        QCOMPARE(rec.messages, (QList<QPair<QString, int>>{{ChangedByOtherText, 2}}));
        QVERIFY(!accepted);
        QCOMPARE(kept, QStringLiteral("银卡二"));
        QCOMPARE(db.dm().QueryString("select F_name from t_zheKou where F_code = '0001'"), QStringLiteral("银卡"));
        QCOMPARE(f.QryZheKou->asFloat("F_rate"), 8.8);

        counter2.Exec("delete from t_zheKou where F_code = '0001'");
        rec.clear();
        rec.answer(1);
        f.sbDel->click();
        // After another counter deletes the level, the confirmed delete reports the change, and
        // the list read again keeps only 0000.
        QCOMPARE(rec.texts(), (QStringList{"真的要删除当前会员卡等级 银卡吗？", ChangedByOtherText}));
        QCOMPARE(codes(f.QryZheKou), QStringList{"0000"});
    }

    void mainWindowKeys()
    {
        MemberShop db;
        MessageRecorder rec;
        ModalScript script;
        TfrmMain frm;
        frm.ApplyPermissions();
        frm.show();
        QApplication::processEvents();
        frm.RPClist->setCurrentIndex(0);
        QStringList seen;
        script.then([&](QDialog *d) {
            auto *e = qobject_cast<TfrmHYcltEdit *>(d);
            seen << QString::number(e->CallerKind()) << e->windowTitle()
                 << QString::number(e->CheckBox1->isVisibleTo(e) || e->DBNavigator1->isVisibleTo(e));
            e->edtName->setText("柜台新会员");
            e->Button1->click();
            return d->result();
        });
        // F3 in Edit1 opens the member editor as caller kind 2, titled for a new member, with
        // CheckBox1 and the navigator hidden.
        QTest::keyClick(frm.Edit1, Qt::Key_F3);
        script.then([&](QDialog *d) {
            auto *l = qobject_cast<TfrmHYcltGL *>(d);
            d->show();
            QApplication::processEvents();
            seen << codes(l->QryMain).join(',');
            l->tbExit->click();
            return d->result();
        });
        // F4 opens member management, whose list already holds the member saved through F3, and
        // writes the log entry checked below.
        QTest::keyClick(frm.Edit1, Qt::Key_F4);
        QCOMPARE(script.seen, (QStringList{"frmHYcltEdit", "frmHYcltGL"}));
        QCOMPARE(seen, (QStringList{"2", "洗衣店会员档案 - 新增", "0", "HY20261212001"}));
        QCOMPARE(db.logTexts().last(), QStringLiteral("会员档案管理！"));
        QCOMPARE(rec.count(), 0);
    }
};

QTEST_MAIN(TestMemberDialogs)
#include "tst_memberdialogs.moc"
