/*
 * Copies the built program and its .fr3 report templates into a temporary folder and starts it
 * offscreen, with HOME pointing at an empty folder and the start check switched on. It expects the
 * program to exit normally with code 0 after printing one line that names the copy's folder. It
 * also expects the database to appear in data/ beside the copy and nothing to be written under the
 * home data folder.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// The program itself, started from a portable copy until its login window shows
// (CORVANE_START_CHECK): everything stays beside the executable, nothing goes to the user's
// data folder.
class TestStart : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void portableCopyKeepsItsFolder()
    {
        QTemporaryDir tmp;
        // The trailing slash matters, because the expected output line contains this exact string.
        const QString copy = tmp.filePath(QStringLiteral("corvane/"));
        const QString home = tmp.filePath(QStringLiteral("home"));
        QVERIFY(QDir().mkpath(copy + QStringLiteral("Qr")) && QDir().mkpath(home));
        const QFileInfo exe(QStringLiteral(CORVANE_BIN));
        QVERIFY(QFile::copy(exe.filePath(), copy + QStringLiteral("corvane")));
        const QDir templates(exe.absolutePath() + QStringLiteral("/Qr"));
        for (const QString &f : templates.entryList({QStringLiteral("*.fr3")}, QDir::Files))
            QVERIFY(QFile::copy(templates.filePath(f), copy + QStringLiteral("Qr/") + f));

        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        // With XDG_DATA_HOME removed, a per-user data folder would fall under the temporary HOME.
        // The last check looks for one there.
        env.remove(QStringLiteral("XDG_DATA_HOME"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("CORVANE_START_CHECK"), QStringLiteral("1"));
        p.setProcessEnvironment(env);
        // Starting in home means any file the program wrote by a relative path would land there,
        // not beside the copy.
        p.setWorkingDirectory(home);
        p.start(copy + QStringLiteral("corvane"), {});
        // The program has 60 seconds to show its login window and exit.
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()),
                 QStringLiteral("login window shown, folder %1\n").arg(copy));
        QVERIFY(QFileInfo(copy + QStringLiteral("data/Tolmira.db")).isFile());
        QVERIFY(!QFileInfo::exists(home + QStringLiteral("/.local/share/corvane")));
    }
};

QTEST_GUILESS_MAIN(TestStart)
#include "tst_start.moc"
