// Barcodes as printed: each kind a template may ask for is drawn so that a scanner (zbarimg)
// reads back the value it was given, at the module width the template implies and turned as
// asked; kinds the engine does not draw print their text and are named to the designer.
#include "ReportTestUtil.h"
#include "TestSupport.h"
#include "XmlNode.h"
#include "frxReport.h"
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtMath>
#include <QtTest>

using namespace ReportTest;

namespace {

QString withBarcode(const QString &element, const QString &attrs, const QString &value)
{
    return QStringLiteral("<TfrxReport Version=\"6.9\"><TfrxReportPage Name=\"Page1\"><TfrxReportTitle Name=\"T\" "
                          "Left=\"0\" Top=\"0\" Width=\"700\" Height=\"200\"><%1 Name=\"B\" Left=\"0\" Top=\"0\" "
                          "Width=\"80\" Height=\"60\" %2 Text=\"%3\"/></TfrxReportTitle></TfrxReportPage></TfrxReport>")
        .arg(element, attrs, TemplateFile::escape(value));
}

PreparedItem prepare(const QString &xml)
{
    TfrxReport r;
    r.SetRoot(TemplateFile::parse(xml));
    r.PrepareReport();
    return r.Prepared().pages.value(0).items.value(0);
}

// The item drawn alone on white, its box at (margin, margin), `scale` image pixels to a 96-dpi pixel.
QImage render(PreparedItem it, double scale = 4, int margin = 30)
{
    // Room for bars that run past the box.
    const double side = std::max({it.rect.width(), it.rect.height(), it.moduleWidth * it.modules.size()}) + 2 * margin;
    it.rect.moveTopLeft(QPointF(margin, margin));
    QImage img(qCeil(side * scale), qCeil(side * scale), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.scale(scale, scale);
    ReportPaint::paintItem(p, it);
    p.end();
    return img;
}

// What zbarimg reads in the picture, as "KIND:data" lines.
QString scan(const QImage &img, const QStringList &options = {})
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("b.png"));
    img.save(file);
    QProcess p;
    p.start(QStringLiteral("zbarimg"), QStringList{QStringLiteral("-q"), QStringLiteral("--nodbus")} + options + QStringList{file});
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Inked extent of a picture in 96-dpi pixels.
QRectF inkBox(const QImage &img, double scale = 4)
{
    int l = img.width(), t = img.height(), r = -1, b = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 128) {
                l = std::min(l, x);
                r = std::max(r, x);
                t = std::min(t, y);
                b = std::max(b, y);
            }
    return r < 0 ? QRectF() : QRectF(l / scale, t / scale, (r - l + 1) / scale, (b - t + 1) / scale);
}

} // namespace

