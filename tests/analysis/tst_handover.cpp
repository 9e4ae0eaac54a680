// The handover window: running figures, sums that follow the pickers, and the login that
// stores the record.
#include "Clock.h"
#include "DateTimePicker.h"
#include "MoneyBox.h"
#include "PubUnit.h"
#include "TestSupport.h"
#include "uFrmOperLogin.h"
#include "ufrmEmpJBgl.h"
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {
// Fixture: the clock is fixed at 16:00, and there is a clerk whose password is Pw, the last
// handover record, three bills and a recharge.
struct Shop : TempDb {
    Shop()
    {
        Clock::setFixed(QDateTime(QDate(2026, 12, 12), QTime(16, 0, 0)));
        addOperator(QStringLiteral("clerk"), {}, QStringLiteral("Pw"));
        // The morning shift was handed over at 08:00 leaving 200 in the till.
        exec(QStringLiteral("insert into t_JBrec(F_editdate,F_beginDate,F_endDate,F_end,F_beginEmp,F_endEmp) values("
                            "'2026-12-12 08:00:05','2026-12-11 20:00:00','2026-12-12 08:00:00',200,'a','admin')"));
        // XY3 at 07:00 falls before the 08:00 handover, so its 999 never appears in the sums. XY1
        // pays 150.5 in cash and XY2 pays 80 by card.
        exec(QStringLiteral(
            "insert into XYbillM(F_code,F_beginDate,F_XJ,F_K) values('XY1','2026-12-12 09:00:00',150.5,0),"
            "('XY2','2026-12-12 10:00:00',0,80),('XY3','2026-12-12 07:00:00',999,0)"));
        // The recharge at 15:00 counts as cash, so 150.5 + 200 = 350.5.
        exec(QStringLiteral("insert into t_CZrec(F_code,F_date,F_SJprice) values('HY1','2026-12-12 15:00:00',200)"));
    }
};

// Returns a script action that fills in the login dialog and clicks OK. It returns the dialog's
// result, so a wrong password shows up as a rejected login.
ModalScript::Action logIn(const QString &name, const QString &password)
{
    return [=](QDialog *d) {
        auto *dlg = qobject_cast<TfrmOperLogin *>(d);
        dlg->cbbOperName->setEditText(name);
        dlg->edtPassWord->setText(password);
        dlg->btnOK->click();
        return dlg->result();
    };
}
} // namespace

