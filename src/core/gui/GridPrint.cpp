/*
 * Prints a data grid across printer pages. PaintGrid takes the visible columns in grid order and
 * either measures each one's texts or uses the grid's widths, then scales all the widths so they
 * add up to the page width. It then draws the page header, the title block and the column titles,
 * followed by every dataset row. When a row will not fit, it ends the page and repeats the header
 * and titles on the next one. It finishes with the grid's footer row and the page footer.
 * PrintFooterText and PrintFontFamily give the texts and the font that the printout uses.
 */
#include "GridPrint.h"
#include "Clock.h"
#include "DBGridEh.h"
#include "Dataset.h"
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>

QString PrintFooterText(const QString &footerRight)
{
    // The match is exact and case-sensitive, so "Date" is printed as it stands.
    if (footerRight == QLatin1String("date"))
        return QStringLiteral("打印日期：") + Clock::today().toString(QStringLiteral("yyyy年MM月dd日"));
    return footerRight;
}

QString PrintFontFamily()
{
    // The names are tried in order and without regard to case, so an installed SimSun wins over
    // every font in the second list.
    const QStringList families = QFontDatabase::families();
    for (const QString &want : {QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("NSimSun")})
        if (families.contains(want, Qt::CaseInsensitive))
            return want;
    for (const QString &want : {QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("Noto Sans CJK SC"),
                                QStringLiteral("Noto Serif CJK SC"), QStringLiteral("AR PL UMing CN")})
        if (families.contains(want, Qt::CaseInsensitive))
            return want;
    // As a last resort it takes the first family that supports simplified Chinese, or an empty
    // name when there is none.
    const QStringList cjk = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
    return cjk.isEmpty() ? QString() : cjk.first();
}

namespace {

// Holds the printed columns and their widths, which run in parallel: entry i of widths belongs to
// the grid column in entry i of columns.
struct Layout {
    QList<int> columns;   // grid positions of the printed columns
    QList<double> widths; // device pixels
};

// Check-box fields print "√" when the value is non-null and either true or non-zero, and print
// nothing otherwise. Every other cell prints the grid's own display text.
QString printedText(DBGridEh *grid, int row, int column)
{
    const DBGridColumn *c = grid->columnAt(column);
    if (grid->isCheckField(c->fieldName())) {
        const QVariant v = grid->fieldValue(row, c->fieldName());
        return !v.isNull() && (v.toBool() || v.toDouble() != 0) ? QStringLiteral("√") : QString();
    }
    return grid->cellText(row, column);
}

} // namespace

