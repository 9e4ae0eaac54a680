// Damaged or hostile templates: each is refused quickly with its fault and prints nothing, instead
// of overflowing the stack, exhausting the memory or never finishing.
#include "ReportCli.h"
#include "ReportData.h"
#include "ReportEngine.h"
#include "ReportTestUtil.h"
#include "TestSupport.h"
#include "XmlNode.h"
#include "frxReport.h"
#include <QElapsedTimer>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtTest>
#include <cstdio>
#include <new>
#include <unistd.h>
#include <zlib.h>

using namespace ReportTest;

namespace {

// A refusal must come quickly; a runaway would take minutes. Loose enough for a busy machine.
constexpr qint64 RefusalBoundMs = 10000;

// Builds one memo element at a fixed place and size. The text is escaped, so quotes and angle
// brackets in an expression stay inside the Text attribute. `extra` is pasted in raw as further
// attributes, so callers pass whole `Key="value"` pairs.
QString memo(const QString &name, const QString &text, const QString &extra = QString())
{
    return QStringLiteral("<TfrxMemoView Name=\"%1\" Left=\"0\" Top=\"0\" Width=\"200\" Height=\"20\" %2 Text=\"%3\"/>")
        .arg(name, extra, TemplateFile::escape(text));
}

// The expected faults quote band names such as T, MasterData1 or Child1. Those names come from
// what callers pass here, so a renamed band changes the message a row must match.
QString band(const QString &kind, const QString &name, double top, double h, const QString &children,
             const QString &extra = QString())
{
    // The chained arg calls fill placeholders in order. The first call fills both uses of %1 and
    // fills %2; top then takes %3 and h takes %4; the last call fills %5 with extra and %6 with
    // children. For example, band("TfrxChild", "C", 40, 20, QString(), "Child=\"C\"") yields an
    // empty TfrxChild element named C, with Top 40, Height 20 and Child="C".
    return QStringLiteral("<%1 Name=\"%2\" Left=\"0\" Top=\"%3\" Width=\"700\" Height=\"%4\" %5>%6</%1>")
        .arg(kind, name)
        .arg(top)
        .arg(h)
        .arg(extra, children);
}

// The page name defaults to Page1, which many expected faults quote. `attrs` is inserted raw, so
// margins or EndlessHeight can be added as ready-made attribute text.
QString page(const QString &content, const QString &attrs = QString(), const QString &name = QStringLiteral("Page1"))
{
    return QStringLiteral("<TfrxReportPage Name=\"%1\" PaperWidth=\"210\" PaperHeight=\"297\" %2>%3</TfrxReportPage>")
        .arg(name, attrs, content);
}

QString report(const QString &pages, const QString &variables = QString())
{
    // Any Variables block goes before the pages, inside the root element.
    return QStringLiteral("<TfrxReport Version=\"6.9\">") + variables + pages + QStringLiteral("</TfrxReport>");
}

// A title band holding one text.
QString titled(const QString &text, const QString &memoExtra = QString(), const QString &pageAttrs = QString())
{
    // Fixes the names Page1, T and M that the single-object rows and their expected faults rely
    // on. memoExtra goes onto the memo and pageAttrs onto the page.
    return report(page(
        band(QStringLiteral("TfrxReportTitle"), QStringLiteral("T"), 0, 20, memo(QStringLiteral("M"), text, memoExtra)),
        pageAttrs));
}

QString variables(const QList<QPair<QString, QString>> &vars)
{
    // Values are escaped, so a reference such as `<B> + 1` arrives as literal text in the Value
    // attribute rather than as markup.
    QString out = QStringLiteral("<Variables>");
    for (const auto &v : vars)
        out += QStringLiteral("<item Name=\"%1\" Value=\"%2\"/>").arg(v.first, TemplateFile::escape(v.second));
    return out + QStringLiteral("</Variables>");
}

QString subreport(const QString &target, double top = 0)
{
    // %2 appears twice and is filled by the second arg call, so subreport("Page2", 40) is named
    // SPage2_40, sits at Top 40 and points at Page2. Several sub-reports aimed at one page get
    // distinct names only when their tops differ.
    return QStringLiteral(
               "<TfrxSubreport Name=\"S%1_%2\" Left=\"0\" Top=\"%2\" Width=\"200\" Height=\"20\" Page=\"%1\"/>")
        .arg(target)
        .arg(top);
}

// Pages Page1 .. PageN, each placing the next one `fanOut` times in its title.
QString subreportPages(int n, int fanOut = 1)
{
    // Only the last page lacks sub-reports, so n pages form a chain of n−1 sub-report hops. Page k
    // is laid out fanOut^(k−1) times: six pages at fan-out 4 lay out the last page 4^5 = 1024
    // times, and all pages together 1365 times.
    QString pages;
    for (int i = 1; i <= n; ++i) {
        // Each page prints one recognisable text, which lets the within-limits test check that
        // every page of the chain was reached, in order.
        QString objs = memo(QStringLiteral("M%1").arg(i), QStringLiteral("页%1").arg(i));
        if (i < n)
            for (int k = 0; k < fanOut; ++k)
                objs += subreport(QStringLiteral("Page%1").arg(i + 1), 20 + 20 * k);
        pages += page(band(QStringLiteral("TfrxReportTitle"), QStringLiteral("T%1").arg(i), 0, 20, objs), QString(),
                      QStringLiteral("Page%1").arg(i));
    }
    return pages;
}

QString repeated(const QString &s, int n) { return s.repeated(n); }

QByteArray gzip(const QByteArray &in)
{
    z_stream zs{};
    // A window-bits value of 16 + MAX_WBITS asks zlib for a gzip header and trailer instead of a
    // zlib wrapper, so the bytes look like a gzip file. The fastest level keeps compressing 65 MB
    // cheap.
    deflateInit2(&zs, Z_BEST_SPEED, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // compressBound covers the deflated data. The extra 64 bytes leave room for the gzip header
    // and trailer, so one Z_FINISH call can finish the stream.
    QByteArray out(int(compressBound(uLong(in.size()))) + 64, '\0');
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
    zs.avail_in = uInt(in.size());
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = uInt(out.size());
    deflate(&zs, Z_FINISH);
    // Cuts the buffer to what deflate actually wrote.
    out.truncate(int(zs.total_out));
    deflateEnd(&zs);
    return out;
}

// A source whose reading runs out of memory, and that tells whether the run was closed.
class StarvedSource : public TableSource {
public:
    // Two rows in one column, F_code. That is enough for the master band to start a run and ask
    // for a value.
    StarvedSource() : TableSource({QStringLiteral("F_code")}, {{QStringLiteral("A")}, {QStringLiteral("B")}}) {}
    // Every read of a value fails as if memory ran out, so the first field the report prints
    // raises bad_alloc inside the engine.
    QVariant value(int, int) const override { throw std::bad_alloc(); }
    void beginRun() override { ++begun; }
    void endRun() override { ++ended; }
    // Counts the begin and end calls, so the test can check that the run was opened once and
    // closed once despite the exception.
    int begun = 0, ended = 0;
};

// What a call writes to stderr.
template <typename F> QString stderrOf(F f)
{
    // If the temporary file cannot be opened, f is never called and the result is empty.
    QTemporaryFile tmp;
    if (!tmp.open())
        return QString();
    // Flushing before the swap keeps earlier buffered stderr text out of the capture.
    std::fflush(stderr);
    const int saved = dup(2);
    // Descriptor 2 now shares the temporary file's open description, and with it the file's
    // offset.
    dup2(tmp.handle(), 2);
    f();
    // Flushing again before restoring pushes f's buffered output into the file and not into the
    // restored stream.
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    // Writes through descriptor 2 moved the shared offset to the end, so reading must start from
    // the beginning again.
    tmp.seek(0);
    return QString::fromUtf8(tmp.readAll());
}

} // namespace

// Each test builds templates from the helpers above. It runs them through TfrxReport, ReportEngine
// or the screen and command-line entry points, then checks the fault text, the timing and that
// nothing was produced.
class TestFaults : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row pairs a template with a piece of the fault expected in PrepareError. Every row's
    // XML parses, so each fault lies in what the template says, not in its syntax.
    void hostileTemplateIsRefusedWithItsFault_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QString>("fault"); // part of the fault the clerk is shown

