/*
 * Tests the grid's spreadsheet export by writing real .xlsx files and reading them back. Workbook
 * takes parts out of the archive with the unzip tool. It turns shared strings and style indexes
 * into number format codes, then parses each worksheet into a Sheet of SheetCell and SheetColumn
 * values. init gives each test a fresh temporary database and a thirteen-column grid. cleanup
 * clears the export's global settings (folder, opener, error box, row limit) so none of them
 * carries into the next test. The tests cover WriteGridWorkbook directly, the two format
 * translators, and ExportGridToExcel with its messages and error boxes.
 */
#include "GridExport.h"
// The spreadsheet export of a grid, read back from the written workbook: cell values, their
// types and number formats, column widths and hidden flags, sheets, and the export's wiring.
#include "Clock.h"
#include "DBGridEh.h"
#include "GridOps.h"
#include "TestSupport.h"
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

// One cell of a written workbook as the spreadsheet would read it.
struct SheetCell {
    QString value;  // the text or the stored number, empty for a blank cell
    QString format; // number format code ("@" text, "" general)
    // Set for shared, inline and formula-string cells, which separates a text "0" (as in B2) from
    // a stored number with the same digits.
    bool text = false;
};

// One <col> entry of a sheet, copied to every column letter from its min to its max.
struct SheetColumn {
    double width = 0; // in characters of the default font
    bool hidden = false;
    QString format; // of the cells the column leaves empty
    // Converts the stored character width back to pixels for comparison with the grid's widths: a
    // width of 14.29 gives qRound(100.03) = 100.
    int pixels() const { return qRound(width * 7); }
};

// A cell missing from cells is one the file left out, which the tests read as blank in its
// column's format.
struct Sheet {
    QString name;
    QHash<QString, SheetCell> cells;     // by reference, "A1"
    QHash<QString, SheetColumn> columns; // by letter
    // Sheet columns ("A", "E") that hold any cell.
    QSet<QString> used() const
    {
        QSet<QString> s;
        // Removing the digits leaves the column letters, so "M1" and "M3" both count once as "M".
        for (auto it = cells.begin(); it != cells.end(); ++it)
            s.insert(QString(it.key()).remove(QRegularExpression(QStringLiteral("\\d"))));
        return s;
    }
};

// A small .xlsx reader: enough of the zip parts to see the sheets, their cells, number formats
// and columns. An .xlsx is a zip archive; `unzip -p` hands out one part.
class Workbook {
public:
    // Every read goes through unzip, so init skips the tests where it cannot be found instead of
    // failing them.
    static bool canRead() { return !QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty(); }

    // Shared strings and styles must be loaded before any sheet is read, because readSheet
    // resolves string indexes through m_strings and style indexes through m_xfFormats.
    explicit Workbook(const QString &file)
    {
        readSharedStrings(part(file, QStringLiteral("xl/sharedStrings.xml")));
        readStyles(part(file, QStringLiteral("xl/styles.xml")));
        QXmlStreamReader wb(part(file, QStringLiteral("xl/workbook.xml")));
        while (!wb.atEnd())
            if (wb.readNext() == QXmlStreamReader::StartElement && wb.name() == QLatin1String("sheet")) {
                sheets << Sheet();
                sheets.last().name = wb.attributes().value(QLatin1String("name")).toString();
                // The part name is taken from the count just after the append, so the first
                // <sheet> in workbook.xml reads sheet1.xml, the second sheet2.xml, and so on.
                readSheet(part(file, QStringLiteral("xl/worksheets/sheet%1.xml").arg(sheets.size())), sheets.last());
            }
    }

