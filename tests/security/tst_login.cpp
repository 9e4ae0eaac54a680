/*
 * Exercises the operator login dialog TfrmOperLogin, both through its static entry points and
 * directly. A FakeHost stands in for the main window, a MessageRecorder collects the message
 * boxes, and ModalScript actions drive the modal dialog that LoginAtStartUp or ChangeOperatorLogin
 * opens. Each test builds a TempDb and seeds OperList rows whose passwords pass through SavePass.
 * It then checks the outcome in four places: the recorded messages, the LogRec rows read by
 * logLines, the global CurOperName and the host's counters. Further tests cover password echo, the
 * frameless window, Enter navigation and names containing quotes.
 */
#include "Clock.h"
#include "IniFile.h"
#include "LoginHost.h"
#include "OperatorStore.h"
#include "PubUnit.h"
#include "SupportLib.h"
#include "TestSupport.h"
#include "uFrmLimitGl.h"
#include "uFrmOperLogin.h"
#include "ufrmModPass.h"
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {
// Records instead of acting: applied counts ApplyPermissions calls, and operatorSeenWhenApplied
// keeps CurOperName as it stood during that call, so a test can tell the operator was set before
// permissions were applied; panel keeps the last ShowOperator text.
struct FakeHost : LoginHost {
    int applied = 0;
    QString operatorSeenWhenApplied;
    QString panel;
    void ApplyPermissions() override
    {
        ++applied;
        operatorSeenWhenApplied = CurOperName;
    }
    void ShowOperator(const QString &text) override { panel = text; }
};

// Types name and each password in turn into the real dialog, pressing "确定" after each.
ModalScript::Action typeIn(const QString &name, const QStringList &passwords)
{
    // A password is typed only while the dialog is still shown, so once a right password or the
    // final wrong one closes it the rest are skipped; the dialog's result becomes the action's
    // result.
    return [=](QDialog *d) {
        auto *dlg = qobject_cast<TfrmOperLogin *>(d);
        Q_ASSERT(dlg);
        dlg->cbbOperName->setEditText(name);
        for (const QString &p : passwords) {
            if (!dlg->isVisible())
                break;
            dlg->edtPassWord->setText(p);
            dlg->btnOK->click();
        }
        return dlg->result();
    };
}

// Flattens LogRec into "name|type" strings in F_ID order so a whole log compares as one list; a
// start-up failure with nobody logged in gives an empty name before the '|'.
QStringList logLines(TempDb &db)
{
    QStringList l;
    const ResultSet rs = db.cnn().select(QStringLiteral("select F_EmpName, F_OperType from LogRec order by F_ID"));
    for (const Row &r : rs.rows)
        l << r[0].toString() + QLatin1Char('|') + r[1].toString();
    return l;
}
} // namespace