        // One message is shared by the rows whose expression nesting goes past 64 levels, however
        // the nesting is built.
        const QString deep = QStringLiteral("表达式嵌套超过 64 层");
        const QString title = QStringLiteral("TfrxReportTitle");
        const QString master = QStringLiteral("TfrxMasterData");
        const QString child = QStringLiteral("TfrxChild");

        // The master band has one row, so its child chain is entered. Child1 points to Child2, and
        // Child2 points back to Child1.
        QTest::newRow("child bands in a cycle")
            << report(page(
                   band(master, QStringLiteral("MasterData1"), 20, 20, memo(QStringLiteral("M"), QStringLiteral("行")),
                        QStringLiteral("RowCount=\"1\" Child=\"Child1\"")) +
                   band(child, QStringLiteral("Child1"), 60, 20, QString(), QStringLiteral("Child=\"Child2\"")) +
                   band(child, QStringLiteral("Child2"), 100, 20, QString(), QStringLiteral("Child=\"Child1\""))))
            << QStringLiteral("子带（Child）形成循环：Child1 → Child2 → Child1");
        // Two child bands of one name: each one's child is the other.
        QTest::newRow("child bands of one name")
            << report(page(band(title, QStringLiteral("T"), 0, 20, QString(), QStringLiteral("Child=\"C\"")) +
                           band(child, QStringLiteral("C"), 40, 20, QString(), QStringLiteral("Child=\"C\"")) +
                           band(child, QStringLiteral("C"), 80, 20, QString(), QStringLiteral("Child=\"C\""))))
            << QStringLiteral("子带（Child）形成循环：C → C → C");

