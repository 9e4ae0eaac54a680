// Laying bands out into pages: page bands on every page, pagination, sums, groups, stretching,
// roll pages, bands repeated by count, child bands, detail bands and page objects.
#include "PreparedReport.h"
#include "PubUnit.h"
#include "ReportData.h"
#include "XmlNode.h"
#include "frxReport.h"
#include <QBuffer>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Builds one TfrxMemoView element. Each single-argument arg() call fills the lowest remaining
// marker, so the calls must stay in the order %1 to %5. The last call fills %6 and %7 together, so
// a "%" inside an expression is not scanned again. The text is escaped for the XML attribute, but
// extra is pasted raw, so callers pass attributes that are already escaped, such as &#34; for
// quotes.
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

// Builds a band element whose tag name is used for both the opening and the closing tag, since %1
// appears twice. Every band is 700 px wide at Left 0. The children are pasted in unescaped because
// they are already XML built by memo or by hand.
QString band(const QString &kind, const QString &name, double top, double h, const QString &children,
             const QString &extra = QString())
{
    return QStringLiteral("<%1 Name=\"%2\" Left=\"0\" Top=\"%3\" Width=\"700\" Height=\"%4\" %5>%6</%1>")
        .arg(kind, name)
        .arg(top)
        .arg(h)
        .arg(extra, children);
}

// Wraps the bands in one 210 by 297 mm page with 10 mm on every side. Tests that compute a page
// bottom or an offset in pixels repeat these figures, so changing them here breaks those checks.
// pageAttrs lands before the bands inside the page element.
QString report(const QString &bands, const QString &pageAttrs = QString())
{
    return QStringLiteral("<TfrxReport Version=\"6.9\"><TfrxReportPage Name=\"Page1\" PaperWidth=\"210\" "
                          "PaperHeight=\"297\" LeftMargin=\"10\" RightMargin=\"10\" TopMargin=\"10\" "
                          "BottomMargin=\"10\" %1>%2</TfrxReportPage></TfrxReport>")
        .arg(pageAttrs, bands);
}

// Prepares the report once, in the constructor, so every accessor reads finished pages. Sources
// are registered under the names the templates use, frxDM and frxDD; a test without data passes
// null for either one. The Run must outlive every pointer that named() hands out, because those
// pointers point into its prepared pages.
struct Run {
    TfrxReport report;
    explicit Run(const QString &xml, ReportSource *dm = nullptr, ReportSource *dd = nullptr)
    {
        report.SetRoot(TemplateFile::parse(xml));
        report.SetSource(QStringLiteral("frxDM"), dm);
        report.SetSource(QStringLiteral("frxDD"), dd);
        report.PrepareReport();
    }
    const PreparedReport &r() const { return report.Prepared(); }
    // Collects, in print order, pointers to every item on one page whose name matches exactly. The
    // result is empty when there is no such item, so callers that index [0] rely on the layout
    // having printed the item.
    QVector<const PreparedItem *> named(int page, const QString &name) const
    {
        QVector<const PreparedItem *> out;
        for (const PreparedItem &it : r().pages[page].items)
            if (it.name == name)
                out.append(&it);
        return out;
    }
    // Walks the pages in order, so the list gives every printed text of that name in the order it
    // appears across the whole report.
    QStringList textsNamed(const QString &name) const
    {
        QStringList out;
        for (int p = 0; p < r().pageCount(); ++p)
            for (const PreparedItem *it : named(p, name))
                out.append(it->text);
        return out;
    }
};

// Row i holds the name "R" followed by i and the value i. For example, numbers(3) gives (R1,1),
// (R2,2), (R3,3). The values of n rows therefore sum to n(n+1)/2, which is 5050 for 100.
TableSource numbers(int n)
{
    QVector<QVector<QVariant>> rows;
    for (int i = 1; i <= n; ++i)
        rows.append({QStringLiteral("R%1").arg(i), double(i)});
    return TableSource({QStringLiteral("F_name"), QStringLiteral("F_value")}, rows,
                       {int(FieldType::String), int(FieldType::Float)});
}

} // namespace