    QList<Sheet> sheets;

private:
    // Waits at most ten seconds and returns whatever unzip wrote to standard output; an absent
    // part gives no XML elements, so its reader adds nothing.
    static QByteArray part(const QString &file, const QString &name)
    {
        QProcess p;
        p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, name});
        p.waitForFinished(10000);
        return p.readAllStandardOutput();
    }

    static QString letters(const QString &ref)
    {
        return QString(ref).remove(QRegularExpression(QStringLiteral("\\d")));
    }
    // Bijective base 26: 1 gives "A", 26 gives "Z", and 27 gives (26 % 26) → "A" and then 26 / 26
    // = 1 → "A", so "AA".
    static QString letter(int column) // from 1
    {
        QString s;
        for (; column > 0; column = (column - 1) / 26)
            s.prepend(QChar(u'A' + (column - 1) % 26));
        return s;
    }

    // Each <si> opens one entry and every <t> run inside it is appended, so rich-text strings come
    // back whole, and list positions match the indexes that "s" cells store.
    void readSharedStrings(const QByteArray &xml)
    {
        QXmlStreamReader r(xml);
        while (!r.atEnd()) {
            r.readNext();
            if (r.isStartElement() && r.name() == QLatin1String("si"))
                m_strings << QString();
            else if (r.isStartElement() && r.name() == QLatin1String("t"))
                m_strings.last() += r.readElementText();
        }
    }

    void readStyles(const QByteArray &xml)
    {
        // Built-in format ids that styles.xml does not spell out, with the general format as an
        // empty code. An id that is neither here nor in a <numFmt> reads as "builtin", so any
        // mismatch shows in the comparisons.
        QHash<int, QString> codes{{0, QString()},
                                  {1, QStringLiteral("0")},
                                  {2, QStringLiteral("0.00")},
                                  {3, QStringLiteral("#,##0")},
                                  {4, QStringLiteral("#,##0.00")},
                                  {49, QStringLiteral("@")}};
        QXmlStreamReader r(xml);
        // Set on the cellXfs start tag and cleared on its end tag, so only <xf> entries inside
        // cellXfs are appended, and an entry's position equals the style index a cell or column
        // refers to.
        bool inCellXfs = false;
        while (!r.atEnd()) {
            r.readNext();
            if (r.isStartElement() && r.name() == QLatin1String("numFmt"))
                codes.insert(r.attributes().value(QLatin1String("numFmtId")).toInt(),
                             r.attributes().value(QLatin1String("formatCode")).toString());
            else if (r.name() == QLatin1String("cellXfs"))
                inCellXfs = r.isStartElement();
            else if (inCellXfs && r.isStartElement() && r.name() == QLatin1String("xf"))
                m_xfFormats << codes.value(r.attributes().value(QLatin1String("numFmtId")).toInt(),
                                           QStringLiteral("builtin"));
        }
    }

    // ref and type carry over from the latest <c>, so the <v> or <t> inside that cell lands on it;
    // a cell with neither keeps an empty value and reads as blank.
    void readSheet(const QByteArray &xml, Sheet &sheet)
    {
        QXmlStreamReader r(xml);
        QString ref;
        QString type;
        while (!r.atEnd()) {
            r.readNext();
            if (!r.isStartElement())
                continue;
            const auto a = r.attributes();
            if (r.name() == QLatin1String("col")) {
                SheetColumn c;
                c.width = a.value(QLatin1String("width")).toDouble();
                c.hidden = a.value(QLatin1String("hidden")) == QLatin1String("1");
                c.format = m_xfFormats.value(a.value(QLatin1String("style")).toInt());
                // A single <col> may span several columns; each letter from min to max gets the
                // same width, hidden flag and format.
                for (int i = a.value(QLatin1String("min")).toInt(); i <= a.value(QLatin1String("max")).toInt(); ++i)
                    sheet.columns.insert(letter(i), c);
            } else if (r.name() == QLatin1String("c")) {
                ref = a.value(QLatin1String("r")).toString();
                type = a.value(QLatin1String("t")).toString();
                SheetCell c;
                // "s" is a shared string, "inlineStr" an inline one and "str" a formula result;
                // any other type, including none, is a number.
                c.text =
                    type == QLatin1String("s") || type == QLatin1String("inlineStr") || type == QLatin1String("str");
                // With no "s" attribute toInt gives 0, so the cell takes the first cellXfs entry's
                // format.
                c.format = m_xfFormats.value(a.value(QLatin1String("s")).toInt());
                sheet.cells.insert(ref, c);
            } else if (r.name() == QLatin1String("v")) {
                SheetCell &c = sheet.cells[ref];
                const QString v = r.readElementText();
                // Shared-string cells hold an index into m_strings; other cells hold their number
                // or text as written.
                c.value = type == QLatin1String("s") ? m_strings.value(v.toInt()) : v;
            } else if (r.name() == QLatin1String("t")) {
                // Inline strings keep their text in <is><t>, appended the same way as
                // shared-string runs.
                sheet.cells[ref].value += r.readElementText();
            }
        }
        if (r.hasError())
            qWarning("sheet XML: %s", qPrintable(r.errorString()));
    }

    QStringList m_strings;
    QStringList m_xfFormats;
};

