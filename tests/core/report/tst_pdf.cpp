// Small templates written as shops' files are, loaded as the screens load them, printed to PDF
// and read back (pdftotext, pdftoppm): pages placed by sub-reports, files in a Windows code page
// whatever they declare, turned texts, underline and strike-out, lines that just fit their box.
#include "ReportTestUtil.h"
#include "XmlNode.h"
#include "frxReport.h"
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtMath>
#include <QtTest>

using namespace ReportTest;

namespace {

const double kMargin = 10 * 3.77953; // the pages' margins below, in 96-dpi pixels

QString memo(const QString &name, double left, double top, double w, double h, const QString &text,
             const QString &extra = QString())
{
    return QStringLiteral(
               "<TfrxMemoView Name=\"%1\" Left=\"%2\" Top=\"%3\" Width=\"%4\" Height=\"%5\" %6 Text=\"%7\"/>")
        .arg(name)
        .arg(left)
        .arg(top)
        .arg(w)
        .arg(h)
        .arg(extra, TemplateFile::escape(text));
}

QString band(const QString &kind, const QString &name, double top, double h, const QString &children,
             const QString &extra = QString())
{
    return QStringLiteral("<%1 Name=\"%2\" Left=\"0\" Top=\"%3\" Width=\"700\" Height=\"%4\" %5>%6</%1>")
        .arg(kind, name)
        .arg(top)
        .arg(h)
        .arg(extra, children);
}

QString page(const QString &name, const QString &content)
{
    return QStringLiteral("<TfrxReportPage Name=\"%1\" PaperWidth=\"210\" PaperHeight=\"297\" PaperSize=\"9\" "
                          "LeftMargin=\"10\" RightMargin=\"10\" TopMargin=\"10\" BottomMargin=\"10\">%2</TfrxReportPage>")
        .arg(name, content);
}

QByteArray report(const QStringList &pages)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n<TfrxReport Version=\"6.9\">%1"
                          "</TfrxReport>")
        .arg(pages.join(QString()))
        .toUtf8();
}

// One title band on one page holding the objects.
QByteArray onePage(const QString &objects)
{
    return report({page(QStringLiteral("Page1"), band(QStringLiteral("TfrxReportTitle"), QStringLiteral("T"), 0, 400, objects))});
}

struct Printed {
    int pages = 0;
    QStringList texts; // of the prepared pages
    QString pdf, pdfText;
    QVector<PdfWord> words;
};

// Loads the file as the screens do and prints it to a PDF beside it.
bool print(const QTemporaryDir &dir, const QByteArray &bytes, Printed *out)
{
    const QString path = dir.filePath(QStringLiteral("frT.fr3"));
    writeFile(path, bytes);
    TfrxReport r;
    if (!r.LoadFromFile(path))
        return false;
    out->pdf = dir.filePath(QStringLiteral("frT.pdf"));
    if (!r.ExportPdf(out->pdf))
        return false;
    out->pages = r.PageCount();
    out->texts = r.Prepared().texts();
    out->pdfText = pdfText(out->pdf);
    out->words = pdfWords(out->pdf);
    return !out->pdfText.isEmpty();
}

QRectF unite(const QVector<PdfWord> &words)
{
    QRectF u;
    for (const PdfWord &w : words)
        u = u.united(w.box);
    return u;
}

// Positions (96-dpi pixels) of the rows (or columns) of the picture inside `area` that hold a dark
// run at least `length` long: the strokes of underlines and strike-outs.
QVector<double> strokes(const QImage &img, int scale, const QRectF &area, Qt::Orientation along, double length)
{
    QVector<double> out;
    const QRect a = QRect(QPoint(qFloor(area.left() * scale), qFloor(area.top() * scale)),
                          QPoint(qCeil(area.right() * scale), qCeil(area.bottom() * scale)))
                        .intersected(img.rect());
    const bool rows = along == Qt::Horizontal;
    for (int i = rows ? a.top() : a.left(); i <= (rows ? a.bottom() : a.right()); ++i) {
        int run = 0, best = 0;
        for (int j = rows ? a.left() : a.top(); j <= (rows ? a.right() : a.bottom()); ++j) {
            const QRgb c = rows ? img.pixel(j, i) : img.pixel(i, j);
            run = qGray(c) < 128 ? run + 1 : 0;
            best = std::max(best, run);
        }
        if (best >= length * scale)
            out.append((i + 0.5) / scale);
    }
    return out;
}

} // namespace