        // 20 000 brackets around a single literal, inside one [ ] expression of the memo.
        QTest::newRow("20 000 nested brackets")
            << titled(QStringLiteral("[") + repeated(QStringLiteral("("), 20000) + QStringLiteral("1") +
                      repeated(QStringLiteral(")"), 20000) + QStringLiteral("]"))
            << deep;
        // Each `not` is a unary operator that nests one level, with no bracket written.
        QTest::newRow("20 000 nots") << titled(QStringLiteral("[") + repeated(QStringLiteral("not "), 20000) +
                                               QStringLiteral("1]"))
                                     << deep;
        QTest::newRow("20 000 minus signs")
            << titled(QStringLiteral("[") + repeated(QStringLiteral("-"), 20000) + QStringLiteral("1]")) << deep;
        // Each `IIF(1,` opens a call whose first argument holds the next call, and each `,0)`
        // closes one, so the calls nest 20 000 deep.
        QTest::newRow("nested calls") << titled(QStringLiteral("[") + repeated(QStringLiteral("IIF(1,"), 20000) +
                                                QStringLiteral("1") + repeated(QStringLiteral(",0)"), 20000) +
                                                QStringLiteral("]"))
                                      << deep;
        // No bracket at all, but evaluating it would recurse once per operator.
        QTest::newRow("sum of 100 000 terms")
            << titled(QStringLiteral("[") + repeated(QStringLiteral("1+"), 100000) + QStringLiteral("1]")) << deep;
        // 5000 levels of brackets in a barcode's Expression. The fault names the object, Bar.
        QTest::newRow("barcode expression")
            << report(page(
                   band(title, QStringLiteral("T"), 0, 40,
                        QStringLiteral("<TfrxBarCodeView Name=\"Bar\" Width=\"200\" Height=\"40\" Expression=\"%1\"/>")
                            .arg(repeated(QStringLiteral("("), 5000) + QStringLiteral("1") +
                                 repeated(QStringLiteral(")"), 5000)))))
            << QStringLiteral("Bar 的表达式嵌套超过 64 层");
        // A group header's Condition nested 5000 deep. A two-row master band follows it.
        QTest::newRow("group condition")
            << report(page(
                   band(QStringLiteral("TfrxGroupHeader"), QStringLiteral("G"), 0, 20, QString(),
                        QStringLiteral("Condition=\"%1\"")
                            .arg(repeated(QStringLiteral("("), 5000) + QStringLiteral("1") +
                                 repeated(QStringLiteral(")"), 5000))) +
                   band(master, QStringLiteral("MasterData1"), 40, 20, QString(), QStringLiteral("RowCount=\"2\""))))
            << QStringLiteral("带区 G 的条件嵌套超过 64 层");
        // The page holds no objects, so no text ever refers to V. The test still expects the
        // fault, so the value is checked even when nothing uses it.
        QTest::newRow("variable value")
            << report(page(QString()),
                      variables({{QStringLiteral("V"), repeated(QStringLiteral("("), 5000) + QStringLiteral("1") +
                                                           repeated(QStringLiteral(")"), 5000)}}))
            << QStringLiteral("变量 V 的值嵌套超过 64 层");

        // A reads B and B reads A. The expected fault is reported against A, the variable the memo
        // asks for.
        QTest::newRow("variables naming each other")
            << report(page(band(title, QStringLiteral("T"), 0, 20, memo(QStringLiteral("M"), QStringLiteral("[A]")))),
                      variables({{QStringLiteral("A"), QStringLiteral("<B> + 1")},
                                 {QStringLiteral("B"), QStringLiteral("<A>")}}))
            << QStringLiteral("变量 A 的值引用了它自己（循环引用）");
        // A direct self-reference gets the same fault.
        QTest::newRow("variable naming itself")
            << report(page(band(title, QStringLiteral("T"), 0, 20, memo(QStringLiteral("M"), QStringLiteral("[A]")))),
                      variables({{QStringLiteral("A"), QStringLiteral("<A> + 1")}}))
            << QStringLiteral("变量 A 的值引用了它自己");
        {
            // V0 to V19 each add 1 to the next variable, and V20 is constant. That makes 20 hops,
            // past the limit of 16 the expected fault names.
            QList<QPair<QString, QString>> chain;
            for (int i = 0; i < 20; ++i)
                chain.append({QStringLiteral("V%1").arg(i), QStringLiteral("<V%1> + 1").arg(i + 1)});
            chain.append({QStringLiteral("V20"), QStringLiteral("1")});
            QTest::newRow("variables twenty deep")
                << report(
                       page(band(title, QStringLiteral("T"), 0, 20, memo(QStringLiteral("M"), QStringLiteral("[V0]")))),
                       variables(chain))
                << QStringLiteral("层层引用超过 16 层");
        }

