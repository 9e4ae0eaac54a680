#include "DataDm.h"
#include "IniFile.h"
#include "PubUnit.h"
#include "Screens.h"
#include "SecurityScreens.h"
#include "StartProgram.h"
#include "TestSupport.h"
#include "uFrmOperLogin.h"
#include "ufrmMain.h"
#include "ufrmSplash.h"
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWindow>
#include <QtTest>

// The program's start on a machine without a database: the first start creates it, the
// login admits "admin" with the empty password and the main window shows the walk-in member.
// With CORVANE_SCREENSHOT set, the shown window is saved there as a picture.
class TestStartUp : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        RegisterCoreScreens();
        RegisterSecurityScreens();
    }
    void init()
    {
        QVERIFY(m_tmp.isValid());
        SetAppDir(m_tmp.path() + QLatin1Char('/'));
        delete SettingsFile;
        SettingsFile = nullptr;
        CurOperName.clear();
    }
    void cleanup()
    {
        delete SettingsFile;
        SettingsFile = nullptr;
        SetAppDir(QString());
    }

    void freshStart()
    {
        MessageRecorder rec;
        ModalScript script;
        script.then([](QDialog *d) {
            auto *dlg = qobject_cast<TfrmOperLogin *>(d);
            // No operator was remembered yet; the password stays empty.
            if (!dlg->cbbOperName->currentText().isEmpty())
                return int(QDialog::Rejected);
            dlg->cbbOperName->setEditText(QStringLiteral("admin"));
            dlg->btnOK->click();
            return dlg->result();
        });
        TdmData dm;
        std::unique_ptr<TfrmMain> frm = StartProgram(dm);
        QVERIFY(frm);
        QCOMPARE(script.seen, QStringList{"frmOperLogin"});
        QVERIFY(!frmSplash);
        QVERIFY(frm->isVisible());
        QVERIFY(QFile::exists(m_tmp.filePath("data/Tolmira.db")));
        // The title bar shows the window's own caption: the platform appends a display name
        // to every title when one is set, so none may be.
        QCOMPARE(frm->windowHandle()->title(), QStringLiteral("Corvane洗衣店管理软件 v1.80(企业版) "));
        QCOMPARE(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
        QCOMPARE(frm->lblHYcode->text(), QStringLiteral("000000"));
        QCOMPARE(frm->lblHYname->text(), QStringLiteral("散客"));
        QCOMPARE(frm->StatusPanel(1)->text(), QStringLiteral(" admin"));
        QCOMPARE(IniFile(m_tmp.filePath("config.ini")).ReadString("Config", "CurOperName"), QStringLiteral("admin"));
        QCOMPARE(rec.count(), 0);

        const QString shot = qEnvironmentVariable("CORVANE_SCREENSHOT");
        if (!shot.isEmpty()) {
            QTest::qWait(300);
            QVERIFY(frm->grab().save(shot));
        }
    }

    void cancelledLoginEndsStart()
    {
        ModalScript script; // the login is cancelled
        TdmData dm;
        std::unique_ptr<TfrmMain> frm = StartProgram(dm);
        QVERIFY(!frm);
        QCOMPARE(script.seen, QStringList{"frmOperLogin"});
        QVERIFY(!frmSplash);
    }

private:
    QTemporaryDir m_tmp;
};

QTEST_MAIN(TestStartUp)
#include "tst_startup.moc"
