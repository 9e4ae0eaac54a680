// The template file (encodings, compression, what is kept on save), the expressions and display
// formats of text boxes, and the barcode encodings.
#include "Barcode.h"
#include "Clock.h"
#include "ReportTestUtil.h"
#include "XmlNode.h"
#include "frxReport.h"
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>
#include <zlib.h>

using namespace ReportTest;

namespace {

QByteArray gzip(const QByteArray &in)
{
    z_stream zs{};
    deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(int(compressBound(uLong(in.size()))) + 64, '\0');
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
    zs.avail_in = uInt(in.size());
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = uInt(out.size());
    deflate(&zs, Z_FINISH);
    out.truncate(int(zs.total_out));
    deflateEnd(&zs);
    return out;
}

// One title band holding the given objects, on an A4 page.
QString oneBand(const QString &objects)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n<TfrxReport Version=\"6.9\">"
                          "<TfrxReportPage Name=\"Page1\"><TfrxReportTitle Name=\"T\" Left=\"0\" Top=\"0\" "
                          "Width=\"700\" Height=\"40\">%1</TfrxReportTitle></TfrxReportPage></TfrxReport>")
        .arg(objects);
}

QString textOf(const PreparedReport &r, const QString &name)
{
    for (const PreparedPage &p : r.pages)
        for (const PreparedItem &it : p.items)
            if (it.name == name)
                return it.text;
    return QStringLiteral("<missing>");
}

} // namespace

