/*
 * Drives the password change dialog TfrmModPass for the current operator, clerk, whose stored
 * password is "old". Each data row gives the three typed texts, the one message expected with its
 * kind, the password left in OperList and whether the new-password boxes end up empty. Whatever
 * the outcome, the dialog closes.
 */
#include "PubUnit.h"
#include "SupportLib.h"
#include "TestSupport.h"
#include "ufrmModPass.h"
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

class TestModPass : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void change_data()
    {
        QTest::addColumn<QString>("oldPass");
        QTest::addColumn<QString>("newPass");
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("fieldsCleared");
        QTest::newRow("changed") << "old"
                                 << "new 1"
                                 << "new 1"
                                 << "更改口令成功！" << 0 << "new 1" << false;
        // The confirmation is compared without its surrounding blanks, while the stored password
        // is the new box's text, "n".
        QTest::newRow("blanks around the check") << "old"
                                                 << "n"
                                                 << " n "
                                                 << "更改口令成功！" << 0 << "n" << false;
        // The old password compares with letter case: "Old" is refused and "old" stays stored.
        QTest::newRow("old wrong") << "Old"
                                   << "n"
                                   << "n"
                                   << "旧口令输入错误，不能更改！" << 2 << "old" << false;
        // Only a differing confirmation empties the new and confirmation boxes.
        QTest::newRow("check differs") << "old"
                                       << "n1"
                                       << "n2"
                                       << "新口令错误，不能更改！" << 0 << "old" << true;
    }
    void change()
    {
        QFETCH(QString, oldPass);
        QFETCH(QString, newPass);
        QFETCH(QString, check);
        QFETCH(QString, message);
        QFETCH(int, kind);
        QFETCH(QString, stored);
        QFETCH(bool, fieldsCleared);
        TempDb db;
        db.exec(QStringLiteral("insert into OperList(F_Name,F_PassWord,F_Flag) values('clerk','%1',0)")
                    .arg(SavePass("old")));
        CurOperName = QStringLiteral("clerk");
        MessageRecorder rec;
        TfrmModPass dlg;
        QCOMPARE(dlg.lblOperName->text(), QStringLiteral("当前操作员：clerk "));
        dlg.show();
        dlg.edtOldPass->setText(oldPass);
        dlg.edtNewPass->setText(newPass);
        dlg.edtCheckPass->setText(check);
        dlg.btnOK->click();
        QCOMPARE(rec.messages, (QList<QPair<QString, int>>{{message, kind}}));
        QVERIFY(!dlg.isVisible()); // closes in every case
        // Read back through GetPass so the stored value compares with the plain expected text.
        QCOMPARE(GetPass(db.dm().QueryString("select F_PassWord from OperList where F_Name = 'clerk'")), stored);
        QCOMPARE(dlg.edtNewPass->text().isEmpty() && dlg.edtCheckPass->text().isEmpty(), fieldsCleared);
    }

    // With no OperList row for the current operator, OK shows no message and just closes.
    void unknownOperatorDoesNothing()
    {
        TempDb db;
        CurOperName = QStringLiteral("ghost");
        MessageRecorder rec;
        TfrmModPass dlg;
        dlg.show();
        dlg.btnOK->click();
        QCOMPARE(rec.count(), 0);
        QVERIFY(!dlg.isVisible());
    }
};

QTEST_MAIN(TestModPass)
#include "tst_modpass.moc"