class TestPdf : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A page that a sub-report places prints inside that sub-report only, wherever the sub-report
    // sits and even when it is hidden; the report is the one page that holds them.
    void subReportPagesPrintOnlyInsideTheirSubReport_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QStringList>("expected"); // texts in printing order

        auto sub = [](const char *name, double left, const char *target, const QString &extra = QString()) {
            return QStringLiteral("<TfrxSubreport Name=\"%1\" Left=\"%2\" Top=\"20\" Width=\"300\" Height=\"20\" "
                                  "Page=\"%3\" %4/>")
                .arg(QLatin1String(name))
                .arg(left)
                .arg(QLatin1String(target), extra);
        };
        const QString leftRows = band(QStringLiteral("TfrxMasterData"), QStringLiteral("ML"), 20, 20,
                                      memo(QStringLiteral("L"), 0, 0, 200, 20, QStringLiteral("Left [Line#]")),
                                      QStringLiteral("RowCount=\"3\""));
        const QString left = page(QStringLiteral("Page2"), leftRows);
        const QString right = page(QStringLiteral("Page3"), band(QStringLiteral("TfrxMasterData"), QStringLiteral("MR"), 20, 20,
                                                                 memo(QStringLiteral("R"), 0, 0, 200, 20,
                                                                      QStringLiteral("Right [Line#]")),
                                                                 QStringLiteral("RowCount=\"2\"")));
        const QString main = memo(QStringLiteral("Main"), 0, 0, 200, 20, QStringLiteral("Main"));
        auto title = [](const QString &objects) {
            return band(QStringLiteral("TfrxReportTitle"), QStringLiteral("T"), 0, 40, objects);
        };
        const QStringList both = {"Main", "Left 1", "Left 2", "Left 3", "Right 1", "Right 2"};

        QTest::newRow("two on the page itself, after the pages they place")
            << report({left, right, page(QStringLiteral("Page1"), main + sub("S1", 0, "Page2") + sub("S2", 350, "Page3"))})
            << both;
        QTest::newRow("two in a band")
            << report({page(QStringLiteral("Page1"), title(main + sub("S1", 0, "Page2") + sub("S2", 350, "Page3"))), left, right})
            << both;
        QTest::newRow("one of them hidden")
            << report({page(QStringLiteral("Page1"), title(main + sub("S1", 0, "Page2") +
                                                           sub("S2", 350, "Page3", QStringLiteral("Visible=\"False\"")))),
                       left, right})
            << QStringList{"Main", "Left 1", "Left 2", "Left 3"};
        QTest::newRow("one placed by the other")
            << report({page(QStringLiteral("Page1"), title(main + sub("S1", 0, "Page2"))),
                       page(QStringLiteral("Page2"), leftRows + band(QStringLiteral("TfrxReportSummary"), QStringLiteral("SL"),
                                                                     100, 40, sub("S2", 0, "Page3"))),
                       right})
            << both;
    }
    void subReportPagesPrintOnlyInsideTheirSubReport()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        Printed p;
        QVERIFY(print(dir, xml, &p));
        QCOMPARE(p.pages, 1);
        QCOMPARE(p.pdfText.count(QLatin1Char('\f')), 1);
        QCOMPARE(p.texts, expected);
        // On paper: each text once, and nothing else.
        for (const QString &t : expected)
            QVERIFY2(p.pdfText.count(t) == 1, qPrintable(t + QLatin1String(" in ") + p.pdfText));
        QCOMPARE(p.words.size(), expected.join(QLatin1Char(' ')).split(QLatin1Char(' ')).size());
    }

    // Captions in a Windows code page are read as such, in a file that declares UTF-8 as in one
    // that declares nothing, value by value beside UTF-8 ones, with fonts that name no code page.
    void legacyTextsReadTheSameWhateverTheFileDeclares_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("captions");
        auto enc = [](const char *codec, const QString &s) { return QByteArray(QStringEncoder(codec)(s)); };
        auto file = [](const QByteArray &declaration, const QList<QByteArray> &values, const QByteArray &charset) {
            QByteArray objects;
            for (int i = 0; i < values.size(); ++i)
                objects += "<TfrxMemoView Name=\"M" + QByteArray::number(i) + "\" Left=\"0\" Top=\"" +
                           QByteArray::number(i * 24) + "\" Width=\"500\" Height=\"20\" Font.Name=\"Arial\"" +
                           (charset.isEmpty() ? QByteArray() : " Font.Charset=\"" + charset + "\"") + " Text=\"" +
                           values[i] + "\"/>";
            return declaration + "<TfrxReport Version=\"4.7\"><TfrxReportPage Name=\"Page1\" PaperWidth=\"210\" "
                                 "PaperHeight=\"297\"><TfrxReportTitle Name=\"T\" Left=\"0\" Top=\"0\" Width=\"700\" "
                                 "Height=\"200\">" + objects + "</TfrxReportTitle></TfrxReportPage></TfrxReport>";
        };
        const QByteArray utf8 = "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n";
        const QStringList russian = {"Итого:", "Дата", "Сумма", "ИТОГО 1933,08", "Наименование товара"};
        const QStringList chinese = {"收衣单", "合计：", "顾客电话", "取衣日期"};
        QList<QByteArray> cp1251, gb;
        for (const QString &s : russian)
            cp1251.append(enc("windows-1251", s));
        for (const QString &s : chinese)
            gb.append(enc("GB18030", s));
        for (const auto &[declared, decl] : {std::pair("declared utf-8", utf8), std::pair("undeclared", QByteArray())}) {
            const QByteArray d(declared);
            QTest::newRow(d + ", cp1251, default charset") << file(decl, cp1251, "1") << russian;
            QTest::newRow(d + ", cp1251, no charset") << file(decl, cp1251, QByteArray()) << russian;
            QTest::newRow(d + ", GB18030, default charset") << file(decl, gb, "1") << chinese;
            // A rare character alone reads as two Cyrillic letters too: the file's other values decide.
            QTest::newRow(d + ", GB18030, a rare character alone")
                << file(decl, {gb[0], enc("GB18030", QStringLiteral("貂"))}, "1") << QStringList{"收衣单", "貂"};
            QTest::newRow(d + ", cp1251 beside utf-8")
                << file(decl, {cp1251[0], QStringLiteral("收衣单").toUtf8(), cp1251[1]}, "1")
                << QStringList{"Итого:", "收衣单", "Дата"};
        }
        QTest::newRow("declared windows-1251")
            << file("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n", cp1251, "1") << russian;
    }
    void legacyTextsReadTheSameWhateverTheFileDeclares()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, captions);
        QTemporaryDir dir;
        Printed p;
        QVERIFY(print(dir, bytes, &p));
        QCOMPARE(p.pages, 1);
        QCOMPARE(p.texts, captions);
        for (const QString &c : captions)
            QVERIFY2(p.pdfText.contains(c), qPrintable(c + QLatin1String(" in ") + p.pdfText));
    }

    // Rotation turns a text counter-clockwise about its box's centre: a quarter turn runs its
    // lines up the box, the second line to the right of the first; a slanted one stays centred.
    void turnedTextsPrintTurned_data()
    {
        QTest::addColumn<int>("angle");
        QTest::addColumn<QSizeF>("size");
        QTest::newRow("level") << 0 << QSizeF(240, 50);
        QTest::newRow("90") << 90 << QSizeF(50, 240);
        QTest::newRow("180") << 180 << QSizeF(240, 50);
        QTest::newRow("270") << 270 << QSizeF(50, 240);
        QTest::newRow("45") << 45 << QSizeF(200, 200);
        QTest::newRow("-90 as 270") << -90 << QSizeF(50, 240);
    }
    void turnedTextsPrintTurned()
    {
        QFETCH(int, angle);
        QFETCH(QSizeF, size);
        QTemporaryDir dir;
        Printed p;
        QVERIFY(print(dir,
                      onePage(memo(QStringLiteral("R"), 100, 50, size.width(), size.height(),
                                   QStringLiteral("Alpha Beta\r\nGamma Delta"),
                                   QStringLiteral("Font.Name=\"Arial\" Font.Height=\"-16\" Rotation=\"%1\"").arg(angle))),
                      &p));
        QCOMPARE(p.pages, 1);
        QCOMPARE(p.texts, QStringList{QStringLiteral("Alpha Beta\r\nGamma Delta")});
        const QRectF box(kMargin + 100, kMargin + 50, size.width(), size.height());
        const QRectF all = unite(p.words);
        QVERIFY2(box.adjusted(-1, -1, 1, 1).contains(all), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(all.x()).arg(all.y()).arg(all.width()).arg(all.height())));
        if (angle % 90 != 0) {
            // pdftotext reads a slanted text in pieces; its ink shows where it went: two short lines
            // on the diagonal, as wide as high, about the box's centre.
            const int scale = 2;
            const QImage img = pdfImage(p.pdf, scale);
            QVERIFY(!img.isNull());
            QRectF ink;
            for (int y = qFloor(box.top() * scale); y < box.bottom() * scale; ++y)
                for (int x = qFloor(box.left() * scale); x < box.right() * scale; ++x)
                    if (qGray(img.pixel(x, y)) < 128)
                        ink = ink.united(QRectF(x / double(scale), y / double(scale), 1.0 / scale, 1.0 / scale));
            QVERIFY(ink.width() > 60);
            QVERIFY(std::abs(ink.width() - ink.height()) < 0.15 * ink.width());
            // (the second line is the longer, and letters sit high in their lines)
            QVERIFY((ink.center() - box.center()).manhattanLength() < 10);
            return;
        }
        QStringList text;
        QHash<QString, PdfWord> word;
        for (const PdfWord &w : p.words) {
            text.append(w.text);
            word.insert(w.text, w);
            // Each word lies along the way it reads.
            QCOMPARE(w.box.height() > w.box.width(), angle % 180 != 0);
        }
        QCOMPARE(text, QStringList({"Alpha", "Beta", "Gamma", "Delta"}));
        const double rad = qDegreesToRadians(double(angle));
        const QPointF reads(std::cos(rad), -std::sin(rad)), next(std::sin(rad), std::cos(rad));
        // How far a word's near edge (or its centre) is along a direction.
        auto along = [](QPointF v, QPointF dir) { return v.x() * dir.x() + v.y() * dir.y(); };
        auto edge = [&](const QString &w, QPointF dir) {
            const QRectF b = word[w].box;
            return std::min({along(b.topLeft(), dir), along(b.topRight(), dir), along(b.bottomLeft(), dir),
                             along(b.bottomRight(), dir)});
        };
        QVERIFY(edge(QStringLiteral("Beta"), reads) > edge(QStringLiteral("Alpha"), reads) + 40);
        QVERIFY(std::abs(edge(QStringLiteral("Beta"), next) - edge(QStringLiteral("Alpha"), next)) < 1);
        // The second line starts level with the first, a line further on across the reading.
        QVERIFY(std::abs(edge(QStringLiteral("Gamma"), reads) - edge(QStringLiteral("Alpha"), reads)) < 1);
        QVERIFY(edge(QStringLiteral("Gamma"), next) > edge(QStringLiteral("Alpha"), next) + 16);
        // The first line starts at the box's top left corner as turned with the text.
        const QPointF corner = angle == 0 ? box.topLeft() : angle == 90 ? box.bottomLeft()
                               : angle == 180                ? box.bottomRight()
                                                             : box.topRight();
        QVERIFY(std::abs(edge(QStringLiteral("Alpha"), reads) - along(corner, reads) - 2) < 1.5); // GapX
        QVERIFY(std::abs(edge(QStringLiteral("Alpha"), next) - along(corner, next) - 1) < 2);     // GapY
    }

    // Font.Style bits 4 and 8 draw a line under the text and one through it, as long as the text,
    // through the gaps of a justified line too and turned with a turned text.
    void underlineAndStrikeOutAreDrawn_data()
    {
        QTest::addColumn<QString>("attrs");
        QTest::addColumn<bool>("under");
        QTest::addColumn<bool>("through");
        const QString arial = QStringLiteral("Font.Name=\"Arial\" Font.Height=\"-16\" ");
        QTest::newRow("plain") << arial << false << false;
        QTest::newRow("underline") << arial + QStringLiteral("Font.Style=\"4\"") << true << false;
        QTest::newRow("strike-out") << arial + QStringLiteral("Font.Style=\"8\"") << false << true;
        QTest::newRow("bold, both") << arial + QStringLiteral("Font.Style=\"13\"") << true << true;
        QTest::newRow("older set") << arial + QStringLiteral("Font.Style=\"[fsUnderline]\"") << true << false;
        QTest::newRow("Chinese font") << QStringLiteral("Font.Name=\"宋体\" Font.Height=\"-16\" Font.Style=\"12\"") << true
                                      << true;
        QTest::newRow("justified") << arial + QStringLiteral("Font.Style=\"4\" HAlign=\"haBlock\"") << true << false;
        QTest::newRow("quarter turn") << arial + QStringLiteral("Font.Style=\"4\" Rotation=\"90\"") << true << false;
    }
    void underlineAndStrikeOutAreDrawn()
    {
        QFETCH(QString, attrs);
        QFETCH(bool, under);
        QFETCH(bool, through);
        const bool justified = attrs.contains(QLatin1String("haBlock"));
        const bool upright = attrs.contains(QLatin1String("Rotation"));
        // A justified text wraps in its narrow box, its first line stretched to the width.
        const QString text = justified ? QStringLiteral("Alpha Beta Gamma Delta Epsilon") : QStringLiteral("Alpha 收衣 Beta");
        const QSizeF size = justified ? QSizeF(230, 60) : upright ? QSizeF(40, 240) : QSizeF(240, 40);
        QTemporaryDir dir;
        Printed p;
        QVERIFY(print(dir, onePage(memo(QStringLiteral("U"), 100, 50, size.width(), size.height(), text, attrs)), &p));
        QCOMPARE(p.pages, 1);
        QCOMPARE(p.texts, QStringList{text});
        QVERIFY(p.pdfText.contains(QLatin1String("Alpha")));
        const int scale = 3;
        const QImage img = pdfImage(p.pdf, scale);
        QVERIFY(!img.isNull());
        const QRectF all = unite(p.words);
        const Qt::Orientation along = upright ? Qt::Vertical : Qt::Horizontal;
        const double length = upright ? all.height() : all.width();
        bool foundUnder = false, foundThrough = false;
        for (double at : strokes(img, scale, all.adjusted(-2, -4, 2, 4), along, 0.95 * length)) {
            // Where the stroke crosses the word it runs along: below its middle, or through it.
            for (const PdfWord &w : p.words) {
                const double from = upright ? w.box.left() : w.box.top(), to = upright ? w.box.right() : w.box.bottom();
                if (at < from - 4 || at > to + 4)
                    continue;
                const double rel = (at - (from + to) / 2) / (to - from); // toward the letters' feet
                foundUnder = foundUnder || rel > 0.2;
                foundThrough = foundThrough || std::abs(rel) <= 0.2;
            }
        }
        QCOMPARE(foundUnder, under);
        QCOMPARE(foundThrough, through);
    }

    // A box whose height holds its lines at the font's size shows them all whole, though the font
    // drawn for it (a Chinese one for 宋体) has taller lines; lines beyond that are cut at its edge.
    void linesThatFitTheirBoxAreShownWhole_data()
    {
        QTest::addColumn<QString>("font");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<double>("height");
        QTest::addColumn<int>("shown");
        const QString song = QStringLiteral("宋体"), arial = QStringLiteral("Arial");
        // Heights: lines × 13 + the line spacing (2) between them + the gaps (1) above and below.
        QTest::newRow("two-line heading") << song << QStringList{"收衣单据标题", "第二行副标题"} << 30.0 << 2;
        QTest::newRow("three lines, Chinese")
            << song << QStringList{"衬衫干洗", "羽绒服水洗", "西裤熨烫"} << 45.0 << 3;
        QTest::newRow("HAlign lines") << arial << QStringList{"HAlign = haLeft", "HAlign = haCenter", "HAlign = haRight"}
                                      << 45.0 << 3;
        QTest::newRow("one line, low box") << song << QStringList{"单行 Single"} << 15.0 << 1;
        QTest::newRow("more lines than it holds") << song << QStringList{"第一行", "第二行", "第三行", "第四行"} << 30.0 << 2;
    }
    void linesThatFitTheirBoxAreShownWhole()
    {
        QFETCH(QString, font);
        QFETCH(QStringList, lines);
        QFETCH(double, height);
        QFETCH(int, shown);
        const QString text = lines.join(QLatin1String("\r\n"));
        QTemporaryDir dir;
        Printed p;
        QVERIFY(print(dir,
                      onePage(memo(QStringLiteral("H"), 100, 50, 300, height, text,
                                   QStringLiteral("Font.Name=\"%1\" Font.Height=\"-13\"").arg(font))),
                      &p));
        QCOMPARE(p.pages, 1);
        QCOMPARE(p.texts, QStringList{text});
        const QRectF box(kMargin + 100, kMargin + 50, 300, height);
        // The words of each line in turn, as pdftotext reads them.
        QVector<QRectF> lineBoxes;
        int w = 0;
        for (const QString &line : lines) {
            QRectF b;
            for (const QString &token : line.split(QLatin1Char(' '))) {
                QVERIFY2(w < p.words.size() && p.words[w].text == token, qPrintable(token + QLatin1String(" in ") + p.pdfText));
                b = b.united(p.words[w++].box);
            }
            lineBoxes.append(b);
        }
        for (int i = 0; i < lineBoxes.size(); ++i) {
            const bool inside = box.adjusted(0, -1, 0, 1).contains(lineBoxes[i]);
            QVERIFY2(inside == (i < shown), qPrintable(QStringLiteral("line %1: %2..%3 in a box %4..%5")
                                                          .arg(i + 1)
                                                          .arg(lineBoxes[i].top())
                                                          .arg(lineBoxes[i].bottom())
                                                          .arg(box.top())
                                                          .arg(box.bottom())));
            if (i > 0 && i < shown) // no closer than the font's size
                QVERIFY(lineBoxes[i].center().y() - lineBoxes[i - 1].center().y() >= 13 - 0.5);
        }
        // Nothing is drawn outside the box: what it does not hold is cut at its edge.
        const int scale = 2;
        const QImage img = pdfImage(p.pdf, scale);
        QVERIFY(!img.isNull());
        int inkIn = 0, inkOut = 0;
        const QRectF near = box.adjusted(-20, -20, 20, 20), edge = box.adjusted(-1, -1, 1, 1);
        for (int y = qFloor(near.top() * scale); y < near.bottom() * scale; ++y)
            for (int x = qFloor(near.left() * scale); x < near.right() * scale; ++x)
                if (qGray(img.pixel(x, y)) < 160)
                    ++(edge.contains(QPointF((x + 0.5) / scale, (y + 0.5) / scale)) ? inkIn : inkOut);
        QVERIFY(inkIn > 0);
        QCOMPARE(inkOut, 0);
    }
};

QTEST_MAIN(TestPdf)
#include "tst_pdf.moc"
