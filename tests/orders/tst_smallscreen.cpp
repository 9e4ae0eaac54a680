// The order windows on the smallest counter screen, 1024×768.
#include "DBGridEh.h"
#include "Dataset.h"
#include "DispFormPos.h"
#include "ReportDesigner.h"
#include "TestSupport.h"
#include "ufrmSQYWbillGL.h"
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

class TestOrdersSmallScreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The receiving window opens at its designed size inside the screen, so the clerk sees
    // more than four garment lines; its receipt's designer fits as well.
    void receivingWindowShowsItsLines()
    {
        TempDb db;
        Dataset lines(&db.cnn(), QStringLiteral("QryDetail1"));
        db.dm().Open(lines, QStringLiteral("select * from XYbillD where F_code = 'XY20261212001' order by F_ID"));
        for (int i = 0; i < 8; ++i) {
            lines.append();
            lines.setValue(QStringLiteral("F_YWcode"), QStringLiteral("00000%1").arg(i));
            lines.post();
        }
        TfrmSQYWbillGL w(nullptr, &lines);
        const QSize designed = w.size();
        DispFormPos(&w, 1);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QRect avail = w.screen()->availableGeometry();
        QVERIFY(avail.contains(w.frameGeometry()));
        QCOMPARE(w.size(), designed);
        const int rowsShown = w.DBGridEh1->viewport()->height() / w.DBGridEh1->verticalHeader()->defaultSectionSize();
        QVERIFY2(rowsShown > 4, qPrintable(QString::number(rowsShown)));

        // "单据设置": the report designer fits the screen too.
        QDir().mkpath(db.dir() + "Qr");
        QFile::copy(CORVANE_RESOURCES "/Qr/frSQYWbillGL.fr3", db.dir() + "Qr/frSQYWbillGL.fr3");
        ModalScript script;
        QRect designer;
        QSize needs;
        script.then([&](QDialog *d) {
            d->show();
            (void)QTest::qWaitForWindowExposed(d);
            designer = d->frameGeometry();
            needs = d->minimumSizeHint();
            return int(QDialog::Rejected);
        });
        w.btnSet->click();
        QCOMPARE(script.seen, QStringList{"frxDesigner"});
        QVERIFY2(avail.contains(designer),
                 qPrintable(QStringLiteral("%1x%2").arg(designer.width()).arg(designer.height())));
        QVERIFY(needs.width() <= avail.width() && needs.height() <= avail.height());
    }
};

int main(int argc, char *argv[])
{
    // The offscreen platform takes its screens from a file named in its options.
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screen.json"));
    QFile f(config);
    if (!f.open(QIODevice::WriteOnly))
        return 1;
    f.write(R"({"screens": [{"name": "counter", "x": 0, "y": 0, "width": 1024, "height": 768,
                 "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    f.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toLocal8Bit());
    QApplication app(argc, argv);
    TestOrdersSmallScreen t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_smallscreen.moc"