class TestHandover : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void confirmStoresTheChain()
    {
        Shop db;
        MessageRecorder rec;
        TfrmEmpJBgl w;
        // The shift begins at the last record's F_endDate and ends at the fixed now. Its opening
        // money is that record's F_end, 200.
        QCOMPARE(w.BeginMoment(), QDateTime(QDate(2026, 12, 12), QTime(8, 0)));
        QCOMPARE(w.EndMoment(), Clock::now());
        QCOMPARE(w.ceBegin->value(), 200.0);
        QCOMPARE(w.ceXJ->value(), 350.5); // 150.5 cash + the 200 recharge
        QCOMPARE(w.ceK->value(), 80.0);
        // The takings are the opening money plus cash, 200 + 350.5 = 550.5. The 80 paid by card is
        // not in the till, so it is not added.
        QCOMPARE(w.ceYY->value(), 550.5);
        // The operator shown is the last record's F_endEmp.
        QCOMPARE(w.edtOperName->text(), QStringLiteral("admin"));
        w.ceOut->setValue(500);
        // Money left = takings − money out: 550.5 − 500 = 50.5.
        QCOMPARE(w.ceEnd->value(), 50.5);
        QCOMPARE(w.ceEnd->text(), QStringLiteral("￥50.50"));

        // A cancelled login stores nothing and keeps the window open.
        {
            // The inner scope ends this script before the next one is queued, so each click meets
            // only its own action.
            ModalScript script;
            script.then([](QDialog *d) {
                qobject_cast<TfrmOperLogin *>(d)->btnCancel->click();
                return d->result();
            });
            w.btnOK->click();
        }
        QCOMPARE(db.dm().ScalarInt(QStringLiteral("select count(*) from t_JBrec")), 1);
        // A result of 0 means the window was neither accepted nor closed.
        QCOMPARE(w.result(), 0);

        ModalScript script;
        script.then(logIn(QStringLiteral("clerk"), QStringLiteral("Pw")));
        w.btnOK->click();
        QCOMPARE(w.result(), int(QDialog::Accepted));
        // A successful login also makes the clerk the current operator.
        QCOMPARE(CurOperName, QStringLiteral("clerk"));
        // The newest row joins its fields with '|'. The previous record's F_endEmp becomes
        // F_beginEmp, and the login name becomes F_endEmp.
        QCOMPARE(
            db.dm().ScalarText(QStringLiteral("select F_beginDate & '|' & F_endDate & '|' & F_begin & '|' & F_XJ & "
                                              "'|' & F_K & '|' & F_YY & '|' & F_out & '|' & F_end & '|' & "
                                              "F_beginEmp & '|' & F_endEmp from t_JBrec order by F_ID desc")),
            QStringLiteral("2026-12-12 08:00:00|2026-12-12 16:00:00|200.0|350.5|80.0|550.5|500.0|50.5|admin|clerk"));
        QVERIFY(!rec.saw(QStringLiteral("保存失败，请检测数据库连接！")));

        // The next shift starts where this one ended, with 50.5 in the till.
        TfrmEmpJBgl next;
        // A new window picks up the chain: it begins at this shift's end with its 50.5, under the
        // clerk.
        QCOMPARE(next.BeginMoment(), QDateTime(QDate(2026, 12, 12), QTime(16, 0)));
        QCOMPARE(next.ceBegin->value(), 50.5);
        QCOMPARE(next.edtOperName->text(), QStringLiteral("clerk"));
    }

    // A save that fails tells the clerk what failed, and the window stays for another try.
    void failedSaveSaysWhy()
    {
        Shop db;
        // query_only makes SQLite refuse every write, so the insert behind the login fails.
        db.exec(QStringLiteral("PRAGMA query_only = 1"));
        MessageRecorder rec;
        TfrmEmpJBgl w;
        ModalScript script;
        script.then(logIn(QStringLiteral("clerk"), QStringLiteral("Pw")));
        w.btnOK->click();
        // Exactly one message is shown: the read-only reason, with kind 3.
        QCOMPARE(rec.messages, (QList<QPair<QString, int>>{{QStringLiteral("数据库文件为只读，无法保存！"), 3}}));
        QCOMPARE(w.result(), 0);
        QCOMPARE(db.dm().ScalarInt(QStringLiteral("select count(*) from t_JBrec")), 1);
    }

    // Moving the start recomputes the sums, so the stored figures match the stored period.
    void sumsFollowThePickers()
    {
        Shop db;
        TfrmEmpJBgl w;
        // Moving the start to 09:30 drops XY1's 150.5, which leaves the recharge as the only cash:
        // 200 + 200 = 400. The card figure is unchanged, since XY2 is at 10:00.
        w.dtpBeginTime->setDateTime(QDateTime(QDate(2026, 12, 12), QTime(9, 30)));
        QCOMPARE(w.ceXJ->value(), 200.0);
        QCOMPARE(w.ceK->value(), 80.0);
        QCOMPARE(w.ceYY->value(), 400.0);
        // Ending at 14:00 also drops the 15:00 recharge. With no cash and nothing taken out, the
        // till keeps its opening 200.
        w.dtpEndTime->setDateTime(QDateTime(QDate(2026, 12, 12), QTime(14, 0)));
        QCOMPARE(w.ceXJ->value(), 0.0);
        QCOMPARE(w.ceEnd->value(), 200.0);
    }
};

QTEST_MAIN(TestHandover)
#include "tst_handover.moc"