void PaintGrid(QPrinter *printer, DBGridEh *grid, const GridPrintJob &job)
{
    if (!printer || !grid)
        return;
    QPainter p;
    // The painter must be open before any text is measured or drawn; when it fails to open,
    // nothing is printed.
    if (!p.begin(printer))
        return;
    const QRectF page(QPointF(0, 0), printer->pageRect(QPrinter::DevicePixel).size());
    const double dpi = printer->resolution();
    // For example, at 600 dpi this is 1.2 × 600 / 25.4 ≈ 28.3 device pixels.
    const double pad = 1.2 * dpi / 25.4; // 1.2 mm inside each cell

    const QString family = PrintFontFamily();
    QFont body(family);
    body.setPointSizeF(9);
    QFont small(family);
    small.setPointSizeF(9); // the 12-pixel texts of the page header and footer
    QFont titleFont(family);
    titleFont.setPointSizeF(14);
    titleFont.setBold(true);
    QFont bold = body;
    bold.setBold(true);
    const QFontMetricsF fm(body, printer), fmSmall(small, printer), fmTitle(titleFont, printer);

    Dataset *ds = grid->dataset();
    // With no dataset, or an inactive one, rows is 0, and only the header, the title, the column
    // titles and any footer row are printed.
    const int rows = ds && ds->active() ? ds->recordCount() : 0;

    // Columns: visible ones in grid order, fitted to the page width.
    Layout lay;
    double total = 0;
    for (int c = 0; c < grid->columnCount(); ++c) {
        const DBGridColumn *col = grid->columnAt(c);
        if (!col->visible())
            continue;
        double w;
        if (job.fitMode == 0) {
            // Sized to their texts (a sample of the rows), rows then wrap into the page.
            w = fm.horizontalAdvance(col->title());
            // Only the first 500 rows are measured; longer texts further down wrap inside the
            // column instead.
            for (int r = 0; r < std::min(rows, 500); ++r)
                w = std::max(w, fm.horizontalAdvance(printedText(grid, r, c)));
            w += 2 * pad;
        } else {
            // The grid's width is clamped to at least 1, so a zero-width column keeps a thin share
            // of the page.
            w = std::max(1, col->width());
        }
        lay.columns << c;
        lay.widths << w;
        total += w;
    }
    // The widths are scaled in proportion, so their units do not matter. For example, widths of
    // 100 and 300 on a page 2000 pixels wide give a total of 400, which becomes 500 and 1500.
    if (total > 0)
        for (double &w : lay.widths)
            w = w * page.width() / total;

    const double line = fm.height() + 2 * pad;
    const double smallLine = fmSmall.height() * 1.5;
    // In fit mode 0, a row is as tall as its tallest wrapped cell. Every other mode gives each row
    // a single line.
    auto rowHeight = [&](int r) {
        if (job.fitMode != 0)
            return line;
        double h = line;
        for (int i = 0; i < lay.columns.size(); ++i) {
            // The measuring box is 1e6 pixels tall, so wrapping depends only on the inner width of
            // the column.
            const QRectF need = fm.boundingRect(QRectF(0, 0, std::max(1.0, lay.widths[i] - 2 * pad), 1e6),
                                                Qt::TextWordWrap, printedText(grid, r, lay.columns[i]));
            h = std::max(h, need.height() + 2 * pad);
        }
        return h;
    };
    // Rows stop one footer line above the bottom of the page.
    const double bottom = page.height() - smallLine;

    auto drawCell = [&](const QRectF &r, const QString &text, Qt::Alignment align, const GridCellColors &colors,
                        bool wrap) {
        if (colors.background.isValid())
            p.fillRect(r, colors.background);
        // A pen width of 0 draws a cosmetic line, one device pixel wide.
        p.setPen(QPen(Qt::black, 0));
        p.drawRect(r);
        p.setPen(colors.text.isValid() ? colors.text : QColor(Qt::black));
        const QRectF inner = r.adjusted(pad, 0, -pad, 0);
        if (wrap) {
            p.drawText(inner, int(align) | Qt::TextWordWrap, text);
        } else {
            // Text that does not wrap is cut to the cell's inner width and ends with an ellipsis.
            p.drawText(inner, int(align), fm.elidedText(text, Qt::ElideRight, inner.width()));
        }
    };
    // Draws the bold, centred column titles at height y and returns the y just below them.
    auto drawTitles = [&](double y) {
        p.setFont(bold);
        double x = 0;
        for (int i = 0; i < lay.columns.size(); ++i) {
            drawCell(QRectF(x, y, lay.widths[i], line), grid->columnAt(lay.columns[i])->title(), Qt::AlignCenter, {},
                     false);
            x += lay.widths[i];
        }
        p.setFont(body);
        return y + line;
    };
    // The header line is always reserved, even when there is no header text, so rows start at the
    // same height on every page.
    auto pageHeader = [&]() {
        double y = 0;
        if (!job.headerLeft.isEmpty()) {
            p.setFont(small);
            p.setPen(Qt::black);
            p.drawText(QRectF(0, 0, page.width(), smallLine), Qt::AlignLeft | Qt::AlignVCenter, job.headerLeft);
        }
        y += smallLine;
        return y;
    };
    // With no footer text, nothing is drawn, but the bottom line of the page stays empty all the
    // same.
    auto pageFooter = [&]() {
        if (job.footerRight.isEmpty())
            return;
        p.setFont(small);
        p.setPen(Qt::black);
        p.drawText(QRectF(0, page.height() - smallLine, page.width(), smallLine), Qt::AlignRight | Qt::AlignVCenter,
                   job.footerRight);
    };

    double y = pageHeader();
    // Title lines: empty, the title, empty.
    p.setFont(titleFont);
    p.setPen(Qt::black);
    // This blank line, one title-height tall, sits above the title, and another one follows its
    // 1.4-height box.
    y += fmTitle.height();
    p.drawText(QRectF(0, y, page.width(), fmTitle.height() * 1.4), Qt::AlignCenter, job.title);
    y += fmTitle.height() * 1.4 + fmTitle.height();
    p.setFont(body);
    y = drawTitles(y);

    for (int r = 0; r < rows; ++r) {
        const double h = rowHeight(r);
        // A fresh page starts at smallLine + line. The second test keeps a row taller than a page
        // from breaking page after page: such a row is drawn on the new page even though it
        // overflows.
        if (y + h > bottom && y > smallLine + line + 1) {
            pageFooter();
            printer->newPage();
            y = drawTitles(pageHeader());
        }
        double x = 0;
        for (int i = 0; i < lay.columns.size(); ++i) {
            const int c = lay.columns[i];
            drawCell(QRectF(x, y, lay.widths[i], h), printedText(grid, r, c), grid->cellAlignment(c),
                     grid->cellColors(r, c), job.fitMode == 0);
            x += lay.widths[i];
        }
        y += h;
    }
    if (grid->footerRowCount() > 0) {
        // The footer row moves to a new page when it does not fit. That page gets only the page
        // header, not the column titles.
        if (y + line > bottom) {
            pageFooter();
            printer->newPage();
            y = pageHeader();
        }
        double x = 0;
        for (int i = 0; i < lay.columns.size(); ++i) {
            const int c = lay.columns[i];
            drawCell(QRectF(x, y, lay.widths[i], line), grid->footerText(c), grid->cellAlignment(c),
                     {QColor(), QColor(235, 235, 235)}, false);
            x += lay.widths[i];
        }
    }
    pageFooter();
    p.end();
}