class TestLogin : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row gives the mode, the passwords typed in order, how many retry messages must appear,
    // whether the login succeeds, the closing error (empty when none) and the single expected log
    // line.
    void wrongPasswords_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("passwords");
        QTest::addColumn<int>("retryMessages");
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<QString>("finalMessage");
        QTest::addColumn<QString>("logLine");
        const QStringList fourWrong{"a", "b", "c", "d"};
        // Four wrong passwords give three retry messages, then the fourth ends the attempt with an
        // error instead of a fourth retry message.
        QTest::newRow("start-up: 4th wrong ends")
            << int(TfrmOperLogin::StartUp) << fourWrong << 3 << false << "非法操作员!"
            << "|登录失败！";
        // In change mode the failure is logged under the operator already logged in, boss, who
        // stays current.
        QTest::newRow("change: 4th wrong cancels")
            << int(TfrmOperLogin::ChangeOperator) << fourWrong << 3 << false << "更换操作员失败!"
            << "boss|更换操作员失败！";
        QTest::newRow("3 wrong then right") << int(TfrmOperLogin::StartUp) << QStringList{"a", "b", "c", "Pw"} << 3
                                            << true << QString() << "clerk|操作员登录成功！";
        // Passwords compare with letter case: "pw" and "PW" each cost a retry message and "Pw"
        // logs in, so retryMessages is 2.
        QTest::newRow("letter case counts") << int(TfrmOperLogin::StartUp) << QStringList{"pw", "PW", "Pw"} << 2 << true
                                            << QString() << "clerk|操作员登录成功！";
    }
    void wrongPasswords()
    {
        QFETCH(int, mode);
        QFETCH(QStringList, passwords);
        QFETCH(int, retryMessages);
        QFETCH(bool, loggedIn);
        QFETCH(QString, finalMessage);
        QFETCH(QString, logLine);
        TempDb db;
        db.exec(QStringLiteral("insert into OperList(F_Name,F_PassWord,F_Flag) values('clerk','%1',0)")
                    .arg(SavePass("Pw")));
        // Before the start-up login nobody is logged in; a change of operator starts from one.
        CurOperName = mode == TfrmOperLogin::StartUp ? QString() : QStringLiteral("boss");
        MessageRecorder rec;
        ModalScript script;
        script.then(typeIn(QStringLiteral("clerk"), passwords));
        FakeHost host;
        bool ok = false;
        // LoginAtStartUp reports success as a bool and ChangeOperatorLogin as a non-empty string;
        // both reduce to ok.
        if (mode == TfrmOperLogin::StartUp)
            ok = TfrmOperLogin::LoginAtStartUp(&host);
        else
            ok = !TfrmOperLogin::ChangeOperatorLogin(&host).isEmpty();
        QCOMPARE(ok, loggedIn);
        // Retry messages are counted by text, so the total count below shows whether exactly one
        // more message, the closing error, was shown.
        QCOMPARE(rec.texts().count(QStringLiteral("用户名或密码不正确，请重新输入！")), retryMessages);
        if (!finalMessage.isEmpty()) {
            QCOMPARE(rec.messages.last(), qMakePair(finalMessage, int(MessError)));
            QCOMPARE(rec.count(), retryMessages + 1);
        } else {
            QCOMPARE(rec.count(), retryMessages);
        }
        // One log line per attempt, however many wrong passwords came before it.
        QCOMPARE(logLines(db), QStringList{logLine});
        QCOMPARE(host.applied, loggedIn ? 1 : 0);
        // Failure leaves CurOperName as it was: empty at start-up, boss when changing.
        QCOMPARE(CurOperName, loggedIn ? QStringLiteral("clerk") : (mode == TfrmOperLogin::StartUp ? "" : "boss"));
    }

    void refusedBeforePassword_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        // A blank name, a disabled operator with its right password and an unknown name are each
        // refused before any password check; disabled and unknown share one message.
        QTest::newRow("blank name") << "   "
                                    << "请选择用户！";
        QTest::newRow("disabled, right password") << "gone"
                                                  << "此操作员并不存在，请重新选择操作员！";
        QTest::newRow("unknown") << "nobody"
                                 << "此操作员并不存在，请重新选择操作员！";
    }
    void refusedBeforePassword()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        TempDb db;
        db.exec(
            QStringLiteral("insert into OperList(F_Name,F_PassWord,F_Flag) values('gone','%1',1)").arg(SavePass("x")));
        CurOperName.clear();
        MessageRecorder rec;
        // Built and shown directly rather than through LoginAtStartUp, so the test can click it
        // repeatedly and then read WrongCount.
        TfrmOperLogin dlg(TfrmOperLogin::StartUp, nullptr);
        dlg.show();
        dlg.cbbOperName->setEditText(name);
        // Five tries: a refused name never counts as a wrong password.
        for (int i = 0; i < 5; ++i) {
            dlg.edtPassWord->setText(QStringLiteral("x"));
            dlg.btnOK->click();
        }
        // Five identical messages with WrongCount at 0 show a refusal never reaches the counter
        // that ends an attempt at the fourth wrong password.
        QCOMPARE(rec.texts(), QStringList(5, message));
        QCOMPARE(rec.messages.first().second, int(MessInfo));
        QCOMPARE(dlg.WrongCount(), 0);
        QVERIFY(dlg.isVisible());
        QVERIFY(CurOperName.isEmpty());
    }

    void completedLogin()
    {
        TempDb db;
        Clock::setFixed(QDateTime(QDate(2024, 1, 5), QTime(8, 15, 0)));
        CurOperName.clear();
        // The stored last operator is what the dialog preselects, checked as preset below.
        SettingsFile->WriteString(QStringLiteral("config"), QStringLiteral("CurOperName"), QStringLiteral("admin"));
        // A disabled operator with an empty password; the combo still lists it.
        db.exec(QStringLiteral("insert into OperList(F_Name,F_PassWord,F_Flag) values('off','',1)"));
        db.exec(QStringLiteral("update KeyValue set F_Value = '3' where F_ID = 14"));
        MessageRecorder rec;
        ModalScript script;
        QStringList offered;
        QString preset;
        script.then([&](QDialog *d) {
            auto *dlg = qobject_cast<TfrmOperLogin *>(d);
            for (int i = 0; i < dlg->cbbOperName->count(); ++i)
                offered << dlg->cbbOperName->itemText(i);
            preset = dlg->cbbOperName->currentText();
            // The empty password of a new installation.
            dlg->cbbOperName->setEditText(QStringLiteral("  Admin "));
            dlg->btnOK->click();
            return dlg->result();
        });
        FakeHost host;
        QVERIFY(TfrmOperLogin::LoginAtStartUp(&host));
        QCOMPARE(preset, QStringLiteral("admin"));
        QCOMPARE(offered, (QStringList{"admin", "off"})); // disabled operators are offered too
        QCOMPARE(rec.count(), 0);
        QCOMPARE(CurOperName, QStringLiteral("Admin"));
        QCOMPARE(host.operatorSeenWhenApplied, QStringLiteral("Admin"));
        // The status panel shows the name after one leading space.
        QCOMPARE(host.panel, QStringLiteral(" Admin"));
        // The login writes the operator back under Config/CurOperName in config.ini beside the
        // database.
        QCOMPARE(IniFile(db.dir() + "config.ini").ReadString("Config", "CurOperName"), QStringLiteral("Admin"));
        QCOMPARE(AmountFormat, QStringLiteral("￥,0.00#"));
        QCOMPARE(LoginTime, QDateTime(QDate(2024, 1, 5), QTime(8, 15, 0)));
        QCOMPARE(logLines(db), QStringList{"Admin|操作员登录成功！"});
    }

    // Two queued actions cancel the start-up login and then the change of operator; neither
    // applies permissions or writes a log line.
    void cancel()
    {
        TempDb db;
        ModalScript script;
        script.then([](QDialog *d) {
            qobject_cast<TfrmOperLogin *>(d)->btnCancel->click();
            return d->result();
        });
        script.then([](QDialog *d) {
            qobject_cast<TfrmOperLogin *>(d)->btnCancel->click();
            return d->result();
        });
        FakeHost host;
        QVERIFY(!TfrmOperLogin::LoginAtStartUp(&host));
        QCOMPARE(TfrmOperLogin::ChangeOperatorLogin(&host), QString());
        QCOMPARE(CurOperName, QStringLiteral("admin"));
        QCOMPARE(host.applied, 0);
        QVERIFY(logLines(db).isEmpty());
    }

    // Every password box of the login, the operator editor and the password change.
    void passwordsShowStars()
    {
        TempDb db;
        TfrmOperLogin login(TfrmOperLogin::StartUp, nullptr);
        TFrmLimitGl editor(0);
        TfrmModPass change;
        int boxes = 0;
        for (QWidget *w :
             {static_cast<QWidget *>(&login), static_cast<QWidget *>(&editor), static_cast<QWidget *>(&change)}) {
            for (QLineEdit *e : w->findChildren<QLineEdit *>()) {
                if (e->echoMode() != QLineEdit::Password)
                    continue;
                ++boxes;
                // Three characters, one not Latin, must show as exactly three stars while text()
                // keeps the real input.
                e->setText(QStringLiteral("密a1"));
                QCOMPARE(e->displayText(), QStringLiteral("***"));
                QCOMPARE(e->text(), QStringLiteral("密a1"));
            }
        }
        // Six password boxes across the three dialogs; a box taken out of Password mode lowers the
        // count and fails the test.
        QCOMPARE(boxes, 6);
    }

    // No title-bar buttons on any desktop: the dialog has no title bar of the window
    // manager's and shows its caption itself; Alt+F4 does nothing.
    void windowCloseIsSwallowed()
    {
        TempDb db;
        TfrmOperLogin dlg(TfrmOperLogin::StartUp, nullptr);
        dlg.show();
        QVERIFY(dlg.windowFlags().testFlag(Qt::FramelessWindowHint));
        for (Qt::WindowType button : {Qt::WindowCloseButtonHint, Qt::WindowSystemMenuHint, Qt::WindowMinimizeButtonHint,
                                      Qt::WindowMaximizeButtonHint})
            QVERIFY(!dlg.windowFlags().testFlag(button));
        QVERIFY(dlg.lblCaption->isVisible());
        QCOMPARE(dlg.lblCaption->text(), QStringLiteral("登录窗口"));
        QVERIFY(!dlg.close()); // Alt+F4 and the title bar's close
        QVERIFY(dlg.isVisible());
    }

    void enterMovesOn()
    {
        TempDb db;
        MessageRecorder rec;
        TfrmOperLogin dlg(TfrmOperLogin::StartUp, nullptr);
        dlg.show();
        // The window is made active so setFocus and focusWidget behave under the test.
        QApplication::setActiveWindow(&dlg);
        dlg.cbbOperName->setFocus();
        dlg.cbbOperName->setEditText(QStringLiteral("admin"));
        QTest::keyClick(dlg.cbbOperName, Qt::Key_Return);
        // Return in the name box moves on to the password instead of submitting.
        QCOMPARE(QApplication::focusWidget(), dlg.edtPassWord);
        QTest::keyClick(dlg.edtPassWord, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), dlg.btnOK);
        QVERIFY(dlg.isVisible()); // moving on is not logging in
        // Only Return on OK submits; admin with an empty password is accepted without any message.
        QTest::keyClick(dlg.btnOK, Qt::Key_Return);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(rec.count(), 0);
    }

    void quoteInName()
    {
        TempDb db;
        // The apostrophe is doubled in the insert so the stored name is O'Hara.
        db.exec(QStringLiteral("insert into OperList(F_Name,F_PassWord,F_Flag) values('O''Hara','%1',0)")
                    .arg(SavePass("k")));
        MessageRecorder rec;
        QCOMPARE(OperatorStore(db.dm()).CheckLogin(QStringLiteral("O'Hara"), QStringLiteral("k")),
                 OperatorStore::LoginCheck::Ok);
        // A name written to turn a quoted comparison always true is taken as a plain name, matches
        // nobody and raises no message.
        QCOMPARE(OperatorStore(db.dm()).CheckLogin(QStringLiteral("x' or '1'='1"), QString()),
                 OperatorStore::LoginCheck::NoSuchOperator);
        QCOMPARE(rec.count(), 0);
    }
};

QTEST_MAIN(TestLogin)
#include "tst_login.moc"