// A day and time as the spreadsheet stores them: days since 1899-12-30 and the part of a day.
double serial(const QDate &d, const QTime &t = QTime(0, 0))
{
    // Date and time add up: 10:30 alone gives 37,800,000 / 86,400,000 = 0.4375, since an invalid
    // date counts as day zero.
    return (d.isValid() ? QDate(1899, 12, 30).daysTo(d) : 0) + t.msecsSinceStartOfDay() / 86400000.0;
}

// Expected codes for the grid's money pattern and for its quantity pattern; WholeQuantity drops
// the fraction digits.
const QString Money = QStringLiteral("\"￥\"#,##0.00##;\"-￥\"#,##0.00##");
const QString Quantity = QStringLiteral("#,##0.##;\"-\"#,##0.##");
const QString WholeQuantity = QStringLiteral("#,##0;\"-\"#,##0");

} // namespace

class TestGridExport : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TempDb> m_db;
    std::unique_ptr<Dataset> m_qry;
    std::unique_ptr<DBGridEh> m_grid;
    QTemporaryDir m_out;
    // Longer than the cell text limit, so the row holding it is cut and counted as one truncated
    // text.
    const QString m_long = QString(40000, QChar(u'长'));

    // A list with a column of every kind the screens show, two of them hidden.
    void makeGrid()
    {
        // The query orders by F_ID, so until a title is clicked the grid shows 衬衫, 西裤, the
        // all-null row and 大衣.
        m_qry = std::make_unique<Dataset>(&m_db->cnn(), QStringLiteral("QryExport"));
        m_qry->setSql(QStringLiteral("select * from ExportKinds order by F_ID"));
        m_qry->open();
        m_grid = std::make_unique<DBGridEh>();
        m_grid->setDataset(m_qry.get());
        struct Col {
            const char *field, *title;
            int width;
            const char *pattern;
        };
        // In order these become sheet columns A to M; F_day appears twice, as G with the default
        // date and H with its own pattern.
        const Col cols[] = {{"F_name", "名称", 100, ""},
                            {"F_code", "编号", 70, ""},
                            {"F_memo2", "隐藏", 50, ""},
                            {"F_money", "金额", 60, "￥,0.00##;-￥,0.00##"},
                            {"F_qty", "数量", 60, ",0.##;-,0.##"},
                            {"F_count", "次数", 50, ""},
                            {"F_day", "日期", 80, ""},
                            {"F_day", "登记日", 80, "yyyy年mm月dd日"},
                            {"F_stamp", "时间", 60, ""},
                            {"F_time", "时刻", 60, ""},
                            {"F_IFqz", "取走", 60, ""},
                            {"F_sel", "选中", 40, ""},
                            {"F_memo1", "备注", 160, ""}};
        for (const Col &c : cols)
            m_grid->addColumn(QString::fromUtf8(c.field), QString::fromUtf8(c.title), c.width)
                ->setDisplayFormat(QString::fromUtf8(c.pattern));
        // Index 2 is F_memo2, sheet column C, which keeps its place in the sheet but is hidden and
        // left empty.
        m_grid->columnAt(2)->setVisible(false);
        m_grid->setBoolTexts(QStringLiteral("F_IFqz"), QStringLiteral("已取走"), QStringLiteral("未取走"));
        m_grid->setCheckField(QStringLiteral("F_sel"));
        // Changes what the grid shows for a zero count to a word, so that cell is exported as text
        // while other counts stay numbers.
        m_grid->setCellTextHook([](int, const DBGridColumn &col, QString &text) {
            if (col.fieldName() == QLatin1String("F_count") && text == QLatin1String("0"))
                text = QStringLiteral("无");
        });
    }

