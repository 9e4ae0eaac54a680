/*
 * Tests the startup connection made by DataModuleCreate, with a temporary folder set as the
 * application folder through SetAppDir. Each test writes a config.ini there, shows the splash and
 * checks three things: the file TdmData connects to, the dialogs ModalScript saw, and what was
 * written back to config.ini. A ModalScript with no queued action cancels the dialog; pick()
 * queues an action that chooses a file in the connection dialog. init and cleanup bracket every
 * test, so no splash, settings object or application folder is left over from an earlier test.
 */
#include "DataDm.h"
#include "IniFile.h"
#include "PubUnit.h"
#include "Schema.h"
#include "StartUp.h"
#include "TestSupport.h"
#include "ufrmSplash.h"
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QtTest>

// The connection step against a temporary folder standing in for the executable's folder.
class TestStartUp : public QObject {
    Q_OBJECT
private:
    // Made fresh in init and deleted in cleanup, which removes the folder and everything the test
    // wrote into it.
    QTemporaryDir *m_tmp = nullptr;
    // The trailing slash lets file names be appended directly, as in dir() + "config.ini".
    QString dir() const { return m_tmp->path() + QLatin1Char('/'); }
    void writeConfig(const QByteArray &text)
    {
        // QVERIFY inside this helper returns only from the helper; the failure is still recorded
        // against the test.
        QFile f(dir() + QStringLiteral("config.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    static ModalScript::Action pick(const QString &file)
    {
        return [file](QDialog *d) {
            auto *fd = qobject_cast<QFileDialog *>(d);
            // Any other dialog, or a file dialog with another title, is rejected, so only the
            // connection dialog gets the file.
            if (!fd || fd->windowTitle() != QStringLiteral("连接网络数据库"))
                return int(QDialog::Rejected);
            fd->selectFile(file);
            d->accept();
            // accept() has just set the result, so this returns QDialog::Accepted.
            return d->result();
        };
    }

private Q_SLOTS:
    void init()
    {
        m_tmp = new QTemporaryDir;
        // From here on, config.ini and the default data/Tolmira.db are expected inside the
        // temporary folder.
        SetAppDir(dir());
    }
    void cleanup()
    {
        DestroySplash();
        delete SettingsFile;
        // Left null so the next test starts without this test's settings object.
        SettingsFile = nullptr;
        SetAppDir(QString());
        delete m_tmp;
    }

    void firstStartCreatesDefault_data()
    {
        QTest::addColumn<QByteArray>("config");
        // An empty row stands for no config.ini at all; the test body writes nothing for it.
        QTest::newRow("no config.ini") << QByteArray();
        QTest::newRow("no ds key") << QByteArray("[config]\r\nibak=1\r\n");
        // Here the section name differs in case, and a value of blanks only is treated like a
        // missing key.
        QTest::newRow("ds of blanks") << QByteArray("[Config]\r\nds=   \r\n");
    }
    void firstStartCreatesDefault()
    {
        QFETCH(QByteArray, config);
        if (!config.isEmpty())
            writeConfig(config);
        ModalScript modal;
        ShowSplash();
        TdmData dm;
        QVERIFY(DataModuleCreate(&dm));
        QVERIFY(dm.IsConnected);
        QCOMPARE(dm.ADOcnn.path(), dir() + QStringLiteral("data/Tolmira.db"));
        // The default database is made without asking anything.
        QVERIFY(modal.seen.isEmpty());
        QCOMPARE(frmSplash->Label1->text(), QStringLiteral("连接成功，正在登录 ..."));
        // The new database already holds the client with code 000000.
        QCOMPARE(dm.QueryString(QStringLiteral("select F_name from t_client where F_code = '000000'")),
                 QStringLiteral("散客"));
    }

    // A server that cannot be reached says why, and the clerk may take the file instead.
    void unreachableServerOffersTheFile()
    {
        // The host is a path in the temporary folder where no socket exists, so the server
        // connection fails.
        writeConfig(QByteArray("[server]\r\nhost=") + (dir() + QStringLiteral("nosocket")).toUtf8() +
                    "\r\nport=5432\r\ndatabase=shop\r\nuser=counter\r\n");
        MessageRecorder rec;
        rec.answer(1); // the file
        ModalScript modal;
        ShowSplash();
        TdmData dm;
        QVERIFY(DataModuleCreate(&dm));
        // Exactly one question is asked, and answering it with 1 falls back to the default file.
        QCOMPARE(rec.count(), 1);
        QVERIFY2(rec.texts().first().startsWith(QStringLiteral("无法连接数据库服务器")), qPrintable(rec.texts().first()));
        QCOMPARE(rec.messages.first().second, int(MessQuestion));
        QVERIFY(!dm.ADOcnn.isServer());
        QCOMPARE(dm.ADOcnn.path(), dir() + QStringLiteral("data/Tolmira.db"));
    }

    void gluedFolderFailsThenCancel()
    {
        // Without its trailing separator the file name is glued to the folder name.
        QDir().mkpath(dir() + QStringLiteral("shop"));
        // The database exists in shop/, so the glued name (for example ".../shop" + "Tolmira.db"
        // giving ".../shopTolmira.db") is the only reason the connection fails.
        QVERIFY(CreateDefaultDatabase(dir() + QStringLiteral("shop/Tolmira.db")));
        writeConfig(QByteArray("[config]\r\nds=") + (dir() + QStringLiteral("shop")).toUtf8() + "\r\n");
        ModalScript modal; // no action: the dialog is cancelled
        ShowSplash();
        TdmData dm;
        QVERIFY(!DataModuleCreate(&dm));
        QVERIFY(!dm.IsConnected);
        // The only dialog seen is the open dialog, identified by its object name.
        QCOMPARE(modal.seen, QStringList{QStringLiteral("OpenDialog1")});
        QVERIFY(!frmSplash); // destroyed before the dialog
    }

    void retryStoresFolder()
    {
        const QString shop = dir() + QStringLiteral("shop/");
        QDir().mkpath(shop);
        QVERIFY(CreateDefaultDatabase(shop + QStringLiteral("Tolmira.db")));
        // An empty file whose only purpose is to be selectable in the dialog.
        QFile other(shop + QStringLiteral("other.db"));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.close();
        // The configured folder does not exist, so the dialog opens at once.
        writeConfig("[config]\r\nds=/nonexistent/folder/\r\n");

        ModalScript modal;
        modal.then(pick(shop + QStringLiteral("other.db")));
        TdmData dm;
        QVERIFY(DataModuleCreate(&dm));
        // Choosing other.db still connects to Tolmira.db in that file's folder.
        QCOMPARE(dm.ADOcnn.path(), shop + QStringLiteral("Tolmira.db"));
        // The folder is stored back with its trailing separator.
        QCOMPARE(
            IniFile(dir() + QStringLiteral("config.ini")).ReadString(QStringLiteral("config"), QStringLiteral("ds")),
            shop);
        QVERIFY(frmSplash); // a new splash for the retry

        // The next start connects without asking.
        ModalScript none;
        TdmData dm2;
        QVERIFY(DataModuleCreate(&dm2));
        QVERIFY(none.seen.isEmpty());
        // Neither start created the default database.
        QVERIFY(!QFile::exists(dir() + QStringLiteral("data/Tolmira.db"))); // no default made
    }

    void notADatabaseAsksAgain()
    {
        const QString shop = dir() + QStringLiteral("bad/");
        QDir().mkpath(shop);
        QFile junk(shop + QStringLiteral("Tolmira.db"));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("this is not a database file at all, just text");
        junk.close();
        writeConfig(QByteArray("[config]\r\nds=") + shop.toUtf8() + "\r\n");
        ModalScript modal;
        // The first dialog picks the same unreadable file; the second has no queued action and is
        // cancelled.
        modal.then(pick(shop + QStringLiteral("Tolmira.db"))); // the same bad folder again
        TdmData dm;
        QVERIFY(!DataModuleCreate(&dm)); // second dialog cancelled
        QCOMPARE(modal.seen.size(), 2);
    }
};

QTEST_MAIN(TestStartUp)
#include "tst_startup.moc"
