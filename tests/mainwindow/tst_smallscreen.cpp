/*
 * Runs full-screen windows on a 1024×768 offscreen screen and checks that each one fits the
 * available area: the main window after a scripted admin login, the log viewer and its print
 * preview. It also checks that a 13-character member number is shown whole. main writes the screen
 * description and sets QT_QPA_PLATFORM before QApplication is built, so every test sees that
 * screen, and screenIsSmall confirms it. checkInside is the shared check for the frame, the single
 * status bar and every visible button.
 */
#include "DBGridEh.h"
#include "DispFormPos.h"
#include "ShopRows.h"
#include "TestSupport.h"
#include "uFrmOperLogin.h"
#include "ufrmMain.h"
#include "ufrmRZlistGL.h"
#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

// Whole-screen windows on the smallest counter screen, 1024×768: the frame, every status bar
// and every shown button lie inside the available area.
class TestSmallScreen : public QObject {
    Q_OBJECT

    static void checkInside(QWidget *w)
    {
        // The available area excludes any space the platform reserves, so it may be smaller than
        // the screen.
        const QRect avail = w->screen()->availableGeometry();
        QVERIFY2(avail.contains(w->frameGeometry()), qPrintable(QStringLiteral("frame %1,%2 %3x%4")
                                                                    .arg(w->frameGeometry().x())
                                                                    .arg(w->frameGeometry().y())
                                                                    .arg(w->frameGeometry().width())
                                                                    .arg(w->frameGeometry().height())));
        // The frame is not the inside: the two differ on a platform with frames.
        QVERIFY(w->frameGeometry() != w->geometry());
        // Exactly one status bar is allowed, and it must be visible.
        int bars = 0;
        for (QStatusBar *bar : w->findChildren<QStatusBar *>()) {
            ++bars;
            QVERIFY(bar->isVisible());
            QVERIFY(avail.contains(QRect(bar->mapToGlobal(QPoint(0, 0)), bar->size())));
        }
        QCOMPARE(bars, 1);
        // Hidden buttons are skipped; each visible one must lie wholly inside the available area.
        for (QAbstractButton *b : w->findChildren<QAbstractButton *>()) {
            if (b->isVisible())
                QVERIFY2(avail.contains(QRect(b->mapToGlobal(QPoint(0, 0)), b->size())),
                         qPrintable(b->objectName() + b->text()));
        }
    }

private Q_SLOTS:
    // Guards the other tests: if the config file was not applied, their size checks would mean
    // nothing.
    void screenIsSmall() { QCOMPARE(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1024, 768)); }

    void mainWindowAndLogViewer()
    {
        TempDb db;
        TfrmMain frm;
        DispFormPos(&frm, 0);
        // Cleared again at the end of the test so that later tests do not place windows against a
        // destroyed window.
        SetMainWindowForPlacement(&frm);
        ModalScript script;
        script.then([](QDialog *d) {
            auto *dlg = qobject_cast<TfrmOperLogin *>(d);
            dlg->cbbOperName->setEditText(QStringLiteral("admin"));
            dlg->btnOK->click();
            return dlg->result();
        });
        QVERIFY(TfrmOperLogin::LoginAtStartUp(&frm));
        frm.show();
        // Frame geometry is only known once the window is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&frm));
        checkInside(&frm);

        TfrmRZlistGL log;
        DispFormPos(&log, 0);
        log.show();
        QVERIFY(QTest::qWaitForWindowExposed(&log));
        checkInside(&log);

        // Its print preview shows every button of its tool bar, 打印 the last of them.
        script.then([&](QDialog *d) {
            d->show();
            (void)QTest::qWaitForWindowExposed(d);
            // Wrapped in a lambda because QVERIFY returns on failure; this way the script still
            // returns Rejected and closes the preview.
            [&] {
                QVERIFY(d->screen()->availableGeometry().contains(d->frameGeometry()));
                auto *bar = d->findChild<QToolBar *>();
                QVERIFY(bar);
                int shown = 0;
                for (QAction *a : bar->actions()) {
                    if (a->isSeparator() || !a->isVisible())
                        continue;
                    QWidget *b = bar->widgetForAction(a);
                    QVERIFY2(b && b->isVisible(), qPrintable(a->text()));
                    ++shown;
                }
                QVERIFY(shown > 10);
            }();
            return int(QDialog::Rejected);
        });
        // A query runs first so the preview has rows, and the preview is the last dialog seen.
        log.tbQuery->click();
        log.tbPrint->click();
        QCOMPARE(script.seen.last(), QStringLiteral("pDBGgridPreview"));
        SetMainWindowForPlacement(nullptr);
    }

    // A member number (13 characters) is shown whole in the board's member panel and in its
    // grids' number columns, even where a narrower width was stored.
    void numbersWhole()
    {
        TempDb db;
        const QString code = QStringLiteral("HY20261212008");
        Fixture::addMember(db, code, QStringLiteral("欧阳小雨"), QStringLiteral("13800001111"));
        Fixture::addOrder(db, QStringLiteral("XY20261212008"), code, QStringLiteral("o"));
        // Stores a narrow width of 60 for both number columns of the sqmain grid, which the board
        // must widen.
        db.exec("update cfg_Grid set F_Width = 60 where F_FieldName in ('F_KHcode', 'F_code') and F_name = 'sqmain'");
        TfrmMain frm;
        DispFormPos(&frm, 0);
        frm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frm));
        frm.ShowMember(code);
        // Lets the member panel and grids lay out before widths are measured.
        QApplication::processEvents();
        QCOMPARE(frm.lblHYcode->text(), code);
        QVERIFY2(frm.lblHYcode->contentsRect().width() >= frm.lblHYcode->fontMetrics().horizontalAdvance(code),
                 qPrintable(QString::number(frm.lblHYcode->contentsRect().width())));
        for (const char *field : {"F_KHcode", "F_code"}) {
            const int width = frm.DBGridEh1->column(QLatin1String(field))->width();
            // The column needs the text width plus 6 pixels of margin.
            QVERIFY2(width >= frm.DBGridEh1->fontMetrics().horizontalAdvance(code) + 6, field);
        }
    }
};

int main(int argc, char *argv[])
{
    // The offscreen platform takes its screens from a file named in its options.
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screen.json"));
    QFile f(config);
    // If the screen file cannot be written, the test exits with 1 before running anything.
    if (!f.open(QIODevice::WriteOnly))
        return 1;
    f.write(R"({"screens": [{"name": "counter", "x": 0, "y": 0, "width": 1024, "height": 768,
                 "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    f.close();
    // Must be set before QApplication is constructed, since the platform is chosen then.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toLocal8Bit());
    QApplication app(argc, argv);
    TestSmallScreen t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_smallscreen.moc"