private Q_SLOTS:
    void init()
    {
        if (!Workbook::canRead())
            QSKIP("unzip is not installed");
        m_db = std::make_unique<TempDb>();
        // Fixes the export's notion of now for every test.
        Clock::setFixed(QDateTime(QDate(2024, 1, 20), QTime(10, 0)));
        // Four rows: the long memo, a negative amount with a zero count, an all-null row apart
        // from the two NOT NULL flags, and a zero amount and code with the 1900-08-14 values.
        m_db->exec(
            QStringLiteral(
                "create table ExportKinds(F_ID INTEGER PRIMARY KEY AUTOINCREMENT, F_name TEXT, F_code TEXT, "
                "F_memo2 TEXT, F_money DOUBLE, F_qty DOUBLE, F_count INTEGER, F_day DATE, F_stamp DATETIME, "
                "F_time TIME, F_IFqz BOOLEAN NOT NULL DEFAULT 0, F_sel BOOLEAN NOT NULL DEFAULT 0, F_memo1 TEXT);"
                "insert into ExportKinds(F_name,F_code,F_memo2,F_money,F_qty,F_count,F_day,F_stamp,F_time,F_IFqz,"
                "F_sel,F_memo1) values"
                "('衬衫','000123','x',1234567.5,2,3,'2024-01-18','2024-01-18 15:30:00','10:30:00',1,1,'%1'),"
                "('西裤','007','y',-3.25,1.5,0,'1900-08-14','2024-01-19','23:59:59',0,0,'短'),"
                "(null,null,null,null,null,null,null,null,null,0,0,null),"
                "('大衣','0','z',0,1.004,12000,'2024-02-29','1900-08-14 00:00:00','00:00:00',1,0,'1900-08-14')")
                .arg(m_long));
        makeGrid();
    }

    void cleanup()
    {
        // These settings are global to the export, so they are cleared before the next test's
        // init.
        SetExportFolder(QString());
        SetExportOpener({});
        SetPlatformErrorBox({});
        SetSheetRowLimit(0);
        // Released in reverse order of creation: the grid uses the dataset, and the dataset uses
        // the database connection.
        m_grid.reset();
        m_qry.reset();
        m_db.reset();
    }

    void everyKindReadsBack()
    {
        // Descending by count: the sheet follows the grid's order (nulls last).
        m_grid->clickTitle(5);
        // Two clicks on title 5 (F_count) sort descending: 12000 (大衣), 3 (衬衫), 0 (西裤), then the
        // null row, which gives sheet rows 2 to 5.
        m_grid->clickTitle(5);
        // Moves off the first record so the check below shows that the export leaves the dataset
        // on record 0 whatever the position before.
        m_qry->setRecNo(2);
        const QString file = m_out.filePath(QStringLiteral("kinds.xlsx"));
        const WorkbookOutcome out = WriteGridWorkbook(m_grid.get(), QStringLiteral("收取衣物明细统计列表"), file);
        QVERIFY2(out.written, qPrintable(out.error));
        QCOMPARE(out.rows, 4);
        QCOMPARE(out.sheets, 1);
        // Only M3, the memo of 衬衫, goes past the limit.
        QCOMPARE(out.truncatedTexts, 1);
        QCOMPARE(m_qry->recNo(), 0); // back on the first record

        const Workbook wb(file);
        QCOMPARE(wb.sheets.size(), 1);
        const Sheet &s = wb.sheets.first();
        QCOMPARE(s.name, QStringLiteral("收取衣物明细统计列表"));
        // The hidden column keeps its place, hidden and empty.
        QCOMPARE(s.used(), (QSet<QString>{"A", "B", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M"}));
        // Row 1 holds the titles, and the four records fill rows 2 to 5.
        QCOMPARE(s.cells.value("A1").value, QStringLiteral("名称"));
        QCOMPARE(s.cells.value("D1").value, QStringLiteral("金额"));
        QCOMPARE(s.cells.value("M1").value, QStringLiteral("备注"));
        QVERIFY(!s.cells.contains("A6"));

        // What each cell must be: a text, a number or blank, and its format (an empty cell is
        // left out and takes its column's).
        struct Want {
            const char *ref;
            QVariant value; // QString text, double number, invalid blank
            QString format;
        };
        const QString text = QStringLiteral("@");
        const QString date = QStringLiteral("yyyy-mm-dd");
        const QString dateTime = QStringLiteral("yyyy-mm-dd hh:mm:ss");
        const QString cnDate = QStringLiteral("yyyy\"年\"mm\"月\"dd\"日\"");
        const QString time = QStringLiteral("hh:mm:ss");
        // A QString value means a text cell, a double a number, and an invalid QVariant a blank.
        // The 1900-08-14 values in I2 and M2 come back blank in both the date-time and the text
        // column.
        const QList<Want> want{
            // Row 2: 大衣, an empty date-time and an empty-date text.
            {"A2", "大衣", text},
            {"B2", "0", text},
            {"D2", 0.0, Money},
            {"E2", 1.004, WholeQuantity},
            {"F2", 12000.0, ""},
            {"G2", serial(QDate(2024, 2, 29)), date},
            {"H2", serial(QDate(2024, 2, 29)), cnDate},
            {"I2", {}, dateTime},
            {"J2", 0.0, time},
            {"K2", "已取走", text},
            {"L2", {}, text},
            {"M2", {}, text},
            // Row 3: 衬衫, leading zeros, money past a million, a date-time, the long text.
            {"A3", "衬衫", text},
            {"B3", "000123", text},
            {"D3", 1234567.5, Money},
            {"E3", 2.0, WholeQuantity},
            {"F3", 3.0, ""},
            {"G3", serial(QDate(2024, 1, 18)), date},
            {"I3", serial(QDate(2024, 1, 18), QTime(15, 30)), dateTime},
            {"J3", serial({}, QTime(10, 30)), time},
            {"K3", "已取走", text},
            {"L3", "√", text},
            // Row 4: 西裤, a negative amount, a hooked count, an empty date, a midnight date-time.
            {"B4", "007", text},
            {"D4", -3.25, Money},
            {"E4", 1.5, Quantity},
            {"F4", "无", text},
            {"G4", {}, date},
            {"H4", {}, cnDate},
            {"I4", serial(QDate(2024, 1, 19)), date},
            {"J4", serial({}, QTime(23, 59, 59)), time},
            {"K4", "未取走", text},
            {"M4", "短", text},
            // Row 5: nulls are blank cells in their column's format.
            {"A5", {}, text},
            {"D5", {}, Money},
            {"F5", {}, ""},
            {"G5", {}, date},
            {"J5", {}, time},
            {"K5", "未取走", text},
        };
        for (const Want &w : want) {
            const QString ref = QString::fromLatin1(w.ref);
            const SheetCell c = s.cells.value(ref);
            // All thirteen columns are single letters, so left(1) finds the column of a cell the
            // file left out.
            const QString format =
                s.cells.contains(ref) ? c.format : s.columns.value(ref.left(1)).format; // columns A to M
            QVERIFY2(format == w.format, qPrintable(ref + QStringLiteral(": ") + format));
            if (!w.value.isValid()) {
                QVERIFY2(c.value.isEmpty(), qPrintable(ref + QStringLiteral(": ") + c.value));
            } else if (w.value.typeId() == QMetaType::Double) {
                QVERIFY2(!c.text, w.ref);
                // Numbers come back as decimal text, so they are compared within 1e-6 rather than
                // exactly.
                QVERIFY2(qAbs(c.value.toDouble() - w.value.toDouble()) < 1e-6, qPrintable(ref + ": " + c.value));
            } else {
                QVERIFY2(c.text, w.ref);
                QCOMPARE(c.value, w.value.toString());
            }
        }
        // A text past the cell limit is cut, and says so.
        const QString cut = s.cells.value("M3").value;
        // The cut text is exactly the limit long: the original's head plus the truncation mark.
        QCOMPARE(cut.size(), CellTextLimit);
        QVERIFY(cut.endsWith(CellTruncationMark));
        QVERIFY(cut.startsWith(m_long.left(CellTextLimit - CellTruncationMark.size())));

        // Widths: text columns take the grid's; number and date columns widen to their values.
        QCOMPARE(s.columns.value("A").pixels(), 100);
        QCOMPARE(s.columns.value("M").pixels(), 160);
        QCOMPARE(s.columns.value("C").pixels(), 50);
        QVERIFY(s.columns.value("C").hidden);
        for (const char *c : {"A", "B", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M"})
            QVERIFY2(!s.columns.value(c).hidden, c);
        // 1,234,567.5 in the money format is the 13-character "￥1,234,567.50", so column D must be
        // at least 14 characters wide.
        QVERIFY(s.columns.value("D").width >= QStringLiteral("￥1,234,567.50").size() + 1);
        QVERIFY(s.columns.value("I").width >= QStringLiteral("2024-01-18 15:30:00").size());
        QCOMPARE(s.columns.value("L").pixels(), 40);
    }

    void numberFormats_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("fraction");
        QTest::addColumn<QString>("whole");
        // Each row gives the grid pattern, the code for values with fractions, and the code passed
        // true for whole values.
        QTest::newRow("money") << "￥,0.00##"
                               << "\"￥\"#,##0.00##"
                               << "\"￥\"#,##0.00##";
        QTest::newRow("whole yuan") << "￥,0."
                                    << "\"￥\"#,##0"
                                    << "\"￥\"#,##0";
        QTest::newRow("quantity") << "0.##"
                                  << "0.##"
                                  << "0";
        // A negative section's leading "-" is quoted as text, and the whole form keeps only the
        // integer part.
        QTest::newRow("two sections") << ",0.##;-,0.##" << Quantity << WholeQuantity;
        QTest::newRow("no integer digit") << "#.##"
                                          << "#.##"
                                          << "0";
        QTest::newRow("quoted text") << "0.00'元'"
                                     << "0.00\"元\""
                                     << "0.00\"元\"";
        QTest::newRow("zero section") << "0.0#;-0.0#;'零'"
                                      << "0.0#;\"-\"0.0#;\"零\""
                                      << "0.0#;\"-\"0.0#;\"零\"";
        QTest::newRow("none") << ""
                              << ""
                              << "";
    }
    void numberFormats()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, fraction);
        QFETCH(QString, whole);
        QCOMPARE(ExcelNumberFormat(pattern), fraction);
        QCOMPARE(ExcelNumberFormat(pattern, true), whole);
    }

    void dateFormats_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("excel");
        // Each row is a grid date pattern and the spreadsheet code it must become.
        QTest::newRow("date") << "yyyy-mm-dd"
                              << "yyyy-mm-dd";
        QTest::newRow("minutes as n") << "yyyy-mm-dd hh:nn:ss"
                                      << "yyyy-mm-dd hh:mm:ss";
        QTest::newRow("chinese text quoted") << "yyyy年mm月dd日"
                                             << "yyyy\"年\"mm\"月\"dd\"日\"";
        QTest::newRow("slashes literal") << "yy/m/d"
                                         << "yy\"/\"m\"/\"d";
        QTest::newRow("three d are two digits, not a weekday") << "ddd"
                                                               << "dd";
    }
    void dateFormats()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, excel);
        QCOMPARE(ExcelDateFormat(pattern), excel);
    }

    // Past a sheet's rows the list goes on in further sheets, each with the titles and the
    // columns' widths, and the user is told, as of cut texts.
    void rowsBeyondSheetLimit()
    {
        // Three records per sheet (titles not counted), so the four records need two sheets.
        SetSheetRowLimit(3);
        SetExportFolder(m_out.filePath(QStringLiteral("export")));
        SetExportOpener([](const QString &) { return true; });
        MessageRecorder rec;
        const QString name = QStringLiteral("一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一"); // 31
        // Goes through the folder and opener set above instead of a path, and reports through the
        // message box recorded by rec.
        ExportGridToExcel(m_grid.get(), name, true);
        QVERIFY(!LastExportFile().isEmpty());
        QCOMPARE(rec.messages, (QList<QPair<QString, int>>{
                                   {QStringLiteral("共 4 行，超过一个工作表能容纳的 3 行，已分成 2 个工作表。\n"
                                                   "有 1 个单元格的文字超过 32767 个字符，已截断并以“") +
                                        CellTruncationMark + QStringLiteral("”结尾。"),
                                    MessWarning}}));
        const Workbook wb(LastExportFile());
        QCOMPARE(wb.sheets.size(), 2);
        QCOMPARE(wb.sheets[0].name, name);
        // The second sheet's name is cut to 28 characters so that "(2)" keeps it at the
        // spreadsheet's 31-character limit.
        QCOMPARE(wb.sheets[1].name, name.left(28) + QStringLiteral("(2)"));
        // Three records on the first sheet (the third all nulls but its yes/no), the fourth on the next.
        QCOMPARE(wb.sheets[0].cells.value("B3").value, QStringLiteral("007"));
        // Row 4 is the all-null record, which still shows its yes/no text; 大衣 moves to the second
        // sheet.
        QCOMPARE(wb.sheets[0].cells.value("K4").value, QStringLiteral("未取走"));
        QVERIFY(!wb.sheets[0].cells.contains("A5"));
        const Sheet &second = wb.sheets[1];
        QCOMPARE(second.cells.value("A1").value, QStringLiteral("名称"));
        QCOMPARE(second.cells.value("A2").value, QStringLiteral("大衣"));
        QCOMPARE(second.cells.value("B2").value, QStringLiteral("0"));
        QVERIFY(!second.cells.contains("A3"));
        // The second sheet repeats the first one's column setup, including hidden C and the grid
        // widths.
        QVERIFY(second.columns.value("C").hidden);
        QCOMPARE(second.columns.value("A").pixels(), 100);
    }

    // A cancelled export, and rows that change while the progress dialog lets events run,
    // leave no file behind.
    void stoppedExportLeavesNoFile_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("cancelled") << true;
        QTest::newRow("rows changed underneath") << false;
    }
    void stoppedExportLeavesNoFile()
    {
        QFETCH(bool, cancel);
        const QString file = m_out.filePath(QStringLiteral("stopped.xlsx"));
        // Called with progress counts; returning false cancels. Otherwise it closes the dataset so
        // the rows change under the export and the writer fails with an error.
        const WorkbookOutcome out = WriteGridWorkbook(m_grid.get(), QStringLiteral("列表"), file, [&](qint64, qint64) {
            if (!cancel)
                m_qry->close();
            return !cancel;
        });
        QVERIFY(!out.written);
        QCOMPARE(out.cancelled, cancel);
        // A cancel carries no error text, while the changed rows report one.
        QCOMPARE(out.error.isEmpty(), cancel);
        QCOMPARE(out.rows, 0);
        QVERIFY(!QFile::exists(file));
    }

    void exportThroughDataModule_data()
    {
        QTest::addColumn<bool>("writable");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<bool>("fails");
        QTest::newRow("written and shown") << true << true << false;
        QTest::newRow("cannot be written") << false << true << true;
        QTest::newRow("cannot be shown") << true << false << true;
    }
    void exportThroughDataModule()
    {
        QFETCH(bool, writable);
        QFETCH(bool, opens);
        QFETCH(bool, fails);
        // An empty plain file in the output folder, used below as the parent of an export folder
        // that cannot be created.
        QFile blocker(m_out.filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // A folder under a plain file can never be made.
        SetExportFolder(writable ? m_out.filePath(QStringLiteral("export"))
                                 : blocker.fileName() + QStringLiteral("/x"));
        QStringList opened;
        SetExportOpener([&](const QString &path) {
            opened << path;
            return opens;
        });
        QList<QPair<QString, QString>> boxes;
        SetPlatformErrorBox([&](const QString &title, const QString &text) { boxes << qMakePair(title, text); });
        MessageRecorder rec;
        ExportGridToExcel(m_grid.get(), QStringLiteral("衣物列表"), true);
        // A folder that cannot be made and an opener that returns false both end in one error box
        // with the same title and text.
        if (fails)
            QCOMPARE(boxes,
                     (QList<QPair<QString, QString>>{
                         {QStringLiteral("错误"), QStringLiteral("系统中的MS Excel软件没有安装或安装不正确！")}}));
        else
            QVERIFY(boxes.isEmpty());
        // The opener is called only when the file was written, and the path it gets names a file
        // that exists.
        QCOMPARE(opened.size(), writable ? 1 : 0);
        if (writable)
            QVERIFY(QFile::exists(opened.value(0)));
    }
};

// Runs each private slot as a test, calling init before and cleanup after each one, and each data
// row of a _data slot separately.
QTEST_MAIN(TestGridExport)
#include "tst_gridexport.moc"