        // 2 000 000 000 fits in an int but is still refused, so RowCount has a cap below the int
        // range.
        QTest::newRow("RowCount of two billion")
            << report(page(band(master, QStringLiteral("MasterData1"), 20, 20,
                                memo(QStringLiteral("M"), QStringLiteral("[Line#]")),
                                QStringLiteral("RowCount=\"2000000000\""))))
            << QStringLiteral("MasterData1 的 RowCount 值“2000000000”超出范围");
        // 1e300 is a valid double but far outside any integer count.
        QTest::newRow("RowCount beyond int") << report(page(band(master, QStringLiteral("MasterData1"), 20, 20,
                                                                 QString(), QStringLiteral("RowCount=\"1e300\""))))
                                             << QStringLiteral("RowCount 值“1e300”超出范围");
        // Written by hand so that the attribute reads exactly 1e300, as the fault quotes it.
        // band() would format the double itself.
        QTest::newRow("band height 1e300")
            << report(page(QStringLiteral("<TfrxReportTitle Name=\"T\" Top=\"0\" Width=\"700\" Height=\"1e300\"/>")))
            << QStringLiteral("T 的 Height 值“1e300”超出范围");
        // Only the memo carries this Left/Top/Width sequence, since the band's width is 700, so
        // the replace touches the memo alone.
        QTest::newRow("left not a number") << titled(QStringLiteral("x"))
                                                  .replace(QStringLiteral("Left=\"0\" Top=\"0\" Width=\"200\""),
                                                           QStringLiteral("Left=\"nan\" Top=\"0\" Width=\"200\""))
                                           << QStringLiteral("M 的 Left 值“nan”超出范围");
        // Width="200" occurs only on the memo, so only the memo gets the infinite width.
        QTest::newRow("width infinite")
            << titled(QStringLiteral("x")).replace(QStringLiteral("Width=\"200\""), QStringLiteral("Width=\"-inf\""))
            << QStringLiteral("M 的 Width 值“-inf”超出范围");
        // The height is passed in the memo's extra attributes, as a negative value of a billion.
        QTest::newRow("font of a billion pixels")
            << titled(QStringLiteral("大字"), QStringLiteral("Font.Height=\"-1000000000\""))
            << QStringLiteral("M 的 Font.Height 值“-1000000000”超出范围");
        // Only the attribute name is matched for this fault and the next one, not the rest of the
        // message.
        QTest::newRow("frame a billion wide")
            << titled(QStringLiteral("x"), QStringLiteral("Frame.Typ=\"15\" Frame.Width=\"1e9\""))
            << QStringLiteral("Frame.Width");
        QTest::newRow("line spacing") << titled(QStringLiteral("x"), QStringLiteral("LineSpacing=\"-1e9\""))
                                      << QStringLiteral("LineSpacing");
        // A barcode magnified a billion times.
        QTest::newRow("barcode zoom")
            << report(page(
                   band(title, QStringLiteral("T"), 0, 40,
                        QStringLiteral(
                            "<TfrxBarCodeView Name=\"Bar\" Width=\"200\" Height=\"40\" Zoom=\"1e9\" Text=\"123\"/>"))))
            << QStringLiteral("Bar 的 Zoom 值“1e9”超出范围");

        // The expected message also states the accepted range: above 0 and no more than 2000 mm.
        QTest::newRow("paper width zero")
            << titled(QStringLiteral("x"))
                   .replace(QStringLiteral("PaperWidth=\"210\""), QStringLiteral("PaperWidth=\"0\""))
            << QStringLiteral("Page1 的 PaperWidth 值“0”超出范围，应大于 0、不超过 2000 毫米");
        // Only the PaperHeight attribute changes; the width stays at 210.
        QTest::newRow("paper height negative")
            << titled(QStringLiteral("x"))
                   .replace(QStringLiteral("PaperHeight=\"297\""), QStringLiteral("PaperHeight=\"-297\""))
            << QStringLiteral("PaperHeight 值“-297”");
        QTest::newRow("paper a million km long")
            << titled(QStringLiteral("x"))
                   .replace(QStringLiteral("PaperHeight=\"297\""), QStringLiteral("PaperHeight=\"1e12\""))
            << QStringLiteral("PaperHeight 值“1e12”");
        // Margins of 150 at top and bottom add up to 300, more than the 297 paper height, which
        // leaves no room for content.
        QTest::newRow("margins over the paper")
            << titled(QStringLiteral("x"), QString(), QStringLiteral("TopMargin=\"150\" BottomMargin=\"150\""))
            << QStringLiteral("页面 Page1 放不下内容");
        // A page header 1200 high on a page 297 high leaves the 100 master rows nowhere to go.
        QTest::newRow("page header taller than the page")
            << report(page(band(QStringLiteral("TfrxPageHeader"), QStringLiteral("PH"), 0, 1200, QString()) +
                           band(master, QStringLiteral("MasterData1"), 1300, 20,
                                memo(QStringLiteral("M"), QStringLiteral("行")), QStringLiteral("RowCount=\"100\""))))
            << QStringLiteral("页面 Page1 放不下内容");