class TestTemplate : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Rows pair the bytes of a template file with the text box text and font name expected after
    // loading; the good rows all encode the same one-band report.
    void loadsEveryEncodingAndTreatsBadFilesAsMissing_data()
    {
        // The text holds character references for the angle brackets, so a correct load must
        // decode them to "<1>".
        const QString xml = oneBand(QStringLiteral("<TfrxMemoView Name=\"M\" Left=\"0\" Top=\"0\" Width=\"200\" "
                                                   "Height=\"20\" Font.Name=\"宋体\" Text=\"收衣单 &#60;1&#62;\"/>"));
        // The same document as GB18030 bytes while still declaring utf-8, so the loader must
        // notice bytes that are not valid UTF-8.
        QByteArray gb = QStringEncoder("GB18030")(xml);
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text"); // null: the file does not load
        QTest::addColumn<QString>("font"); // null: not checked
        const QString ok = QStringLiteral("收衣单 <1>"), song = QStringLiteral("宋体");
        QTest::newRow("utf-8") << xml.toUtf8() << ok << song;
        QTest::newRow("utf-8 with BOM") << QByteArray("\xEF\xBB\xBF") + xml.toUtf8() << ok << song;
        QTest::newRow("gb18030 of old files") << gb << ok << song;
        QTest::newRow("gzip") << gzip(xml.toUtf8()) << ok << song;
        // Decompression has to come before the encoding is judged, since the gzip bytes hide the
        // GB18030 text.
        QTest::newRow("gzip of gb18030") << gzip(gb) << ok << song;

        // Old designers wrote texts in UTF-8 but font names and scripts in the Windows code page.
        auto enc = [](const char *codec, const QString &s) { return QByteArray(QStringEncoder(codec)(s)); };
        // Builds the file from raw byte pieces so each attribute can carry its own encoding;
        // Font.Charset holds the code page number the loader may use to decode the font name.
        auto mixed = [](const QByteArray &charset, const QByteArray &font, const QByteArray &text,
                        const QByteArray &script) {
            return "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n<TfrxReport Version=\"4.7\" "
                   "ScriptText.Text=\"" + script + "\"><TfrxReportPage Name=\"Page1\"><TfrxReportTitle Name=\"T\" "
                   "Left=\"0\" Top=\"0\" Width=\"700\" Height=\"40\"><TfrxMemoView Name=\"M\" Left=\"0\" Top=\"0\" "
                   "Width=\"200\" Height=\"20\" Font.Charset=\"" + charset + "\" Font.Name=\"" + font +
                   "\" Text=\"" + text + "\"/></TfrxReportTitle></TfrxReportPage></TfrxReport>";
        };
        // The text is UTF-8 while the font name and script are GB18030 under charset 134; both
        // must come out decoded.
        QTest::newRow("utf-8 text, GBK font and script")
            << mixed("134", enc("GB18030", song), QStringLiteral("收衣单").toUtf8(), enc("GB18030", QStringLiteral("// 打印")))
            << QStringLiteral("收衣单") << song;
        QTest::newRow("utf-8 text, cp1251 script")
            << mixed("204", "Arial", QStringLiteral("Итого: 1933,08").toUtf8(), enc("windows-1251", QStringLiteral("// Итог")))
            << QStringLiteral("Итого: 1933,08") << QStringLiteral("Arial");
        // "Итог" in cp1251 is also two valid GBK characters: the fonts' charset decides.
        QTest::newRow("whole file cp1251")
            << mixed("204", enc("windows-1251", QStringLiteral("Курьер")), enc("windows-1251", QStringLiteral("Итог")), "")
            << QStringLiteral("Итог") << QStringLiteral("Курьер");
        QTest::newRow("whole file cp1252")
            << mixed("0", "Arial", enc("windows-1252", QStringLiteral("Endereço")), "") << QStringLiteral("Endereço")
            << QStringLiteral("Arial");
        // A value cut in the middle of a character costs that character, not the file.
        QTest::newRow("broken GBK value") << mixed("134", enc("GB18030", song).chopped(1), "OK", "")
                                          << QStringLiteral("OK") << QString();
        // The expected text shows the control byte printed as a space.
        QTest::newRow("control character in a value")
            << mixed("1", "Arial", QByteArray("A\x01" "B"), "") << QStringLiteral("A B") << QStringLiteral("Arial");

        // Only the first 20 bytes of the gzip stream: a header but no complete data.
        QTest::newRow("truncated gzip") << gzip(xml.toUtf8()).left(20) << QString() << QString();
        // Bytes that are neither XML nor gzip.
        QTest::newRow("encrypted") << QByteArray::fromHex("a3f1007b9c2e44d1ffee0102030405c0de") << QString() << QString();
        QTest::newRow("not a report") << QByteArray("<html><body>x</body></html>") << QString() << QString();
        // Half of the document, so tags are left open.
        QTest::newRow("broken xml") << xml.toUtf8().left(xml.toUtf8().size() / 2) << QString() << QString();
        QTest::newRow("empty file") << QByteArray() << QString() << QString();
    }
    // Writes each row's bytes to a temporary file, loads and prepares them, and checks the outcome
    // against the row.
    void loadsEveryEncodingAndTreatsBadFilesAsMissing()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(QString, font);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("frT.fr3"));
        writeFile(path, bytes);
        TfrxReport r;
        // LoadFromFile succeeds exactly when the row expects a text.
        QCOMPARE(r.LoadFromFile(path), !text.isNull());
        // Prepared even after a failed load, which must leave an empty report with no pages.
        r.PrepareReport();
        if (!text.isNull()) {
            QCOMPARE(textOf(r.Prepared(), QStringLiteral("M")), text);
            if (!font.isNull())
                QCOMPARE(r.Root()->findByName(QStringLiteral("M"))->attr(QStringLiteral("Font.Name")), font);
            QVERIFY(r.LoadError().isEmpty());
        } else {
            QVERIFY(r.IsEmpty());
            QCOMPARE(r.PageCount(), 0);
            QVERIFY(!r.LoadError().isEmpty()); // said when the screens print it
        }
        // A file that is not there is no error.
        QVERIFY(!r.LoadFromFile(dir.filePath(QStringLiteral("frNone.fr3"))));
        QVERIFY(r.LoadError().isEmpty());
    }

    // Loads a hand-written file and saves it again; the saved text must equal the input character
    // for character, including the comment, the unknown Foo.Bar attribute, the Memo.text spelling,
    // character references, indentation and newlines.
    void savingKeepsWhatTheEngineDoesNotRead()
    {
        // Scripts, a chart the engine cannot draw, picture data, old attribute spellings and comments.
        const QString xml = QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n"
            "<TfrxReport Version=\"4.7\" ReportOptions.Name=\"旧报表\" ScriptText.Text=\"begin&#13;&#10;  x := 1;&#13;&#10;end.\" "
            "PropData=\"0844617461736574730100\">\n"
            "  <!-- written by hand -->\n"
            "  <TfrxDataPage Name=\"Data\" Height=\"1000\" Left=\"0\" Top=\"0\" Width=\"1000\"/>\n"
            "  <TfrxReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\" Columns=\"1\" Foo.Bar=\"x y\">\n"
            "    <TfrxMasterData Name=\"MasterData1\" Top=\"50\" Width=\"700\" Height=\"20\" DataSetName=\"frxDM\" "
            "OnBeforePrint=\"MasterData1OnBeforePrint\">\n"
            "      <TfrxMemoView Name=\"Memo1\" Left=\"0\" Top=\"0\" Width=\"100\" Height=\"20\" Memo.text=\"A&#34;B\" "
            "Highlight.Condition=\"&#60;Value&#62; &#62; 0\"/>\n"
            "      <TfrxChartView Name=\"Chart1\" Left=\"100\" Top=\"0\" Width=\"100\" Height=\"20\">\n"
            "        <TfrxSeriesItem InheritSeries=\"False\" XSource=\"frxDM.&#34;F_name&#34;\"/>\n"
            "      </TfrxChartView>\n"
            "    </TfrxMasterData>\n"
            "  </TfrxReportPage>\n"
            "</TfrxReport>\n");
        QTemporaryDir dir;
        const QString in = dir.filePath(QStringLiteral("in.fr3")), out = dir.filePath(QStringLiteral("out.fr3"));
        writeFile(in, xml.toUtf8());
        TfrxReport r;
        QVERIFY(r.LoadFromFile(in));
        QVERIFY(r.SaveToFile(out));
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Read back as UTF-8 so the Chinese report name compares as text.
        const QString saved = QString::fromUtf8(f.readAll());
        // Our own writing of the same tree is the same text, and nothing was dropped.
        QCOMPARE(saved, xml);

        // Escapes survive a write and a read.
        XmlNode n(QStringLiteral("X"));
        // Holds each character that needs escaping in an attribute (quote, angle brackets,
        // ampersand, CR, LF, tab) plus non-ASCII text.
        const QString tricky = QStringLiteral("a\"b<c>&d\r\ne\tf 中文");
        n.setAttr(QStringLiteral("Text"), tricky);
        auto back = TemplateFile::parse(TemplateFile::serialize(n));
        QVERIFY(back);
        // Read as "text" though set as "Text", so attribute lookup is expected to ignore case.
        QCOMPARE(back->attr(QStringLiteral("text")), tricky);
    }

    // Each row is one text box's attributes and what it prints against the one-row table, variable
    // and fixed clock set up in the test slot.
    void textExpressionsAndFormats_data()
    {
        QTest::addColumn<QString>("memo"); // attributes of one text box besides its geometry
        QTest::addColumn<QString>("expected");
        auto row = [](const char *name, const QString &memo, const QString &expected) {
            QTest::newRow(name) << memo << expected;
        };
        // Escapes the expression so its quotes survive inside an XML attribute value.
        auto text = [](const QString &t) { return QStringLiteral("Text=\"%1\"").arg(TemplateFile::escape(t)); };
        row("field", text(QStringLiteral("[frxDM.\"F_code\"]")), QStringLiteral("XY001"));
        row("literal around fields", text(QStringLiteral("单号：[frxDM.\"F_code\"]，[frxDM.\"F_KHname\"]")),
            QStringLiteral("单号：XY001，王小明"));
        // Angle brackets mark a field inside a bracket expression: 25.5 * 3 = 76.5.
        row("angle brackets", text(QStringLiteral("[<frxDM.\"F_price\"> * <frxDM.\"F_amount\">]")), QStringLiteral("76.5"));
        // Division is not integer: (1 + 2) * 3 - 10 / 4 = 9 - 2.5 = 6.5.
        row("arithmetic", text(QStringLiteral("[(1 + 2) * 3 - 10 / 4]")), QStringLiteral("6.5"));
        row("unary minus", text(QStringLiteral("[-5 + 2]")), QStringLiteral("-3"));
        row("text join", text(QStringLiteral("['共' + 'x' + <frxDM.\"F_code\">]")), QStringLiteral("共xXY001"));
        row("IIF true", text(QStringLiteral("[IIF(<frxDM.\"F_IFqz\">, '已取走', '未取走')]")), QStringLiteral("已取走"));
        // 25.5 >= 30 is false, so the second branch prints.
        row("IIF comparison", text(QStringLiteral("[IIF(<frxDM.\"F_price\"> >= 30, '贵', '平')]")), QStringLiteral("平"));
        row("FormatFloat", text(QStringLiteral("[FormatFloat('0.00', 3.14159)]")), QStringLiteral("3.14"));
        // #n starts a number format after the expression; %2.2f gives two decimals of 25.5.
        row("printf format", text(QStringLiteral("[frxDM.\"F_price\" #n%2.2f]")), QStringLiteral("25.50"));
        // %n adds thousands grouping, so 12345.6 becomes 12,345.60.
        row("grouped printf", text(QStringLiteral("[frxDM.\"F_total\" #n%2.2n]")), QStringLiteral("12,345.60"));
        row("picture format", text(QStringLiteral("[frxDM.\"F_total\" #n,0.00]")), QStringLiteral("12,345.60"));
        row("date", text(QStringLiteral("[Date]")), QStringLiteral("2024-03-05"));
        // After #d, yyyy, mm and dd are the year, month and day of the fixed clock.
        row("date format", text(QStringLiteral("[Date #dyyyy年mm月dd日]")), QStringLiteral("2024年03月05日"));
        // nn is minutes, so the fixed 14:30:15 prints 14:30.
        row("time minutes", text(QStringLiteral("[Time #dhh:nn]")), QStringLiteral("14:30"));
        // mm right after hh is read as minutes, not month: the field's 10:20:30 prints 10:20 while
        // the earlier mm stays the month.
        row("hour then mm", text(QStringLiteral("[frxDM.\"F_beginDate\" #dyyyy-mm-dd hh:mm]")),
            QStringLiteral("2024-01-05 10:20"));
        // An expression that cannot be evaluated drops its whole bracket and keeps the literal
        // text around it.
        row("unknown function prints nothing", text(QStringLiteral("a[Foo(1)]b")), QStringLiteral("ab"));
        row("unknown field prints nothing", text(QStringLiteral("a[frxDM.\"F_none\"]b")), QStringLiteral("ab"));
        row("unbound dataset prints nothing", text(QStringLiteral("a[frxDD.\"F_code\"]b")), QStringLiteral("ab"));
        // Without a closing bracket nothing is evaluated and the text prints as written.
        row("unclosed bracket is text", text(QStringLiteral("a[b")), QStringLiteral("a[b"));
        row("line break", QStringLiteral("Text=\"a&#13;&#10;b\""), QStringLiteral("a\r\nb"));
        row("old attribute name", QStringLiteral("Memo.Text=\"[frxDM.&#34;F_code&#34;]\""), QStringLiteral("XY001"));
        // Its UTF-8 bytes written one by one: "Итого".
        row("old UTF-8 bytes", QStringLiteral("Memo.UTF8=\"&#208;&#152;&#209;&#130;&#208;&#190;&#208;&#179;&#208;&#190;\""),
            QStringLiteral("Итого"));
        row("old UTF-8 text", QStringLiteral("Memo.UTF8=\"收衣 [frxDM.&#34;F_code&#34;]\""), QStringLiteral("收衣 XY001"));
        // With AllowExpressions off the bracket prints as written.
        row("expressions off", QStringLiteral("AllowExpressions=\"False\" Text=\"[frxDM.&#34;F_code&#34;]\""),
            QStringLiteral("[frxDM.\"F_code\"]"));
        // DataSetName and DataField print the field's value in place of the Text "x".
        row("data field", QStringLiteral("DataSetName=\"frxDM\" DataField=\"F_KHname\" Text=\"x\""),
            QStringLiteral("王小明"));
        // The box's format applies to each expression's value, not to the literal text before it.
        row("memo numeric format", QStringLiteral("DisplayFormat.Kind=\"fkNumeric\" DisplayFormat.FormatStr=\"%2.2n\" ") +
                                       text(QStringLiteral("合计：[frxDM.\"F_total\"]")),
            QStringLiteral("合计：12,345.60"));
        // A numeric format meeting a text value leaves that value as it is.
        row("memo format leaves text alone", QStringLiteral("DisplayFormat.Kind=\"fkNumeric\" DisplayFormat.FormatStr=\",0.00\" ") +
                                                 text(QStringLiteral("[frxDM.\"F_code\"]")),
            QStringLiteral("XY001"));
        row("memo date format", QStringLiteral("DisplayFormat.Kind=\"fkDateTime\" DisplayFormat.FormatStr=\"yyyy-mm-dd\" ") +
                                    text(QStringLiteral("[frxDM.\"F_beginDate\"]")),
            QStringLiteral("2024-01-05"));
        // The boolean format lists the false text and then the true one; F_IFqz is true.
        row("memo boolean format", QStringLiteral("DisplayFormat.Kind=\"fkBoolean\" DisplayFormat.FormatStr=\"未取走,已取走\" ") +
                                       text(QStringLiteral("[frxDM.\"F_IFqz\"]")),
            QStringLiteral("已取走"));
        // Russian and Portuguese layouts print their own separators.
        const QString comma = QStringLiteral("DisplayFormat.Kind=\"fkNumeric\" DisplayFormat.DecimalSeparator=\",\" "
                                             "DisplayFormat.ThousandSeparator=\" \" ");
        // %2.2f with the layout's decimal comma: 1933.08 prints as 1933,08.
        row("decimal comma", comma + QStringLiteral("DisplayFormat.FormatStr=\"%2.2f\" ") + text(QStringLiteral("[1933.08]")),
            QStringLiteral("1933,08"));
        // The format's suffix " руб." follows the number inside the expression and the text's own
        // period follows that, hence two periods.
        row("both separators", comma + QStringLiteral("DisplayFormat.FormatStr=\"%2.2n руб.\" ") +
                                   text(QStringLiteral("Итого: [frxDM.\"F_total\"].")),
            QStringLiteral("Итого: 12 345,60 руб.."));
        // The box's separators also replace those of a picture format written after #n.
        row("separators in a bracket format", comma + text(QStringLiteral("[frxDM.\"F_total\" #n#,##0.00]")),
            QStringLiteral("12 345,60"));
        // A zero value with HideZeros on prints an empty text.
        row("hide zeros", QStringLiteral("HideZeros=\"True\" ") + text(QStringLiteral("[frxDM.\"F_zero\"]")), QString());
        row("report variable", text(QStringLiteral("[ShopName]")), QStringLiteral("干净洗衣"));
    }
    // Binds a single-row table as frxDM, sets one report variable and prepares a report holding
    // only the row's text box.
    void textExpressionsAndFormats()
    {
        QFETCH(QString, memo);
        QFETCH(QString, expected);
        // Fixed before preparing so Date and Time read a known moment.
        Clock::setFixed(QDateTime(QDate(2024, 3, 5), QTime(14, 30, 15)));
        // Field names, row values and FieldType codes line up by position.
        TableSource src({QStringLiteral("F_code"), QStringLiteral("F_KHname"), QStringLiteral("F_price"),
                         QStringLiteral("F_amount"), QStringLiteral("F_total"), QStringLiteral("F_IFqz"),
                         QStringLiteral("F_beginDate"), QStringLiteral("F_zero")},
                        {{QStringLiteral("XY001"), QStringLiteral("王小明"), 25.5, 3.0, 12345.6, true,
                          QStringLiteral("2024-01-05 10:20:30"), 0.0}},
                        {int(FieldType::String), int(FieldType::String), int(FieldType::Float), int(FieldType::Float),
                         int(FieldType::Float), int(FieldType::Boolean), int(FieldType::DateTime),
                         int(FieldType::Float)});
        TfrxReport r;
        r.SetRoot(TemplateFile::parse(
            oneBand(QStringLiteral("<TfrxMemoView Name=\"M\" Left=\"0\" Top=\"0\" Width=\"300\" Height=\"20\" %1/>")
                        .arg(memo))));
        r.SetSource(QStringLiteral("frxDM"), &src);
        r.SetVariable(QStringLiteral("ShopName"), QStringLiteral("干净洗衣"));
        r.PrepareReport();
        // Cleared before the compare, since a failing QCOMPARE returns from the slot and would
        // leave the clock fixed for later tests.
        Clock::setFixed(QDateTime());
        QCOMPARE(textOf(r.Prepared(), QStringLiteral("M")), expected);
    }

    // Two boxes, one using set notation and named constants, one using plain numbers, must prepare
    // to the same styles.
    void oldAndNewSpellingsOfStylesReadAlike()
    {
        TfrxReport r;
        r.SetRoot(TemplateFile::parse(oneBand(QStringLiteral(
            "<TfrxMemoView Name=\"Old\" Left=\"0\" Top=\"0\" Width=\"100\" Height=\"20\" Font.Style=\"[fsBold,fsItalic]\" "
            "Frame.Typ=\"[ftLeft,ftBottom]\" HAlign=\"2\" VAlign=\"vaBottom\" Color=\"clSilver\" Font.Height=\"-16\" "
            "Font.Name=\"楷体_GB2312\" Text=\"x\"/>"
            "<TfrxMemoView Name=\"New\" Left=\"0\" Top=\"0\" Width=\"100\" Height=\"20\" Font.Style=\"3\" Frame.Typ=\"9\" "
            "HAlign=\"haCenter\" VAlign=\"1\" Color=\"12632256\" Font.Height=\"-16\" Font.Name=\"宋体\" Text=\"x\"/>"))));
        r.PrepareReport();
        const auto &items = r.Prepared().pages[0].items;
        QCOMPARE(items.size(), 2);
        for (const PreparedItem &it : items) {
            QVERIFY(it.font.bold() && it.font.italic() && !it.font.underline());
            // Font.Height -16 gives a 16-pixel font; the sign is dropped.
            QCOMPARE(it.font.pixelSize(), 16);
            // Missing Chinese fonts fall back to an installed Chinese one.
            QCOMPARE(it.font.family(), ReportProps::cjkFamily());
            // [ftLeft,ftBottom] and 9 both give bits 1 and 8.
            QCOMPARE(it.frame.typ, 1 | 8);
            QCOMPARE(it.hAlign, int(ReportProps::haCenter));
            QCOMPARE(it.vAlign, int(ReportProps::vaBottom));
            // clSilver and 12632256 (0xC0C0C0) both give grey 192, 192, 192.
            QCOMPARE(it.fill, QColor(192, 192, 192));
        }
    }

    // Rows map a Windows font name to the face expected to stand in for it; an empty family means
    // the name resolves to the installed Chinese face.
    void fontsMissingHereDrawWithMetricCompatibleFaces_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("family"); // empty: the Chinese font
        QTest::newRow("Arial") << QStringLiteral("Arial") << QStringLiteral("Liberation Sans");
        QTest::newRow("Times New Roman") << QStringLiteral("Times New Roman") << QStringLiteral("Liberation Serif");
        QTest::newRow("Courier New") << QStringLiteral("Courier New") << QStringLiteral("Liberation Mono");
        QTest::newRow("Helvetica") << QStringLiteral("Helvetica") << QStringLiteral("Nimbus Sans");
        QTest::newRow("Chinese name") << QStringLiteral("宋体") << QString();
        QTest::newRow("Chinese font by its Latin name") << QStringLiteral("SimHei") << QString();
    }
    void fontsMissingHereDrawWithMetricCompatibleFaces()
    {
        QFETCH(QString, name);
        QFETCH(QString, family);
        // The installed Chinese face, which every prepared font's family list must end with.
        const QString cjk = ReportProps::cjkFamily();
        // A rule line and an address laid out for the Windows font.
        const QString rule(65, QLatin1Char('=')), address = QStringLiteral("г. Москва, ул. Тверская, д. 7, кв. 12");
        TfrxReport r;
        r.SetRoot(TemplateFile::parse(oneBand(
            QStringLiteral("<TfrxMemoView Name=\"Rule\" Left=\"0\" Top=\"0\" Width=\"500\" Height=\"16\" "
                           "Font.Height=\"-13\" Font.Name=\"%1\" Text=\"%2\"/>")
                .arg(name, rule))));
        r.PrepareReport();
        const PreparedItem &it = r.Prepared().pages[0].items[0];
        QCOMPARE(it.font.family(), family.isEmpty() ? cjk : family);
        // With the Chinese face last in the list, characters the first face lacks fall back to it.
        QCOMPARE(it.font.families().last(), cjk);
        // Chinese text in a Latin font takes its characters from the Chinese font.
        QFont plain(cjk);
        plain.setPixelSize(13);
        // Chinese characters measure the same in the substituted font as in the plain Chinese
        // face, so they are drawn from it.
        QCOMPARE(QFontMetricsF(it.font).horizontalAdvance(QStringLiteral("合计")),
                 QFontMetricsF(plain).horizontalAdvance(QStringLiteral("合计")));
        // Chinese rows have no substitute to compare, and the monospaced face is not checked for
        // width.
        if (family.isEmpty() || family == QLatin1String("Liberation Mono"))
            return;
        // What fits in the Windows font fits in its substitute; the Chinese font's letters would wrap.
        QCOMPARE(ReportPaint::wrapLines(rule, it.font, 500 - 4, true).size(), 1);
        QCOMPARE(ReportPaint::wrapLines(address, it.font, 218 - 4, true).size(), 1);
        QVERIFY(ReportPaint::wrapLines(rule, plain, 500 - 4, true).size() > 1);
        QVERIFY(ReportPaint::wrapLines(address, plain, 218 - 4, true).size() > 1);
    }

    void code128_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("values"); // start, data, check, stop
        // Start C is 105, then pairs 12 and 34; check 105 + 12·1 + 34·2 = 185, and 185 mod 103 =
        // 82.
        QTest::newRow("digits use set C") << QStringLiteral("1234") << QList<int>{105, 12, 34, 82, 106};
        // Start B is 104; 'A' and 'B' are 33 and 34; 104 + 33 + 68 = 205, and 205 mod 103 = 102.
        QTest::newRow("letters use set B") << QStringLiteral("AB") << QList<int>{104, 33, 34, 102, 106};
        // The usual worked example: check symbol 88 ('x').
        QTest::newRow("Wikipedia") << QStringLiteral("Wikipedia")
                                   << QList<int>{104, 55, 73, 75, 73, 80, 69, 68, 73, 65, 88, 106};
        // An order number: B for "XY" and the odd digit, then C for the pairs.
        QTest::newRow("order number") << QStringLiteral("XY20240105001")
                                      << QList<int>{104, 56, 57, 18, 99, 2, 40, 10, 50, 1, 11, 106};
        // A control character is reached by a shift to set A.
        QTest::newRow("tab") << QStringLiteral("a\tb") << QList<int>{104, 65, 98, 73, 66, 24, 106};
        // Characters outside every set give no symbols and no modules.
        QTest::newRow("not encodable") << QStringLiteral("单号") << QList<int>{};
    }
    void code128()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, values);
        const QVector<int> v = Barcode::code128Values(text);
        QCOMPARE(QList<int>(v.begin(), v.end()), values);
        const QString modules = Barcode::code128(text);
        // Each symbol is 11 modules wide except the 13-module stop: "1234" has 5 values, so 4·11 +
        // 13 = 57.
        QCOMPARE(modules.size(), values.isEmpty() ? 0 : 11 * (values.size() - 1) + 13);
        if (!values.isEmpty()) {
            // Both the start and the stop pattern open and close on bar modules.
            QVERIFY(modules.startsWith(QLatin1String("11")) && modules.endsWith(QLatin1String("11")));
            // A check symbol in the data must make the sum of weighted values a multiple of 103.
            int sum = values[0];
            // Covers the data symbols only, skipping start, check and stop, each weighted by its
            // position from 1.
            for (int i = 1; i < values.size() - 2; ++i)
                sum += values[i] * i;
            QCOMPARE(sum % 103, values[values.size() - 2]);
        }
    }

    // Checks all 107 Code 128 width patterns, then spot-checks EAN-13 and Code 39 output sizes and
    // their rejection of bad input.
    void barcodePatternsAreWellFormed()
    {
        QSet<QString> seen;
        for (int v = 0; v <= 106; ++v) {
            const QString w = Barcode::code128Widths(v);
            int sum = 0;
            for (QChar c : w)
                sum += c.digitValue();
            // The digits are widths of alternating bars and spaces; each pattern spans 11 modules,
            // the stop 13.
            QCOMPARE(sum, v == 106 ? 13 : 11);
            // A repeated pattern would make two values scan alike.
            QVERIFY(!seen.contains(w));
            seen.insert(w);
        }
        // EAN-13 with its check digit (the common example 400638133393 → 1).
        QString human;
        // Weights 1 and 3 from the left give 89 for these 12 digits, and 10 - 9 = 1 is appended.
        const QString ean = Barcode::encode(QStringLiteral("bcCodeEAN13"), QStringLiteral("400638133393"), &human);
        QCOMPARE(human, QStringLiteral("4006381333931"));
        // 95 modules: two 3-module guards, a 5-module centre guard and 12 digits of 7 modules
        // each.
        QCOMPARE(ean.size(), 95);
        // The centre guard starts after the 3-module guard and six 7-module digits, at 45.
        QVERIFY(ean.startsWith(QLatin1String("101")) && ean.mid(45, 5) == QLatin1String("01010"));
        // Too few digits give no pattern.
        QVERIFY(Barcode::ean13(QStringLiteral("12345")).isEmpty());
        // Code 39: start/stop stars around, every character 3 wide of 9 elements.
        const QString c39 = Barcode::code39(QStringLiteral("AB-1"));
        // Four characters plus two stars make 6; each has 6 narrow elements of 1 module and 3 wide
        // of 3, with 5 one-module gaps between characters.
        QCOMPARE(c39.size(), 6 * (6 + 3 * 3) + 5);
        // A text with characters Code 39 cannot write gives an empty pattern.
        QVERIFY(Barcode::code39(QStringLiteral("a*b")).isEmpty());
        // Set C takes digit pairs only, so an odd count of digits gives no pattern.
        QCOMPARE(Barcode::encode(QStringLiteral("bcCode128C"), QStringLiteral("123")), QString());
    }
};

// QTEST_MAIN builds the application object and runs every test slot; the moc include supplies
// Q_OBJECT's code for a class defined in a .cpp file.
QTEST_MAIN(TestTemplate)
#include "tst_template.moc"