// QtTest runs each private slot as one test. A slot ending in _data supplies the rows for the slot
// of the same name without that suffix.
class TestLayout : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A thousand amounts of 0.1 sum to 100, not 99.9999999999986.
    void sumOfAmountsIsExact()
    {
        QVector<QVector<QVariant>> rows;
        // Each row carries 0.1, so plain double addition would build up binary rounding error over
        // the thousand rows.
        for (int i = 1; i <= 1000; ++i)
            rows.append({QStringLiteral("R%1").arg(i), 0.1});
        TableSource src({QStringLiteral("F_name"), QStringLiteral("F_value")}, rows,
                        {int(FieldType::String), int(FieldType::Float)});
        const QString xml = report(
            band(QStringLiteral("TfrxMasterData"), QStringLiteral("MasterData1"), 0, 18.9,
                 memo(QStringLiteral("Row"), 0, 0, 700, 18.9, QStringLiteral("[frxDM.\"F_name\"]")),
                 QStringLiteral("DataSetName=\"frxDM\"")) +
            band(
                QStringLiteral("TfrxReportSummary"), QStringLiteral("S"), 40, 20,
                memo(QStringLiteral("Sm"), 0, 0, 700, 20,
                     QStringLiteral("[SUM(<frxDM.\"F_value\">,MasterData1)]|[AVG(<frxDM.\"F_value\">,MasterData1)]"))));
        Run run(xml, &src);
        // The summary prints once. The sum must show as exactly 100, and the average as 100 / 1000
        // = 0.1, with no rounding residue in the formatted text.
        QCOMPARE(run.textsNamed(QStringLiteral("Sm")), QStringList{QStringLiteral("100|0.1")});
    }

    void pagesRepeatTheirBandsAndSumsAddUp()
    {
        // Each value equals its row number, so both the per-page sums and the 5050 total can be
        // checked by counting rows.
        TableSource src = numbers(100);
        const QString xml = report(
            band(QStringLiteral("TfrxReportTitle"), QStringLiteral("Title"), 0, 40,
                 memo(QStringLiteral("T"), 0, 0, 700, 40, QStringLiteral("标题"))) +
            band(QStringLiteral("TfrxPageHeader"), QStringLiteral("PH"), 60, 20,
                 memo(QStringLiteral("PHm"), 0, 0, 700, 20, QStringLiteral("页眉"))) +
            band(QStringLiteral("TfrxColumnHeader"), QStringLiteral("CH"), 80, 10,
                 memo(QStringLiteral("CHm"), 0, 0, 700, 10, QStringLiteral("栏头"))) +
            band(QStringLiteral("TfrxHeader"), QStringLiteral("H"), 100, 20,
                 memo(QStringLiteral("Hm"), 0, 0, 700, 20, QStringLiteral("列头")),
                 QStringLiteral("ReprintOnNewPage=\"True\"")) +
            band(QStringLiteral("TfrxMasterData"), QStringLiteral("MasterData1"), 140, 18.9,
                 memo(QStringLiteral("Row"), 0, 0, 700, 18.9, QStringLiteral("[Line#]:[frxDM.\"F_name\"]")),
                 QStringLiteral("DataSetName=\"frxDM\"")) +
            band(QStringLiteral("TfrxFooter"), QStringLiteral("F"), 180, 20,
                 memo(QStringLiteral("Fm"), 0, 0, 700, 20,
                      QStringLiteral(
                          "合计：[SUM(<frxDM.\"F_value\">,MasterData1)] 共 [COUNT(MasterData1)] 行 "
                          "最大 [MAX(<frxDM.\"F_value\">,MasterData1)] 平均 [AVG(<frxDM.\"F_value\">,MasterData1)]"))) +
            band(QStringLiteral("TfrxReportSummary"), QStringLiteral("S"), 220, 20,
                 memo(QStringLiteral("Sm"), 0, 0, 700, 20, QStringLiteral("完"))) +
            band(QStringLiteral("TfrxPageFooter"), QStringLiteral("PF"), 260, 40,
                 memo(QStringLiteral("PFm"), 0, 0, 700, 20, QStringLiteral("第 [Page#] 页 共 [TotalPages#] 页")) +
                     memo(QStringLiteral("PFsum"), 0, 20, 700, 20,
                          QStringLiteral("[SUM(<frxDM.\"F_value\">,MasterData1)]"))));
        Run run(xml, &src);
        const int n = run.r().pageCount();
        // 100 rows of 18.9 px, below a title and three headers and above a 40-px page footer, are
        // expected to need at least three pages. This makes the repeat-per-page checks meaningful.
        QVERIFY(n >= 3);
        // Item rects are measured from the paper's top edge, margins included, so the bottom
        // margin edge sits at the paper height less 10 mm, in pixels.
        const double pageBottom = 297 * ReportProps::PxPerMm - 10 * ReportProps::PxPerMm;
        int rows = 0;
        double perPageTotal = 0;
        for (int p = 0; p < n; ++p) {
            QCOMPARE(run.named(p, QStringLiteral("PHm")).size(), 1);
            QCOMPARE(run.named(p, QStringLiteral("Hm")).size(), 1);
            QCOMPARE(run.named(p, QStringLiteral("CHm")).size(), 1);
            // Page header, column header, then the list's own header.
            QVERIFY(run.named(p, QStringLiteral("PHm"))[0]->rect.bottom() <=
                    run.named(p, QStringLiteral("CHm"))[0]->rect.top());
            QVERIFY(run.named(p, QStringLiteral("CHm"))[0]->rect.bottom() <=
                    run.named(p, QStringLiteral("Hm"))[0]->rect.top());
            // The report title prints only on the first page, and the summary only on the last.
            QCOMPARE(run.named(p, QStringLiteral("T")).size(), p == 0 ? 1 : 0);
            QCOMPARE(run.named(p, QStringLiteral("Sm")).size(), p == n - 1 ? 1 : 0);
            const auto footer = run.named(p, QStringLiteral("PFm"));
            QCOMPARE(footer.size(), 1);
            // The expected text uses the final page count n on every page, including the first.
            // The total can therefore only be filled in after pagination is finished.
            QCOMPARE(footer[0]->text, QStringLiteral("第 %1 页 共 %2 页").arg(p + 1).arg(n));
            // The page footer sits on the bottom margin; rows stay above it.
            QCOMPARE(qRound(run.named(p, QStringLiteral("PFsum"))[0]->rect.bottom()), qRound(pageBottom));
            double pageSum = 0;
            for (const PreparedItem *it : run.named(p, QStringLiteral("Row"))) {
                ++rows;
                // rows keeps counting across pages, so Line# must continue from page to page
                // rather than restart. For example, the 37th row overall must read "37:R37"
                // whatever page it lands on.
                QCOMPARE(it->text, QStringLiteral("%1:R%1").arg(rows));
                // The page footer band is 40 high, so no row may end below pageBottom - 40; the
                // 0.01 absorbs floating-point error.
                QVERIFY(it->rect.bottom() <= pageBottom - 40 + 0.01);
                pageSum += rows;
            }
            // Page footer sums cover the rows of their own page.
            QCOMPARE(run.named(p, QStringLiteral("PFsum"))[0]->text.toDouble(), pageSum);
            perPageTotal += pageSum;
        }
        QCOMPARE(rows, 100);
        // All the values are whole numbers, so the double total can be compared exactly: 1 + 2 +
        // ... + 100 = 5050.
        QCOMPARE(perPageTotal, 5050.0);
        // The list footer prints once, after the last row: sum 5050, 100 rows, largest value 100,
        // and average 5050 / 100 = 50.5.
        QCOMPARE(run.textsNamed(QStringLiteral("Fm")),
                 QStringList{QStringLiteral("合计：5050 共 100 行 最大 100 平均 50.5")});
    }

    void groupsPrintHeadersFootersAndTheirOwnSums()
    {
        // The rows are already ordered by type, so each group is a run of equal F_type values: 1+2
        // = 3, 10+20+30 = 60, and 100.
        TableSource src({QStringLiteral("F_type"), QStringLiteral("F_value")}, {{QStringLiteral("干洗"), 1.0},
                                                                                {QStringLiteral("干洗"), 2.0},
                                                                                {QStringLiteral("水洗"), 10.0},
                                                                                {QStringLiteral("水洗"), 20.0},
                                                                                {QStringLiteral("水洗"), 30.0},
                                                                                {QStringLiteral("熨烫"), 100.0}});
        const QString xml = report(
            band(QStringLiteral("TfrxGroupHeader"), QStringLiteral("GH"), 40, 20,
                 memo(QStringLiteral("G"), 0, 0, 300, 20, QStringLiteral("组：[frxDM.\"F_type\"]")),
                 QStringLiteral("Condition=\"frxDM.&#34;F_type&#34;\"")) +
            band(QStringLiteral("TfrxMasterData"), QStringLiteral("MasterData1"), 80, 20,
                 memo(QStringLiteral("R"), 0, 0, 300, 20, QStringLiteral("[frxDM.\"F_value\"]")),
                 QStringLiteral("DataSetName=\"frxDM\"")) +
            band(QStringLiteral("TfrxGroupFooter"), QStringLiteral("GF"), 120, 20,
                 memo(QStringLiteral("S"), 0, 0, 300, 20,
                      QStringLiteral(
                          "[frxDM.\"F_type\"]小计：[SUM(<frxDM.\"F_value\">,MasterData1)] "
                          "累计：[SUM(<frxDM.\"F_value\">,MasterData1,2)] 本组：[SUM(<frxDM.\"F_value\">)]"))) +
            // Real footers leave the band out: the sum runs over the band the footer belongs to.
            band(
                QStringLiteral("TfrxFooter"), QStringLiteral("F"), 160, 20,
                memo(QStringLiteral("FS"), 0, 0, 300, 20,
                     QStringLiteral("合计：[SUM(<frxDM.\"F_value\">)] 共[COUNT()]行 最大[MAX(<frxDM.\"F_value\">)]"))) +
            band(QStringLiteral("TfrxReportSummary"), QStringLiteral("RS"), 200, 20,
                 memo(QStringLiteral("RSm"), 0, 0, 300, 20, QStringLiteral("总计：[SUM(<frxDM.\"F_value\">)]"))));
        Run run(xml, &src);
        QStringList all;
        // Everything fits on the first page, so the texts of its items, in print order, show the
        // whole sequence of bands.
        for (const PreparedItem &it : run.r().pages[0].items)
            all.append(it.text);
        // Each group prints its header, its rows and then its footer. The SUM with the third
        // argument 2 yields the running totals 3, 63 and 163 across groups. The SUM with no band
        // gives the group's own total. The list footer and the summary see all six rows: 163 in
        // total, largest 100.
        QCOMPARE(all, QStringList({"组：干洗", "1", "2", "干洗小计：3 累计：3 本组：3", "组：水洗", "10", "20", "30",
                                   "水洗小计：60 累计：63 本组：60", "组：熨烫", "100",
                                   "熨烫小计：100 累计：163 本组：100", "合计：163 共6行 最大100", "总计：163"}));
    }

    void stretchingTextGrowsItsBandAndMovesWhatIsBelow()
    {
        const QString longText = QStringLiteral("这是一段很长的备注文字，需要在窄的文本框里换成好几行才能放得下。");
        // Only the first row has text long enough to wrap in the 80-px box; the second row's text
        // is a single character.
        TableSource src({QStringLiteral("F_memo")}, {{longText}, {QStringLiteral("短")}});
        const QString xml = report(
            band(QStringLiteral("TfrxMasterData"), QStringLiteral("MasterData1"), 40, 40,
                 memo(QStringLiteral("A"), 0, 0, 80, 20, QStringLiteral("[frxDM.\"F_memo\"]"),
                      QStringLiteral("StretchMode=\"smActualHeight\"")) +
                     memo(QStringLiteral("Below"), 0, 20, 80, 20, QStringLiteral("下")) +
                     memo(QStringLiteral("Side"), 100, 20, 80, 20, QStringLiteral("旁")) +
                     memo(QStringLiteral("Full"), 200, 0, 80, 20, QStringLiteral("满"),
                          QStringLiteral("StretchMode=\"smMaxHeight\"")) +
                     memo(QStringLiteral("NoWrap"), 300, 0, 80, 20, longText, QStringLiteral("WordWrap=\"False\"")),
                 QStringLiteral("DataSetName=\"frxDM\"")));
        Run run(xml, &src);
        const auto a = run.named(0, QStringLiteral("A"));
        const auto below = run.named(0, QStringLiteral("Below"));
        const auto side = run.named(0, QStringLiteral("Side"));
        const auto full = run.named(0, QStringLiteral("Full"));
        QCOMPARE(a.size(), 2);
        // grow is how far A stretched beyond its designed 20 px. It must exceed 30, which means
        // the wrapped text needs at least that much extra room.
        const double grow = a[0]->rect.height() - 20;
        QVERIFY(grow > 30);
        // With word wrap, the long text takes three or more lines at the box's inner width;
        // without wrap it stays one line. NoWrap relies on this to keep its height.
        QVERIFY(ReportPaint::wrapLines(longText, a[0]->font, 80 - 4, true).size() >= 3);
        QCOMPARE(ReportPaint::wrapLines(longText, a[0]->font, 80 - 4, false).size(), 1);
        // Below was designed 20 px under A's top, so it moves down by exactly what A grew. For
        // example, if A becomes 65 px high, grow is 45 and Below lands 65 px under A's top.
        QCOMPARE(below[0]->rect.top() - a[0]->rect.top(), 20 + grow);
        // Side sits to the right of A, clear of A's 0 to 80 px span, so A's growth does not push
        // it and it keeps its designed 20-px offset.
        QCOMPARE(side[0]->rect.top() - a[0]->rect.top(), 20.0);
        // The box that fills the band reaches its new bottom; the next row starts below it.
        QCOMPARE(full[0]->rect.bottom(), below[0]->rect.bottom());
        // The band grew with Below, so the second row's first item starts where this row's Below
        // ends.
        QCOMPARE(a[1]->rect.top(), below[0]->rect.bottom());
        // The short second row is one line high: what is below moves only by what that line needs.
        QVERIFY(a[1]->rect.height() < 25);
        // When the short line needs less than 20 px, Below stays at its designed offset of 20;
        // only a taller line would push it further.
        QCOMPARE(below[1]->rect.top() - a[1]->rect.top(), std::max(20.0, a[1]->rect.height()));
    }

    // A remark longer than a page: its lines go on over the next page, never over the footer.
    void textTallerThanAPageIsSplit()
    {
        QString longText;
        // Seventy numbered sentences in an 80-px box need far more lines than one page can hold.
        for (int i = 0; i < 70; ++i)
            longText += QStringLiteral("备注第%1句，").arg(i);
        TableSource src({QStringLiteral("F_memo")}, {{longText}});
        // The page footer comes first in the XML, yet the checks below expect it on every page and
        // below all of the text.
        const QString xml = report(band(QStringLiteral("TfrxPageFooter"), QStringLiteral("PageFooter1"), 900, 30,
                                        memo(QStringLiteral("Foot"), 0, 0, 200, 20, QStringLiteral("页脚"))) +
                                   band(QStringLiteral("TfrxMasterData"), QStringLiteral("MasterData1"), 40, 20,
                                        memo(QStringLiteral("A"), 0, 0, 80, 20, QStringLiteral("[frxDM.\"F_memo\"]"),
                                             QStringLiteral("StretchMode=\"smActualHeight\"")),
                                        QStringLiteral("DataSetName=\"frxDM\"")));
        Run run(xml, &src);
        QVERIFY(run.r().pageCount() >= 2);
        QString printed;
        for (int p = 0; p < run.r().pageCount(); ++p) {
            const auto foot = run.named(p, QStringLiteral("Foot"));
            QCOMPARE(foot.size(), 1);
            for (const PreparedItem *a : run.named(p, QStringLiteral("A"))) {
                // On every page, each piece of the split text must end above that page's footer.
                QVERIFY2(a->rect.bottom() <= foot[0]->rect.top() + 0.01,
                         qPrintable(QStringLiteral("page %1: text to %2, footer from %3")
                                        .arg(p)
                                        .arg(a->rect.bottom())
                                        .arg(foot[0]->rect.top())));
                // Each part holds whole lines that fit its box.
                QVERIFY(ReportPaint::textHeight(*a) <= a->rect.height() + 0.01);
                printed += a->text;
            }
        }
        // Removing the line breaks from the joined pieces must give back the original text, which
        // proves no characters were lost or repeated at the cuts.
        QCOMPARE(printed.remove(QLatin1Char('\n')), longText);

        // A stretched row that fits a page but not what is left of this one starts the next page whole.
        const QString half = longText.left(longText.size() / 3);
        TableSource two({QStringLiteral("F_memo")}, {{half}, {half}});
        Run moved(xml, &two);
        // Two pages with one row each: the second row is moved whole rather than split across the
        // pages.
        QCOMPARE(moved.r().pageCount(), 2);
        QCOMPARE(moved.named(0, QStringLiteral("A")).size(), 1);
        const auto second = moved.named(1, QStringLiteral("A"));
        QCOMPARE(second.size(), 1);
        // The second page carries the complete text of the second row, not the remainder of a
        // split.
        QCOMPARE(second[0]->text, half);
        QVERIFY(second[0]->rect.bottom() <= moved.named(1, QStringLiteral("Foot"))[0]->rect.top());
    }

    void rollPagesGrowWithTheirContent()
    {
        // EndlessHeight lets the page grow with what is printed. The 200-mm PaperHeight is
        // therefore not expected to cap it, since 60 rows of 20 px would pass that.
        const QString page =
            QStringLiteral("PaperWidth=\"80\" PaperHeight=\"200\" EndlessHeight=\"True\" LeftMargin=\"3\" "
                           "RightMargin=\"3\" TopMargin=\"2\" BottomMargin=\"2\"");
        // Captures page by reference and builds the same XML on each call. Unlike report(), its
        // root carries no Version attribute.
        auto xmlFor = [&] {
            return QStringLiteral("<TfrxReport><TfrxReportPage Name=\"P\" %1>%2%3</TfrxReportPage></TfrxReport>")
                .arg(page,
                     band(QStringLiteral("TfrxMasterData"), QStringLiteral("MasterData1"), 0, 20,
                          memo(QStringLiteral("R"), 0, 0, 270, 20, QStringLiteral("[frxDM.\"F_name\"]")),
                          QStringLiteral("DataSetName=\"frxDM\"")),
                     band(QStringLiteral("TfrxPageFooter"), QStringLiteral("PF"), 40, 20,
                          memo(QStringLiteral("F"), 0, 0, 270, 20, QStringLiteral("谢谢"))));
        };
        TableSource few = numbers(3), many = numbers(60);
        Run a(xmlFor(), &few), b(xmlFor(), &many);
        QCOMPARE(a.r().pageCount(), 1);
        QCOMPARE(b.r().pageCount(), 1);
        // The top and bottom margins are 2 mm each, so 4 mm in all.
        const double margins = 4 * ReportProps::PxPerMm;
        // Height = rows × 20 + the 20-px footer + margins. For example, 3 rows give 60 + 20 px
        // plus 4 mm worth of pixels.
        QCOMPARE(qRound(a.r().pages[0].sizePx.height()), qRound(3 * 20 + 20 + margins));
        QCOMPARE(qRound(b.r().pages[0].sizePx.height()), qRound(60 * 20 + 20 + margins));
        // Only the height grows; the width stays at the 80-mm paper width.
        QCOMPARE(qRound(b.r().pages[0].sizeMm.width()), 80);
        // The footer follows the content on a roll.
        QCOMPARE(qRound(b.named(0, QStringLiteral("F"))[0]->rect.top()), qRound(60 * 20 + 2 * ReportProps::PxPerMm));
    }

    void countedBandsChildrenPageObjectsAndNewPages()
    {
        // No data source is given. The RowCount attributes alone make the bands repeat, and Stamp
        // sits directly on the page, outside every band.
        const QString xml = report(
            QStringLiteral(
                "<TfrxMemoView Name=\"Stamp\" Left=\"500\" Top=\"0\" Width=\"100\" Height=\"20\" Text=\"副本\"/>") +
            band(QStringLiteral("TfrxMasterData"), QStringLiteral("MasterData1"), 40, 20,
                 memo(QStringLiteral("N"), 0, 0, 300, 20, QStringLiteral("第[Line#]行")),
                 QStringLiteral("RowCount=\"3\" Child=\"Child1\"")) +
            band(QStringLiteral("TfrxChild"), QStringLiteral("Child1"), 300, 10,
                 memo(QStringLiteral("C"), 0, 0, 300, 10, QStringLiteral("子"))) +
            band(QStringLiteral("TfrxMasterData"), QStringLiteral("MasterData2"), 80, 20,
                 memo(QStringLiteral("Hidden"), 0, 0, 300, 20, QStringLiteral("不见")),
                 QStringLiteral("RowCount=\"2\" Visible=\"False\"")) +
            band(QStringLiteral("TfrxMasterData"), QStringLiteral("MasterData3"), 120, 20,
                 memo(QStringLiteral("New"), 0, 0, 300, 20, QStringLiteral("新页")),
                 QStringLiteral("RowCount=\"1\" StartNewPage=\"True\"")));
        Run run(xml);
        // The third band starts a new page, which gives two pages in all.
        QCOMPARE(run.r().pageCount(), 2);
        // With RowCount 3 the band prints three times, and Line# numbers its copies 1 to 3.
        QCOMPARE(run.textsNamed(QStringLiteral("N")), QStringList({"第1行", "第2行", "第3行"}));
        // The child band prints once after each of the three rows.
        QCOMPARE(run.textsNamed(QStringLiteral("C")).size(), 3);
        // The invisible band prints nothing, despite its RowCount of 2.
        QCOMPARE(run.textsNamed(QStringLiteral("Hidden")).size(), 0);
        QCOMPARE(run.named(1, QStringLiteral("New")).size(), 1);
        // A child follows its band directly.
        QCOMPARE(run.named(0, QStringLiteral("C"))[0]->rect.top(), run.named(0, QStringLiteral("N"))[0]->rect.bottom());
        // Objects outside the bands are on every page at their place.
        for (int p = 0; p < 2; ++p) {
            const auto stamp = run.named(p, QStringLiteral("Stamp"));
            QCOMPARE(stamp.size(), 1);
            // The stamp keeps its designed position, moved by the left and top margins: 500 px
            // plus 10 mm across, and 0 plus 10 mm down.
            QCOMPARE(stamp[0]->rect.topLeft(), QPointF(500 + 10 * ReportProps::PxPerMm, 10 * ReportProps::PxPerMm));
        }
    }

    void picturesLinesAndShapes()
    {
        QImage img(6, 3, QImage::Format_RGB32);
        img.fill(Qt::red);
        QByteArray png;
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
        // Stored pictures carry a class-name header before the image bytes.
        const QString hex = QString::fromLatin1((QByteArray("\x0ATPngImage") + png).toHex().toUpper());
        QTemporaryDir dir;
        // The linked picture is resolved against the directory set by SetAppDir. The temporary
        // directory lives until the end of this test, so it is still there when Run prepares the
        // report.
        img.scaled(4, 4).save(dir.filePath(QStringLiteral("logo.png")));
        SetAppDir(dir.path() + QLatin1Char('/'));
        const QString xml = report(
            band(QStringLiteral("TfrxReportTitle"), QStringLiteral("T"), 0, 100,
                 QStringLiteral(
                     "<TfrxPictureView Name=\"Stored\" Left=\"0\" Top=\"0\" Width=\"60\" Height=\"60\" "
                     "Picture.PropData=\"%1\"/>"
                     "<TfrxPictureView Name=\"Linked\" Left=\"100\" Top=\"0\" Width=\"40\" Height=\"40\" "
                     "FileLink=\"logo.png\"/>"
                     "<TfrxLineView Name=\"H\" Left=\"0\" Top=\"70\" Width=\"200\" Height=\"0\" Frame.Width=\"2\" "
                     "Frame.Color=\"255\"/>"
                     "<TfrxLineView Name=\"V\" Left=\"250\" Top=\"0\" Width=\"0\" Height=\"90\"/>"
                     "<TfrxShapeView Name=\"E\" Left=\"300\" Top=\"0\" Width=\"50\" Height=\"30\" Shape=\"skEllipse\" "
                     "Color=\"16711680\"/>")
                     .arg(hex)));
        Run run(xml);
        // Resets the application directory after preparing, so later tests do not resolve files
        // against this temporary one.
        SetAppDir(QString());
        const PreparedItem *stored = run.named(0, QStringLiteral("Stored"))[0];
        // The stored picture keeps its own 6×3 pixels, not the 60×60 size of its box.
        QCOMPARE(stored->image.size(), QSize(6, 3));
        QCOMPARE(stored->image.pixelColor(0, 0), QColor(Qt::red));
        QCOMPARE(run.named(0, QStringLiteral("Linked"))[0]->image.size(), QSize(4, 4));
        const PreparedItem *h = run.named(0, QStringLiteral("H"))[0];
        // A line with Height 0 runs straight across: dy is 0 and dx equals its width of 200.
        QCOMPARE(h->line.dy(), 0.0);
        QCOMPARE(h->line.dx(), 200.0);
        QCOMPARE(h->frame.color, QColor(Qt::red));
        QCOMPARE(h->frame.width, 2.0);
        QCOMPARE(run.named(0, QStringLiteral("V"))[0]->line.dy(), 90.0);
        const PreparedItem *e = run.named(0, QStringLiteral("E"))[0];
        QCOMPARE(e->shape, 2);
        QCOMPARE(e->fill, QColor(Qt::blue));
        // They draw without trouble.
        QImage page(800, 200, QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter p(&page);
        ReportPaint::paintPage(p, run.r().pages[0]);
        p.end();
        // A pixel 5 px inside the stored picture's rect is red, so painting drew the image into
        // its rect.
        QCOMPARE(page.pixelColor(qRound(stored->rect.left() + 5), qRound(stored->rect.top() + 5)), QColor(Qt::red));
    }

    void subreportsPrintInsideTheBoxThatPlacesThem()
    {
        // The first page places the second one inside its master band, under the master's name.
        auto xml = [](bool withBelow) {
            // Page2 has no paper attributes of its own; it is printed only through Sub1. Its page
            // header is absent from the expected texts below.
            return QStringLiteral(
                       "<TfrxReport><TfrxReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\" "
                       "LeftMargin=\"10\" RightMargin=\"10\" TopMargin=\"10\" BottomMargin=\"10\">%1%2"
                       "</TfrxReportPage><TfrxReportPage Name=\"Page2\">%3%4%5</TfrxReportPage></TfrxReport>")
                .arg(band(QStringLiteral("TfrxMasterData"), QStringLiteral("MasterData1"), 40, 50,
                          memo(QStringLiteral("M"), 0, 0, 300, 20, QStringLiteral("[frxDM.\"F_name\"]")) +
                              QStringLiteral("<TfrxSubreport Name=\"Sub1\" Left=\"100\" Top=\"20\" Width=\"300\" "
                                             "Height=\"20\" Page=\"Page2\"/>") +
                              (withBelow ? memo(QStringLiteral("Below"), 100, 40, 300, 10, QStringLiteral("以下空白"))
                                         : QString()),
                          QStringLiteral("DataSetName=\"frxDM\"")),
                     band(QStringLiteral("TfrxPageFooter"), QStringLiteral("PF"), 400, 20,
                          memo(QStringLiteral("P"), 0, 0, 300, 20, QStringLiteral("第[Page#]页"))),
                     band(QStringLiteral("TfrxPageHeader"), QStringLiteral("SubPH"), 0, 20,
                          memo(QStringLiteral("SubPHm"), 0, 0, 300, 20, QStringLiteral("不印"))),
                     band(QStringLiteral("TfrxMasterData"), QStringLiteral("MasterData2"), 40, 20,
                          memo(QStringLiteral("D"), 0, 0, 200, 20, QStringLiteral("[frxDD.\"F_x\"]")),
                          QStringLiteral("DataSetName=\"frxDD\"")),
                     band(QStringLiteral("TfrxFooter"), QStringLiteral("F2"), 80, 20,
                          memo(QStringLiteral("S"), 0, 0, 200, 20, QStringLiteral("共[COUNT(MasterData2)]件"))));
        };
        TableSource master = numbers(2);
        TableSource detail({QStringLiteral("F_x")},
                           {{QStringLiteral("d1")}, {QStringLiteral("d2")}, {QStringLiteral("d3")}});
        // Two master rows and three detail rows: the whole detail list prints under each master
        // row.
        Run run(xml(true), &master, &detail);
        QCOMPARE(run.r().pageCount(), 1);
        QStringList all;
        for (const PreparedItem &it : run.r().pages[0].items)
            all.append(it.text);
        // For each master row, the order is: the row, its three detail rows, the detail footer
        // with a count of 3, and then Below. The page footer prints last.
        QCOMPARE(all, QStringList({"R1", "d1", "d2", "d3", "共3件", "以下空白", "R2", "d1", "d2", "d3", "共3件",
                                   "以下空白", "第1页"}));
        const double lm = 10 * ReportProps::PxPerMm;
        const auto m = run.named(0, QStringLiteral("M"));
        const auto d = run.named(0, QStringLiteral("D"));
        const auto below = run.named(0, QStringLiteral("Below"));
        // Rows start at the box's corner and follow one another; what was below the box moves under them.
        QCOMPARE(d[0]->rect.topLeft(), QPointF(lm + 100, m[0]->rect.top() + 20));
        QCOMPARE(d[1]->rect.top(), d[0]->rect.bottom());
        // Below was designed at 40 px, just under the 20 to 40 px box, so it moves down to
        // wherever the sub-report's footer ends.
        QCOMPARE(below[0]->rect.top(), run.named(0, QStringLiteral("S"))[0]->rect.bottom());
        // The master band grows with its sub-report, so the second master row starts under the
        // first row's Below.
        QCOMPARE(m[1]->rect.top(), below[0]->rect.bottom());

        // A sub-report longer than the page goes on over the next pages, cut between its rows.
        QVector<QVector<QVariant>> rows;
        for (int i = 1; i <= 80; ++i)
            rows.append({QStringLiteral("行%1").arg(i)});
        TableSource many({QStringLiteral("F_x")}, rows);
        TableSource one = numbers(1);
        // Without Below, with one master row and 80 detail rows, only the sub-report's rows drive
        // the page breaks.
        Run longRun(xml(false), &one, &many);
        QVERIFY(longRun.r().pageCount() >= 2);
        QStringList printed;
        // Detail rows must end above the bottom margin less the 20-px page footer of the first
        // page.
        const double pageBottom = (297 - 10) * ReportProps::PxPerMm - 20; // above the page footer
        for (int p = 0; p < longRun.r().pageCount(); ++p) {
            QCOMPARE(longRun.named(p, QStringLiteral("P"))[0]->text, QStringLiteral("第%1页").arg(p + 1));
            for (const PreparedItem *it : longRun.named(p, QStringLiteral("D"))) {
                printed.append(it->text);
                QVERIFY(it->rect.bottom() <= pageBottom + 0.01);
                // Rows that go on to a later page start at or below the top margin, not above it.
                QVERIFY(it->rect.top() >= 10 * ReportProps::PxPerMm - 0.01);
            }
        }
        QCOMPARE(printed.size(), 80);
        QCOMPARE(printed.first(), QStringLiteral("行1"));
        QCOMPARE(printed.last(), QStringLiteral("行80"));
        // The count in the detail footer covers all 80 rows across the pages, and the footer
        // prints only once, after the last row.
        QCOMPARE(longRun.textsNamed(QStringLiteral("S")), QStringList{QStringLiteral("共80件")});
    }

    void justifiedTextFillsEveryLineButTheLast_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        // Each data row gives a text and a box width; both texts must wrap into at least three
        // lines.
        QTest::newRow("words") << QStringLiteral("Pay to the order of the bearer the sum stated below in full and "
                                                 "without any deduction")
                               << 200;
        // A width that is no multiple of the characters' width leaves room at the end of the line.
        QTest::newRow("chinese")
            << QStringLiteral("本单据为取衣凭证请妥善保管遗失不补衣物洗涤后请于三个月内取回逾期不取按无主衣物处理")
            << 190;
    }
    void justifiedTextFillsEveryLineButTheLast()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        // The rightmost ink of each line, for a box drawn justified and one drawn left.
        auto inkEnds = [&](const QString &align) {
            // Naming the font ties the line breaks and the ink positions to that font's metrics.
            Run run(report(band(QStringLiteral("TfrxReportTitle"), QStringLiteral("T"), 0, 200,
                                memo(QStringLiteral("M"), 0, 0, width, 200, text,
                                     QStringLiteral("HAlign=\"%1\" Font.Name=\"Arial\"").arg(align)))));
            // Copies the prepared item so that it can be moved to the image's corner without
            // touching the report's own pages.
            PreparedItem it = *run.named(0, QStringLiteral("M"))[0];
            // Dropping the margin offset keeps the whole box inside the 220×220 image.
            it.rect.moveTopLeft(QPointF(0, 0));
            QImage img(220, 220, QImage::Format_RGB32);
            img.fill(Qt::white);
            QPainter p(&img);
            ReportPaint::paintItem(p, it);
            p.end();
            // Lines are counted with the same wrap width the painter uses, the box width less the
            // padding on both sides, so each strip scanned below matches one drawn line.
            const int lines = int(ReportPaint::wrapLines(text, it.font, width - 2 * it.gapX, true).size());
            const double lh = ReportPaint::lineHeight(it.font, it.lineSpacing);
            QVector<int> ends;
            for (int l = 0; l < lines; ++l) {
                int right = -1;
                // Each strip runs from that line's top to one pixel short of the next line's top.
                // For example, with gapY 2 and a line height of 16, the second line is scanned
                // over rows 18 to 32.
                for (int y = int(it.gapY + l * lh); y < int(it.gapY + (l + 1) * lh) - 1; ++y)
                    for (int x = 0; x < img.width(); ++x)
                        if (qGray(img.pixel(x, y)) < 128)
                            right = std::max(right, x);
                ends.append(right);
            }
            return ends;
        };
        const QVector<int> block = inkEnds(QStringLiteral("haBlock")), left = inkEnds(QStringLiteral("haLeft"));
        QVERIFY(block.size() >= 3);
        // The glyphs' own side bearing leaves a few pixels of the box's inner right edge blank.
        const int innerRight = width - 2;
        for (int l = 0; l < block.size() - 1; ++l) {
            // Every line but the last must end within 4 px of the inner right edge when justified,
            // and earlier when aligned left.
            QVERIFY2(block[l] >= innerRight - 4 && block[l] <= innerRight, qPrintable(QString::number(block[l])));
            QVERIFY(left[l] < block[l]);
        }
        // The last line of the paragraph stays as it is.
        QCOMPARE(block.last(), left.last());
        // The last line ends more than 10 px short of the edge, so the check above compares a line
        // that is really shorter.
        QVERIFY(block.last() < innerRight - 10);
    }

    void masterRowsWithoutDetailRowsAreLeftOutUnlessAsked()
    {
        TableSource master = numbers(2);
        TableSource emptyDetail({QStringLiteral("F_x")}, {});
        TableSource detail({QStringLiteral("F_x")}, {{QStringLiteral("d1")}, {QStringLiteral("d2")}});
        // The master band's PrintIfDetailEmpty attribute is the only difference between the two
        // variants.
        auto xml = [](bool printIfEmpty) {
            return report(band(QStringLiteral("TfrxMasterData"), QStringLiteral("MasterData1"), 40, 20,
                               memo(QStringLiteral("M"), 0, 0, 300, 20, QStringLiteral("[frxDM.\"F_name\"]")),
                               QStringLiteral("DataSetName=\"frxDM\" PrintIfDetailEmpty=\"%1\"")
                                   .arg(printIfEmpty ? "True" : "False")) +
                          band(QStringLiteral("TfrxDetailData"), QStringLiteral("DetailData1"), 80, 20,
                               memo(QStringLiteral("D"), 20, 0, 300, 20, QStringLiteral("[frxDD.\"F_x\"]")),
                               QStringLiteral("DataSetName=\"frxDD\"")) +
                          band(QStringLiteral("TfrxFooter"), QStringLiteral("F"), 120, 20,
                               memo(QStringLiteral("Fd"), 20, 0, 300, 20, QStringLiteral("[COUNT(DetailData1)]"))));
        };
        // With an empty detail source and the flag off, neither master row prints; with it on,
        // both do.
        QCOMPARE(Run(xml(false), &master, &emptyDetail).textsNamed(QStringLiteral("M")).size(), 0);
        QCOMPARE(Run(xml(true), &master, &emptyDetail).textsNamed(QStringLiteral("M")).size(), 2);
        // A detail not linked to its master prints whole under each master row; its footer
        // counts the rows under that master row only.
        Run linked(xml(false), &master, &detail);
        QCOMPARE(linked.textsNamed(QStringLiteral("D")), QStringList({"d1", "d2", "d1", "d2"}));
        // The footer's COUNT resets for each master row: 2 and 2, not 4.
        QCOMPARE(linked.textsNamed(QStringLiteral("Fd")), QStringList({"2", "2"}));
    }
};

// QTEST_MAIN supplies main() and runs the test slots. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestLayout)
#include "tst_layout.moc"