        // Page1's title places Page1 again.
        QTest::newRow("sub-report placing its own page")
            << report(page(band(title, QStringLiteral("T"), 0, 20, subreport(QStringLiteral("Page1")))))
            << QStringLiteral("子报表循环引用页面：Page1 → Page1");
        // Page1 enters the loop, but the fault lists only the cycle itself: Page2, then Page3,
        // then Page2.
        QTest::newRow("sub-reports placing each other")
            << report(page(band(title, QStringLiteral("T"), 0, 20, subreport(QStringLiteral("Page2")))) +
                      page(band(title, QStringLiteral("T2"), 0, 20, subreport(QStringLiteral("Page3"))), QString(),
                           QStringLiteral("Page2")) +
                      page(band(title, QStringLiteral("T3"), 0, 20, subreport(QStringLiteral("Page2"))), QString(),
                           QStringLiteral("Page3")))
            << QStringLiteral("子报表循环引用页面：Page2 → Page3 → Page2");
        // Ten chained pages make nine sub-report hops, one more than the nine-page chain in
        // templatesWithinTheLimitsPrint.
        QTest::newRow("sub-reports ten deep") << report(subreportPages(10)) << QStringLiteral("子报表嵌套超过 8 层");

        // Output without end: stopped at a cap rather than when memory runs out.
        QTest::newRow("roll page without end") << report(page(band(master, QStringLiteral("MasterData1"), 20, 20,
                                                                   memo(QStringLiteral("M"), QStringLiteral("[Line#]")),
                                                                   QStringLiteral("RowCount=\"100000\"")),
                                                              QStringLiteral("EndlessHeight=\"True\"")))
                                               << QStringLiteral("连续纸页面 Page1 长过 2000 毫米");
        // 1000 rows of a band 100 000 high run past the 10 000-page cap.
        QTest::newRow("band a hundred pages tall")
            << report(page(band(master, QStringLiteral("MasterData1"), 20, 100000, QString(),
                                QStringLiteral("RowCount=\"1000\""))))
            << QStringLiteral("报表超过 10000 页");
        // StartNewPage gives every one of the 100 000 rows its own page.
        QTest::newRow("a new page for each of 100 000 rows")
            << report(page(band(master, QStringLiteral("MasterData1"), 20, 20,
                                memo(QStringLiteral("M"), QStringLiteral("[Line#]")),
                                QStringLiteral("RowCount=\"100000\" StartNewPage=\"True\""))))
            << QStringLiteral("报表超过 10000 页");
        // Both bands are zero-high and each has 100 000 rows, which could mean up to 10^10 row
        // steps that add no height to the page. The expected fault is the row cap of 2 000 000.
        QTest::newRow("empty rows without end")
            << report(page(band(master, QStringLiteral("MasterData1"), 20, 0, QString(),
                                QStringLiteral("RowCount=\"100000\"")) +
                           band(QStringLiteral("TfrxDetailData"), QStringLiteral("DetailData1"), 40, 0, QString(),
                                QStringLiteral("RowCount=\"100000\""))))
            << QStringLiteral("报表生成的行数超过 2000000 行");

