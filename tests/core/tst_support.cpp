/*
 * Tests the shared helpers: storing passwords, ShowMess and its message sink, Qt's Chinese
 * translations, the Guarded wrapper, database compaction, FormatFloat patterns, and IniFile
 * reading and writing. Messages go through MessageRecorder so no box appears. The one exception is
 * systemQuestionBox, which installs the real box sink and answers the box from a timer. Database
 * tests work on a TempDb.
 */
#include "Application.h"
#include "Clock.h"
#include "EventGuard.h"
#include "FormatFloat.h"
#include "IniFile.h"
#include "MessageBox.h"
#include "SupportLib.h"
#include "TestSupport.h"
#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

class TestSupport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The rows cover empty text, non-ASCII text with surrounding blanks, a leading tilde and 300
    // characters.
    void passwords_data()
    {
        QTest::addColumn<QString>("plain");
        QTest::newRow("empty") << "";
        QTest::newRow("latin") << "Secret1";
        QTest::newRow("chinese and blanks") << " 密码 abc ";
        QTest::newRow("tilde first") << "~41";
        QTest::newRow("long") << QString(300, QLatin1Char('x'));
    }
    void passwords()
    {
        QFETCH(QString, plain);
        const QString stored = SavePass(plain);
        QCOMPARE(GetPass(stored), plain);
        // Skipped for the empty password, since every string contains the empty string.
        if (!plain.isEmpty())
            QVERIFY(!stored.contains(plain));
    }
    void emptyStoredIsEmptyPassword() { QCOMPARE(GetPass(QString()), QString()); }

    void showMessKinds()
    {
        MessageRecorder rec;
        rec.answer(1);
        rec.answer(2);
        // The answers are used in order by the three questions below; 7 comes back as 2.
        rec.answer(7); // anything else counts as "no"
        QCOMPARE(ShowMess(QStringLiteral("q1"), 1), 1);
        QCOMPARE(ShowMess(QStringLiteral("q2"), 1), 2);
        QCOMPARE(ShowMess(QStringLiteral("q3"), 1), 2);
        // Kinds 0 and 3 are recorded too, which is why the count reaches 5.
        ShowMess(QStringLiteral("info"), 0);
        ShowMess(QStringLiteral("err"), 3);
        QCOMPARE(rec.count(), 5);
        QCOMPARE(rec.messages.last(), qMakePair(QStringLiteral("err"), 3));
    }

    // The system question box: titled "系统提示", OK and Cancel, Cancel answering 2.
    void systemQuestionBox()
    {
        // The current sink is saved so it can be put back for the tests that follow.
        const MessageSink before = CurrentMessageSink();
        InstallMessageBoxSink();
        QString title;
        QStringList buttons;
        // A zero-delay timer fires only once ShowMess has started the box's modal loop, so the box
        // is the active modal widget.
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            title = box->windowTitle();
            for (QAbstractButton *b : box->buttons())
                buttons << b->text();
            // Clicking the escape button closes the box the way Cancel does.
            box->escapeButton()->click();
        });
        const int answer = ShowMess(QStringLiteral("删除吗？"), MessSystemQuestion);
        // The sink is put back before the comparisons, since a failing QCOMPARE returns from the
        // test at once.
        SetMessageSink(before);
        QCOMPARE(title, QStringLiteral("系统提示"));
        // Sorted because the button order depends on the platform's layout.
        buttons.sort();
        QCOMPARE(buttons, (QStringList{"取消", "确定"}));
        QCOMPARE(answer, 2);
    }

    void qtDialogsSpeakChinese()
    {
        QVERIFY(InstallQtTranslations());
        QDialogButtonBox box(QDialogButtonBox::Open | QDialogButtonBox::Cancel);
        QCOMPARE(box.button(QDialogButtonBox::Open)->text(), QStringLiteral("打开"));
        QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
        // The calendar popups name months and days in Chinese, the file dialogs their kinds
        // and sizes.
        QCalendarWidget calendar;
        // A December date, so the month button shows the twelfth month's name.
        calendar.setSelectedDate(QDate(2026, 12, 12));
        calendar.show();
        auto *month = calendar.findChild<QToolButton *>(QStringLiteral("qt_calendar_monthbutton"));
        QVERIFY(month);
        QCOMPARE(month->text(), QStringLiteral("十二月"));
        QCOMPARE(QLocale().dayName(1, QLocale::ShortFormat), QStringLiteral("周一"));
        QTemporaryDir dir;
        QFile f(dir.filePath(QStringLiteral("a.txt")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // 3000 bytes / 1024 = 2.93, which the size column shows as "2.93 KB".
        f.write(QByteArray(3000, 'x'));
        f.close();
        // A subfolder, so one folder row and one file row appear.
        QDir().mkdir(dir.filePath(QStringLiteral("sub")));
        QFileDialog files(nullptr, QString(), dir.path());
        // Qt's own dialog rather than the native one, so its tree view can be found by object
        // name.
        files.setOption(QFileDialog::DontUseNativeDialog, true);
        files.setViewMode(QFileDialog::Detail);
        files.show();
        auto *view = files.findChild<QTreeView *>(QStringLiteral("treeView"));
        QVERIFY(view);
        // The file system model fills in asynchronously, so the row count is polled until it
        // reaches 2.
        QTRY_COMPARE(view->model()->rowCount(view->rootIndex()), 2);
        QStringList shown;
        for (int r = 0; r < 2; ++r) {
            const QModelIndex name = view->model()->index(r, 0, view->rootIndex());
            // Columns 0, 1 and 2 hold the name, the size and the kind; a folder's size is empty.
            shown << name.data().toString() << name.siblingAtColumn(1).data().toString()
                  << name.siblingAtColumn(2).data().toString();
        }
        // The folder is listed before the file.
        QCOMPARE(shown, (QStringList{"sub", "", "文件夹", "a.txt", "2.93 KB", "纯文本文档"}));
    }

    void guardShowsAndAbandons()
    {
        TempDb db;
        MessageRecorder rec;
        bool after = false;
        const bool done = Guarded([&] {
            // Selecting from a table that does not exist makes NextSerialCode fail, so the line
            // setting after is never reached.
            db.dm().NextSerialCode(QStringLiteral("select max(F_code) from nowhere"), 3);
            after = true;
        });
        QVERIFY(!done);
        QVERIFY(!after);
        QCOMPARE(rec.count(), 1);
        // One message of kind 3, the same kind showMessKinds sends as an error.
        QCOMPARE(rec.messages.first().second, 3);
        QVERIFY(Guarded([] {}));
    }

    void compact()
    {
        TempDb db;
        // A 200000-byte blob, written and then dropped, leaves free pages for compaction to
        // remove.
        db.exec(QStringLiteral("create table big(x); insert into big values(randomblob(200000)); drop table big"));
        db.dm().ADOcnn.close(); // the last close folds the journal into the file
        const qint64 before = QFileInfo(db.dbFile()).size();
        QVERIFY(CompactDatabase(db.dbFile(), QStringLiteral("qorvamplet")) != 0);
        QVERIFY(QFileInfo(db.dbFile()).size() < before);
        // A file that does not exist gives 0.
        QCOMPARE(CompactDatabase(db.dir() + QStringLiteral("missing.db"), QString()), 0);
    }

    void formatFloat_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        // Sections after ";" are for negative and zero values. ",0.00" groups thousands and keeps
        // two decimals. "0.00##" shows two to four decimals: 3.14159 gives 3.1416, 3.1 gives 3.10.
        QTest::newRow("amount grouping") << "￥,0.00" << 1234.5 << "￥1,234.50";
        // With no decimals, 1234.5 rounds up to 1,235.
        QTest::newRow("whole yuan") << "￥,0." << 1234.5 << "￥1,235";
        QTest::newRow("whole yuan small") << "￥,0." << 12.0 << "￥12";
        QTest::newRow("optional decimals") << "0.##" << 1.5 << "1.5";
        QTest::newRow("optional none") << "0.##" << 2.0 << "2";
        QTest::newRow("qty 3 decimals") << "0.###" << 1.5 << "1.5";
        QTest::newRow("mixed decimals") << "￥,0.00##" << 3.14159 << "￥3.1416";
        QTest::newRow("mixed decimals short") << "￥,0.00##" << 3.1 << "￥3.10";
        QTest::newRow("negative section") << "￥,0.00##;-￥,0.00##" << -1234.5 << "-￥1,234.50";
        // A one-section pattern puts the minus sign in front of the whole text.
        QTest::newRow("one section negative") << "￥,0.00" << -2.5 << "-￥2.50";
        QTest::newRow("grouping hash") << ",0.##;-,0.##" << 1234567.125 << "1,234,567.13";
        QTest::newRow("millions") << ",0.######" << 1000000.0 << "1,000,000";
        QTest::newRow("zero section") << "0.00;-0.00;'零'" << 0.0 << "零";
        // -0.001 rounds to zero and loses its sign.
        QTest::newRow("rounds to zero") << "0.00" << -0.001 << "0.00";
        // An empty pattern gives the plain number.
        QTest::newRow("empty pattern") << "" << 47.5 << "47.5";
        QTest::newRow("quoted text") << "0.0 '元'" << 3.0 << "3.0 元";
        QTest::newRow("hash integer") << "#,##0.00" << 1234.5 << "1,234.50";
    }
    void formatFloat()
    {
        QFETCH(QString, pattern);
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(FormatFloat(pattern, value), text);
    }

    void iniFile()
    {
        QTemporaryDir tmp;
        const QString path = tmp.filePath(QStringLiteral("config.ini"));
        IniFile missing(tmp.filePath(QStringLiteral("none.ini")));
        // A missing file gives an empty string and false, not an error.
        QCOMPARE(missing.ReadString(QStringLiteral("config"), QStringLiteral("ds")), QString());
        QCOMPARE(missing.ReadBool(QStringLiteral("set"), QStringLiteral("awokeflag")), false);

        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A comment line, blanks around "=", a blank line and CRLF line ends, all of which must
        // survive the writes below.
        f.write("; shop settings\r\n[Config]\r\nCurOperName=张三\r\nother = kept \r\n\r\n[set]\r\nawokeflag=1\r\n");
        f.close();
        IniFile ini(path);
        // Sections and keys match whatever their case.
        QCOMPARE(ini.ReadString(QStringLiteral("config"), QStringLiteral("curopername")), QStringLiteral("张三"));
        QVERIFY(ini.ReadBool(QStringLiteral("SET"), QStringLiteral("AwokeFlag")));
        ini.WriteString(QStringLiteral("config"), QStringLiteral("ds"), QStringLiteral("/srv/shop/"));
        ini.WriteBool(QStringLiteral("set"), QStringLiteral("awokeflag"), false);
        ini.WriteInteger(QStringLiteral("set"), QStringLiteral("awokeday2"), 7);
        ini.WriteString(QStringLiteral("Config"), QStringLiteral("CURopername"), QStringLiteral("李四"));

        // A new object reads from disk, which shows the writes were saved.
        IniFile again(path);
        QCOMPARE(again.ReadString(QStringLiteral("Config"), QStringLiteral("ds")), QStringLiteral("/srv/shop/"));
        QCOMPARE(again.ReadString(QStringLiteral("config"), QStringLiteral("CurOperName")), QStringLiteral("李四"));
        // The default true is ignored because false is stored.
        QVERIFY(!again.ReadBool(QStringLiteral("set"), QStringLiteral("awokeflag"), true));
        QCOMPARE(again.ReadInteger(QStringLiteral("set"), QStringLiteral("awokeday2")), 7);
        // The same QFile object is reopened, this time read-only, to check the raw text.
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        QVERIFY(text.contains(QStringLiteral("; shop settings")));
        QVERIFY(text.contains(QStringLiteral("other = kept")));
        QCOMPARE(text.count(QStringLiteral("[Config]"), Qt::CaseInsensitive), 1); // one section, not two
        QCOMPARE(text.count(QStringLiteral("CurOperName"), Qt::CaseInsensitive), 1);
    }
};

QTEST_MAIN(TestSupport)
#include "tst_support.moc"