class TestBarcodes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void eachKindScansAsItsValue_data()
    {
        QTest::addColumn<QString>("element");
        QTest::addColumn<QString>("attrs");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("scanned");
        const QString bar = QStringLiteral("TfrxBarCodeView");
        auto row = [&](const char *name, const QString &attrs, const QString &value, const QString &scanned) {
            QTest::newRow(name) << bar << attrs << value << scanned;
        };
        row("Code 128", QStringLiteral("BarType=\"bcCode128\""), QStringLiteral("XY20240105001"),
            QStringLiteral("CODE-128:XY20240105001"));
        row("Code 128 A", QStringLiteral("BarType=\"bcCode128A\""), QStringLiteral("ABC-123"), QStringLiteral("CODE-128:ABC-123"));
        row("Code 128 B", QStringLiteral("BarType=\"bcCode128B\""), QStringLiteral("Wash&Fold 7"),
            QStringLiteral("CODE-128:Wash&Fold 7"));
        row("Code 128 C", QStringLiteral("BarType=\"bcCode128C\""), QStringLiteral("20240105"), QStringLiteral("CODE-128:20240105"));
        row("Code 39", QStringLiteral("BarType=\"bcCode39\""), QStringLiteral("CODE39"), QStringLiteral("CODE-39:CODE39"));
        // C 12 + O 24 + D 13 + E 14 + 3 + 9 = 75; 75 mod 43 = 32, the character W.
        row("Code 39 check character", QStringLiteral("BarType=\"bcCode39\" CalcCheckSum=\"True\""),
            QStringLiteral("CODE39"), QStringLiteral("CODE-39:CODE39W"));
        row("Code 39 wide bars 2.5", QStringLiteral("BarType=\"bcCode39\" WideBarRatio=\"2.5\""),
            QStringLiteral("A-1 B"), QStringLiteral("CODE-39:A-1 B"));
        row("Code 39 wide bars 3", QStringLiteral("BarType=\"bcCode39\" WideBarRatio=\"3\""), QStringLiteral("A-1"),
            QStringLiteral("CODE-39:A-1"));
        // zbar leaves full ASCII to the reader: it gives the standard's pairs for the lower case and "#".
        row("Code 39 full ASCII", QStringLiteral("BarType=\"bcCode39Extended\""), QStringLiteral("Shirt #7"),
            QStringLiteral("CODE-39:S+H+I+R+T /C7"));
        row("EAN-13 check digit added", QStringLiteral("BarType=\"bcCodeEAN13\""), QStringLiteral("400638133393"),
            QStringLiteral("EAN-13:4006381333931"));
        row("EAN-13 as given", QStringLiteral("BarType=\"bcCodeEAN13\""), QStringLiteral("6901234567892"),
            QStringLiteral("EAN-13:6901234567892"));
        row("EAN-8", QStringLiteral("BarType=\"bcCodeEAN8\""), QStringLiteral("9638507"), QStringLiteral("EAN-8:96385074"));
        row("UPC-A", QStringLiteral("BarType=\"bcCodeUPC_A\""), QStringLiteral("03600029145"),
            QStringLiteral("UPC-A:036000291452"));
        row("Interleaved 2 of 5", QStringLiteral("BarType=\"bcCode_2_5_interleaved\""), QStringLiteral("1234567890"),
            QStringLiteral("I2/5:1234567890"));
        // 1234565 with its check digit (weights 3 and 1 from the right), led by 0 to pair the digits.
        row("Interleaved 2 of 5 check digit", QStringLiteral("BarType=\"bcCode_2_5_interleaved\" CalcCheckSum=\"True\""),
            QStringLiteral("123456"), QStringLiteral("I2/5:01234565"));
        row("Code 128 turned", QStringLiteral("BarType=\"bcCode128\" Rotation=\"90\""), QStringLiteral("XY20240105001"),
            QStringLiteral("CODE-128:XY20240105001"));
        row("QR", QStringLiteral("BarType=\"bcCodeQR\""), QStringLiteral("取衣单 XY20240105001"),
            QStringLiteral("QR-Code:取衣单 XY20240105001"));
        QTest::newRow("QR object") << QStringLiteral("Tfrx2DBarCodeView") << QStringLiteral("QRCode.ErrorLevels=\"ecH\"")
                                   << QStringLiteral("https://example.com/o?id=42") << QStringLiteral("QR-Code:https://example.com/o?id=42");
    }
    void eachKindScansAsItsValue()
    {
        QFETCH(QString, element);
        QFETCH(QString, attrs);
        QFETCH(QString, value);
        QFETCH(QString, scanned);
        const PreparedItem it = prepare(withBarcode(element, attrs, value));
        QCOMPARE(int(it.kind), int(PreparedItem::Barcode));
        QCOMPARE(scan(render(it), {QStringLiteral("-Supca.enable")}), scanned);
    }

    void barsKeepTheModuleWidthTheTemplateImplies()
    {
        // 134 modules for the order number: wider than the box at zoom 2, longer than it when turned.
        const QString value = QStringLiteral("XY20240105001");
        const PreparedItem zoomed = prepare(withBarcode(QStringLiteral("TfrxBarCodeView"),
                                                        QStringLiteral("BarType=\"bcCode128\" Zoom=\"2\" ShowText=\"False\""), value));
        QCOMPARE(zoomed.moduleWidth, 2.0);
        QCOMPARE(inkBox(render(zoomed)).width(), 268.0);
        // A box that does not size itself spreads the bars over its width.
        const PreparedItem fixed = prepare(withBarcode(
            QStringLiteral("TfrxBarCodeView"), QStringLiteral("BarType=\"bcCode128\" AutoSize=\"False\" ShowText=\"False\""), value));
        QCOMPARE(inkBox(render(fixed)).width(), 80.0);
        // Turned a quarter: the bars run down the box.
        const PreparedItem turned = prepare(withBarcode(
            QStringLiteral("TfrxBarCodeView"), QStringLiteral("BarType=\"bcCode128\" Rotation=\"90\" ShowText=\"False\""), value));
        const QRectF ink = inkBox(render(turned));
        QCOMPARE(ink.height(), 134.0);
        QCOMPARE(ink.width(), 80.0);
        QCOMPARE(ink.topLeft(), QPointF(30, 30)); // from the box's corner down
    }

    void kindsNotDrawnPrintTheirTextAndTellTheDesigner()
    {
        // An unsupported kind, and a value its kind cannot carry: text, never other bars.
        for (const auto &[attrs, value] : {std::pair{QStringLiteral("BarType=\"bcCodeMSI\""), QStringLiteral("12345")},
                                           std::pair{QStringLiteral("BarType=\"bcCodeEAN13\""), QStringLiteral("AB-12")}}) {
            const PreparedItem it = prepare(withBarcode(QStringLiteral("TfrxBarCodeView"), attrs, value));
            QCOMPARE(int(it.kind), int(PreparedItem::Text));
            QCOMPARE(it.text, value);
            QCOMPARE(scan(render(it)), QString());
        }

        TempDb db;
        TfrxReport r;
        r.SetRoot(TemplateFile::parse(
            withBarcode(QStringLiteral("TfrxBarCodeView"), QStringLiteral("BarType=\"bcCodeMSI\""), QStringLiteral("1"))));
        QCOMPARE(r.UnsupportedBarcodes(), QStringList{QStringLiteral("B（bcCodeMSI）")});
        MessageRecorder messages;
        ModalScript script;
        script.then([](QDialog *) { return 0; });
        r.DesignReport();
        QCOMPARE(script.seen, QStringList{QStringLiteral("frxDesigner")});
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.messages[0].second, int(MessWarning));
        QVERIFY(messages.messages[0].first.contains(QStringLiteral("B（bcCodeMSI）")));
    }
};

QTEST_MAIN(TestBarcodes)
#include "tst_barcodes.moc"
