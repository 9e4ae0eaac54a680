/*
 * Covers how the program's folder is chosen and how default files are copied into a user folder.
 * choose gives ChooseAppDir an executable folder, a built-in install folder and a data home. The
 * user data folder is expected only when the executable runs from the install folder itself, and
 * that holds even when the install folder is named with a trailing slash or through a link.
 * PrepareUserFolder runs twice on one folder to show that it copies the .fr3 files under Qr and
 * the workbook, makes the copies writable, restores deleted files and keeps edited ones. The
 * temporary tree built in initTestCase is shared by every test function.
 */
#include "PubUnit.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// The program's folder: beside the executable, unless run from where the package installed it;
// then the user's data folder, filled with the default files it lacks.
class TestAppFolder : public QObject {
    Q_OBJECT
private:
    // Root of every path in these tests. It is removed along with the test object.
    QTemporaryDir m_tmp;
    QString path(const QString &rel) const { return m_tmp.filePath(rel); }
    // Creates any missing parent folders first. A failing QVERIFY here returns only from this
    // helper, not from the test.
    static void write(const QString &file, const QByteArray &text)
    {
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    static QByteArray read(const QString &file)
    {
        QFile f(file);
        // A missing file reads as "(missing)", so a comparison shows that the file is absent
        // rather than empty.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(QDir().mkpath(path(QStringLiteral("opt/corvane"))));
        QVERIFY(QDir().mkpath(path(QStringLiteral("build/bin"))));
        QVERIFY(QDir().mkpath(path(QStringLiteral("usb/corvane"))));
        // optlink is a symbolic link to opt, so optlink/... names the same folder by another path.
        QVERIFY(QFile::link(path(QStringLiteral("opt")), path(QStringLiteral("optlink"))));
    }

    void choose_data()
    {
        QTest::addColumn<QString>("exeDir");
        QTest::addColumn<QString>("installDir");
        QTest::addColumn<QString>("dataHome");
        QTest::addColumn<QString>("expected");
        // These data-home paths need not exist. Only the string built from them is compared, with
        // the program's subfolder and a trailing slash appended.
        const QString home = QStringLiteral("/home/clerk/.local/share");
        const QString user = QStringLiteral("/home/clerk/.local/share/corvane/");
        const QString opt = path(QStringLiteral("opt/corvane"));
        const QString build = path(QStringLiteral("build/bin"));
        QTest::newRow("build folder") << build << opt << home << build + QLatin1Char('/');
        QTest::newRow("installed") << opt << opt << home << user;
        QTest::newRow("installed, folder named with /") << opt << opt + QLatin1Char('/') << home + QLatin1Char('/')
                                                        << user;
        QTest::newRow("installed, folder named through a link")
            << opt << path(QStringLiteral("optlink/corvane")) << home << user;
        // A folder with the same name somewhere else is only a copy, so the executable's own
        // folder is kept.
        QTest::newRow("copy of the installed folder") << path(QStringLiteral("usb/corvane")) << opt << home
                                                      << path(QStringLiteral("usb/corvane/"));
        QTest::newRow("no install folder built in") << build << QString() << home << build + QLatin1Char('/');
        // An install folder that does not exist never matches, so the build folder stays.
        QTest::newRow("install folder missing") << build << path(QStringLiteral("nowhere")) << home
                                                << build + QLatin1Char('/');
        // With no data home known, the install folder itself is used.
        QTest::newRow("no data folder known") << opt << opt << QString() << opt + QLatin1Char('/');
    }
    void choose()
    {
        QFETCH(QString, exeDir);
        QFETCH(QString, installDir);
        QFETCH(QString, dataHome);
        QFETCH(QString, expected);
        QCOMPARE(ChooseAppDir(exeDir, installDir, dataHome), expected);
    }

    // The first start makes the folder with the defaults; a later one adds what is missing and
    // keeps the shop's edits.
    void prepareCopiesMissingDefaults()
    {
        const QString from = path(QStringLiteral("defaults"));
        write(from + QStringLiteral("/Qr/frA.fr3"), "template A");
        write(from + QStringLiteral("/Qr/frB.fr3"), "template B");
        write(from + QStringLiteral("/Qr/notes.txt"), "not a template");
        write(from + QStringLiteral("/sample.xls"), "workbook");
        write(from + QStringLiteral("/corvane"), "the program");
        // As installed: nobody may write the originals.
        for (const char *f : {"/Qr/frA.fr3", "/sample.xls"})
            QVERIFY(QFile::setPermissions(from + f, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));

        const QString user = path(QStringLiteral("home/.local/share/corvane/"));
        QVERIFY(PrepareUserFolder(user, from));
        // The text note is not copied into Qr.
        QCOMPARE(QDir(user + QStringLiteral("Qr")).entryList(QDir::Files),
                 (QStringList{QStringLiteral("frA.fr3"), QStringLiteral("frB.fr3")}));
        // QDir::Files lists no subfolders, so Qr is absent here, and the program file is not
        // copied.
        QCOMPARE(QDir(user).entryList(QDir::Files), QStringList{QStringLiteral("sample.xls")});
        QCOMPARE(read(user + QStringLiteral("sample.xls")), QByteArray("workbook"));
        // The originals are read-only, so the copy must be made writable by its owner for the shop
        // to edit it.
        QVERIFY(QFile::permissions(user + QStringLiteral("Qr/frA.fr3")) & QFile::WriteOwner);

        write(user + QStringLiteral("Qr/frA.fr3"), "edited by the shop");
        QVERIFY(QFile::remove(user + QStringLiteral("Qr/frB.fr3")));
        // The second run restores the deleted frB and leaves the edited frA as it is.
        QVERIFY(PrepareUserFolder(user, from));
        QCOMPARE(read(user + QStringLiteral("Qr/frA.fr3")), QByteArray("edited by the shop"));
        QCOMPARE(read(user + QStringLiteral("Qr/frB.fr3")), QByteArray("template B"));
    }

    void prepareFailsWhereNoFolderCanBe()
    {
        write(path(QStringLiteral("plainfile")), "x");
        // A regular file stands where a folder is needed, so the user folder cannot be created and
        // PrepareUserFolder returns false.
        QVERIFY(!PrepareUserFolder(path(QStringLiteral("plainfile/corvane/")), path(QStringLiteral("defaults"))));
    }

    // Run from a build folder, as this test is, the program's folder is the executable's.
    void buildFolderIsTheExecutablesFolder()
    {
        // An empty value makes AppDir fall back to the executable's folder with a trailing slash.
        // The value is reset at the end so that other tests see the default.
        SetAppDir(QString());
        QCOMPARE(AppDir(), QCoreApplication::applicationDirPath() + QLatin1Char('/'));
        SetAppDir(path(QStringLiteral("elsewhere")));
        QCOMPARE(AppDir(), path(QStringLiteral("elsewhere/")));
        SetAppDir(QString());
    }
};

QTEST_GUILESS_MAIN(TestAppFolder)
#include "tst_appfolder.moc"