        // 1001 bands, all named T, on one page; the cap is 1000.
        QTest::newRow("1001 bands") << report(page(repeated(band(title, QStringLiteral("T"), 0, 20, QString()), 1001)))
                                    << QStringLiteral("页面 Page1 的带区超过 1000 个");
        // 5001 memos in one band, all named M; the cap is 5000.
        QTest::newRow("5001 objects") << report(
                                             page(band(title, QStringLiteral("T"), 0, 20,
                                                       repeated(memo(QStringLiteral("M"), QStringLiteral("x")), 5001))))
                                      << QStringLiteral("页面 Page1 的对象超过 5000 个");
        // 101 empty pages, all named Page1; the cap is 100.
        QTest::newRow("101 pages") << report(repeated(page(QString()), 101)) << QStringLiteral("报表页面超过 100 个");
    }

    void hostileTemplateIsRefusedWithItsFault()
    {
        QFETCH(QString, xml);
        QFETCH(QString, fault);
        QString error;
        // Parsing must succeed for each row. Every fault here comes from PrepareReport.
        std::unique_ptr<XmlNode> root = TemplateFile::parse(xml, &error);
        QVERIFY2(root, qPrintable(error));
        TfrxReport r;
        r.SetRoot(std::move(root));
        QElapsedTimer t;
        t.start();
        r.PrepareReport();
        // The whole prepare step must finish within the bound, even for rows that would otherwise
        // nest 100 000 deep or lay out billions of rows.
        QVERIFY2(t.elapsed() < RefusalBoundMs, qPrintable(QStringLiteral("%1 ms").arg(t.elapsed())));
        // contains() is used because the message holds more text than the fragment in the row.
        QVERIFY2(r.PrepareError().contains(fault), qPrintable(r.PrepareError()));
        QCOMPARE(r.PageCount(), 0); // nothing of it prints
    }

    // Near the limits a template still prints as written.
    void templatesWithinTheLimitsPrint()
    {
        // V0 to V14 each add 1 to the next variable, and V15 is 1. That is 15 hops, so V0 comes to
        // 16.
        QList<QPair<QString, QString>> chain;
        for (int i = 0; i < 15; ++i)
            chain.append({QStringLiteral("V%1").arg(i), QStringLiteral("<V%1> + 1").arg(i + 1)});
        chain.append({QStringLiteral("V15"), QStringLiteral("1")});
        // Three expressions in one memo. 62 brackets around 2, times 3, gives 6. Sixty `1+` and a
        // final 1 give 61. V0 gives 16. Together they print "6 61 16".
        const QString text = QStringLiteral("[") + repeated(QStringLiteral("("), 62) + QStringLiteral("2") +
                             repeated(QStringLiteral(")"), 62) + QStringLiteral("*3] [") +
                             repeated(QStringLiteral("1+"), 60) + QStringLiteral("1] [V0]");
        TfrxReport r;
        // Nine chained pages make eight sub-report hops. The page named Other stands alone and
        // holds the memo named E.
        r.SetRoot(TemplateFile::parse(
            report(subreportPages(9) + page(band(QStringLiteral("TfrxReportTitle"), QStringLiteral("T"), 0, 20,
                                                 memo(QStringLiteral("E"), text)),
                                            QString(), QStringLiteral("Other")),
                   variables(chain))));
        r.PrepareReport();
        QCOMPARE(r.PrepareError(), QString());
        // Nine page texts come out in chain order, and the page named Other prints last.
        QCOMPARE(r.Prepared().texts(),
                 QStringList({"页1", "页2", "页3", "页4", "页5", "页6", "页7", "页8", "页9", "6 61 16"}));
    }

    // Caps a real template reaches only with a long run, lowered to reach them here.
    void runawayOutputStopsAtItsCap_data()
    {
        // items and steps are the lowered limits handed to the engine for each row.
        QTest::addColumn<QString>("xml");
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("steps");
        QTest::addColumn<QString>("fault");
        // 200 rows of 10 memos make 2000 printed objects, over the 1000-item cap. The steps cap of
        // 2 000 000 is far from being reached.
        QTest::newRow("objects") << report(
                                        page(band(QStringLiteral("TfrxMasterData"), QStringLiteral("MasterData1"), 20,
                                                  20, repeated(memo(QStringLiteral("M"), QStringLiteral("x")), 10),
                                                  QStringLiteral("RowCount=\"200\""))))
                                 << 1000 << 2000000 << QStringLiteral("报表超过 1000 个打印对象");
        // Sub-reports four to a page, six pages deep, lay their pages out 4^5 times.
        QTest::newRow("sub-reports fanning out")
            << report(subreportPages(6, 4)) << 500000 << 1000 << QStringLiteral("报表生成的行数超过 1000 行");
    }

    void runawayOutputStopsAtItsCap()
    {
        QFETCH(QString, xml);
        QFETCH(int, items);
        QFETCH(int, steps);
        QFETCH(QString, fault);
        // root owns the tree and is declared before both engines, so it outlives them. The engines
        // only hold its raw pointer.
        std::unique_ptr<XmlNode> root = TemplateFile::parse(xml);
        ReportEngine engine(root.get());
        ReportLimits limits;
        limits.items = items;
        limits.steps = steps;
        engine.setLimits(limits);
        const PreparedReport out = engine.prepare();
        QVERIFY2(engine.fault().contains(fault), qPrintable(engine.fault()));
        // Once a cap is hit, the partial output is dropped rather than returned.
        QCOMPARE(out.pageCount(), 0);
        // With the usual caps the same template prints.
        ReportEngine usual(root.get());
        QVERIFY(usual.prepare().pageCount() > 0);
        QCOMPARE(usual.fault(), QString());
    }

    void outOfMemoryIsAFaultAndTheSourceIsClosed()
    {
        StarvedSource src;
        TfrxReport r;
        // The master band reads F_code from frxDM. The first row's memo therefore triggers the
        // bad_alloc.
        r.SetRoot(
            TemplateFile::parse(report(page(band(QStringLiteral("TfrxMasterData"), QStringLiteral("MasterData1"), 20,
                                                 20, memo(QStringLiteral("M"), QStringLiteral("[frxDM.\"F_code\"]")),
                                                 QStringLiteral("DataSetName=\"frxDM\""))))));
        // Registered under the DataSetName the band uses, so the band reads from this source.
        r.SetSource(QStringLiteral("frxDM"), &src);
        r.PrepareReport();
        // The bad_alloc becomes a fixed fault message instead of escaping PrepareReport.
        QCOMPARE(r.PrepareError(), QStringLiteral("内存不足，报表无法生成"));
        QCOMPARE(r.PageCount(), 0);
        QCOMPARE(src.begun, 1);
        QCOMPARE(src.ended, 1); // the screen's cursor goes back
    }

    // Each row holds raw file bytes and a fragment of the expected LoadError.
    void damagedFileIsRefusedWhenRead_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("why");
        const QByteArray head("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TfrxReport><TfrxReportPage Name=\"P\">");
        const QByteArray tail("</TfrxReportPage></TfrxReport>");
        // The XML reader compares every attribute of an element with every other.
        QByteArray attrs;
        // 200 000 attributes make about 2·10^10 pairwise comparisons if all are read. The reader
        // must stop at 1000.
        for (int i = 0; i < 200000; ++i)
            attrs += "a" + QByteArray::number(i) + "=\"1\" ";
        QTest::newRow("200 000 attributes")
            << head + "<TfrxReportTitle Name=\"T\" " + attrs + "/>" + tail << QStringLiteral("元素的属性超过 1000 个");
        // 20 000 levels of elements against a cap of 100.
        QTest::newRow("20 000 nested elements")
            << head + QByteArray("<a>").repeated(20000) + QByteArray("</a>").repeated(20000) + tail
            << QStringLiteral("XML 嵌套超过 100 层");
        // 65 MB of blanks in a file of some 60 KB.
        QTest::newRow("gzip bomb") << gzip(head + QByteArray(65 * 1024 * 1024, ' ') + tail)
                                   << QStringLiteral("解压后超过 64 MB");
        // Entities that expand to gigabytes.
        QByteArray laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE TfrxReport [<!ENTITY l0 \"hahahahahahahahahaha\">";
        // Builds l1 to l9, each made of ten references to the previous entity.
        for (int i = 1; i < 10; ++i)
            laughs += QStringLiteral("<!ENTITY l%1 \"%2\">")
                          .arg(i)
                          .arg(QStringLiteral("&l%1;").arg(i - 1).repeated(10))
                          .toUtf8();
        laughs += "]><TfrxReport><TfrxReportPage Name=\"P\"><TfrxReportTitle Name=\"T\" Height=\"20\"><TfrxMemoView "
                  "Name=\"M\" Text=\"&l9;\"/></TfrxReportTitle></TfrxReportPage></TfrxReport>";
        // l0 has 20 characters and each level holds ten copies of the one below, so l9 would
        // expand to 20·10^9 characters. The expected fault is the general XML format error, not a
        // size cap.
        QTest::newRow("billion laughs") << laughs << QStringLiteral("XML 格式错误");
    }

    void damagedFileIsRefusedWhenRead()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, why);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("frBad.fr3"));
        // Each row is read from a real file, so the file-reading path, including gzip handling, is
        // exercised.
        writeFile(path, bytes);
        TfrxReport r;
        QElapsedTimer t;
        t.start();
        QVERIFY(!r.LoadFromFile(path));
        QVERIFY2(t.elapsed() < RefusalBoundMs, qPrintable(QStringLiteral("%1 ms").arg(t.elapsed())));
        QVERIFY2(r.LoadError().contains(why), qPrintable(r.LoadError()));
        // A failed load leaves the report empty instead of half loaded.
        QVERIFY(r.IsEmpty());
    }

    // A page two metres square exported as a picture at 150 dpi would take 550 MB.
    void hugePageIsExportedAtALowerResolution()
    {
        PreparedReport r;
        PreparedPage pg;
        pg.sizeMm = QSizeF(2000, 2000);
        // 3.77953 is 96 / 25.4, pixels per millimetre at 96 dpi.
        pg.sizePx = pg.sizeMm * 3.77953;
        r.pages.append(pg);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("huge.png"));
        // At 150 dpi, 2000 mm is about 11 811 px a side, or 139 million pixels. At four bytes each
        // that is about 558 MB, so the export must lower the resolution.
        QVERIFY(r.exportImages(path, 150));
        const QSize size = QImageReader(path).size();
        // The 0.1 % slack allows for rounding when the reduced side lengths are computed.
        QVERIFY2(size.width() * qint64(size.height()) <= PreparedReport::MaxImagePixels * 1.001,
                 qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
        // Both sides are scaled alike, so the square page stays square.
        QCOMPARE(size.width(), size.height());
    }

    void oversizedFileIsNotRead()
    {
        QTemporaryDir dir;
        QFile f(dir.filePath(QStringLiteral("frHuge.fr3")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // One byte over the limit. The refusal must come from the size alone, since the file holds
        // no data.
        QVERIFY(f.resize(TemplateFile::MaxBytes + 1)); // sparse: nothing is written
        f.close();
        TfrxReport r;
        QVERIFY(!r.LoadFromFile(f.fileName()));
        QCOMPARE(r.LoadError(), QStringLiteral("文件超过 64 MB"));
        // A name that leads to an endless device is read no further.
        const QString link = dir.filePath(QStringLiteral("frZero.fr3"));
        // The device reports size 0, so a size check made before reading would let it through. The
        // same message is expected anyway, which shows the read itself stops past the cap.
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), link));
        QVERIFY(!r.LoadFromFile(link));
        QCOMPARE(r.LoadError(), QStringLiteral("文件超过 64 MB"));
    }

    // As the screens print it: one error naming the file and the fault, no preview; the designer
    // still opens it so that the shop can mend it; the command line fails with the reason.
    void screensShowTheFaultOnceAndPrintNothing()
    {
        TempDb db;
        seedOrders(db);
        Dataset list(&db.cnn(), QStringLiteral("QryTable"));
        list.setSql(QStringLiteral("select * from XYbillM order by F_code"));
        list.open();
        // Creates the database folder's Qr directory before the template is written.
        QDir().mkpath(db.dir() + QStringLiteral("Qr"));
        const QString path = ReportFilePath(QStringLiteral("frLoop.fr3"));
        // The full text, with the band prefix, that every screen must show.
        const QString fault = QStringLiteral("带区 Child1 的子带（Child）形成循环：Child1 → Child2 → Child1");
        // The same Child1 to Child2 cycle as the first data row, but the master band reads frxDM
        // so that the screens drive it with real data.
        const QString xml = report(page(band(QStringLiteral("TfrxMasterData"), QStringLiteral("MasterData1"), 20, 20,
                                             memo(QStringLiteral("M"), QStringLiteral("[frxDM.\"F_code\"]")),
                                             QStringLiteral("DataSetName=\"frxDM\" Child=\"Child1\"")) +
                                        band(QStringLiteral("TfrxChild"), QStringLiteral("Child1"), 60, 20, QString(),
                                             QStringLiteral("Child=\"Child2\"")) +
                                        band(QStringLiteral("TfrxChild"), QStringLiteral("Child2"), 100, 20, QString(),
                                             QStringLiteral("Child=\"Child1\""))));
        writeFile(path, xml.toUtf8());

        MessageRecorder messages;
        ModalScript script;
        // Printing must open no dialog, which means no preview.
        PrintReportFile(QStringLiteral("frLoop.fr3"), &list);
        QCOMPARE(script.seen, QStringList());
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.messages[0].second, int(MessError));
        // Exactly one error, showing the path with native separators and the fault on a second
        // line.
        QCOMPARE(messages.messages[0].first,
                 QStringLiteral("报表模板有误，无法打印：%1\n%2").arg(QDir::toNativeSeparators(path), fault));

        messages.clear();
        // The scripted dialog is closed with Rejected, so the designer returns at once.
        script.then([](QDialog *) { return int(QDialog::Rejected); });
        DesignReportFile(QStringLiteral("frLoop.fr3"), &list);
        // The designer still opens the damaged template, and no message is shown.
        QCOMPARE(script.seen, QStringList({QStringLiteral("frxDesigner")}));
        QCOMPARE(messages.count(), 0);

        QTemporaryDir out;
        const QString pdf = out.filePath(QStringLiteral("loop.pdf"));
        TfrxReport r;
        // The XML is sound, so loading succeeds. The fault only appears when the report is
        // prepared for export.
        QVERIFY(r.LoadFromFile(path));
        QString why;
        QVERIFY(!r.ExportPdf(pdf, &why));
        QVERIFY2(why.endsWith(fault), qPrintable(why));
        // A failed export leaves no partial PDF behind.
        QVERIFY(!QFile::exists(pdf));

        int rc = -1;
        const QString err = stderrOf([&] {
            rc = RunReportCommand({QStringLiteral("--report"), QStringLiteral("frLoop.fr3"), QStringLiteral("--master"),
                                   QStringLiteral("select * from XYbillM"), QStringLiteral("--pdf"), pdf});
        });
        QCOMPARE(rc, 1);
        // The command line reports the path as given, without native separators, and exits with
        // code 1.
        QVERIFY2(err.contains(QStringLiteral("cannot print template %1: %2").arg(path, fault)), qPrintable(err));
        QVERIFY(!QFile::exists(pdf));
    }
};

// Generates main(), which runs every private slot of TestFaults, using each _data table for its
// test.
QTEST_MAIN(TestFaults)
#include "tst_faults.moc"
