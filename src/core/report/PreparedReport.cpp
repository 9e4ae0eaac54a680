/*
 * Draws prepared pages with QPainter and writes them out as PDF, printer pages, images, CSV, plain
 * text or HTML. Drawing runs paintPage → paintItem → one draw function per item kind, in 96-dpi
 * units; the PDF, printer and image exports scale the painter to their own resolution first. CSV
 * and text export go through rows(), which groups Text and Barcode items into rows by their tops.
 * The font-metrics cache is shared by every caller in the process. textHeight and drawText wrap
 * with the same wrapLines and inner width, so a measured height counts the lines that get drawn.
 */
#include "PreparedReport.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtMath>
#include <QFontMetricsF>
#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QTextStream>
#include <algorithm>
#include <cmath>

namespace ReportPaint {

// Font metrics are asked for every memo; building them is the costly part, so keep them.
static const QFontMetricsF &metrics(const QFont &f)
{
    static QMutex lock;
    static QHash<QString, QFontMetricsF *> cache;
    QMutexLocker g(&lock);
    // QFont::key encodes the font's attributes, so equal fonts built separately share one entry.
    const QString key = f.key();
    auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return **it;
    // The metrics are allocated on the heap and never removed, so the returned reference stays
    // valid after the lock is released and when the hash grows.
    auto *m = new QFontMetricsF(f);
    cache.insert(key, m);
    return *m;
}

// One line's step: with a height of 16 and a spacing of 2, three lines take 54.
double lineHeight(const QFont &font, double lineSpacing) { return metrics(font).height() + lineSpacing; }

QStringList wrapLines(const QString &text, const QFont &font, double width, bool wordWrap)
{
    QString t = text;
    // Carriage returns are dropped so CRLF and LF texts split into the same paragraphs.
    t.remove(QLatin1Char('\r'));
    const QStringList paras = t.split(QLatin1Char('\n'));
    // Without wrapping, or with no usable width, each paragraph stays one line however long it is.
    if (!wordWrap || width <= 1)
        return paras;
    const QFontMetricsF &fm = metrics(font);
    QStringList out;
    for (const QString &para : paras) {
        // Empty paragraphs stay as empty lines so that blank lines still take height, and lines
        // that fit skip the costly QTextLayout.
        if (para.isEmpty() || fm.horizontalAdvance(para) <= width) {
            out.append(para);
            continue;
        }
        QTextLayout layout(para, font);
        QTextOption opt;
        // Breaks at spaces where it can, and inside a word longer than the width or in text
        // without spaces.
        opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(opt);
        layout.beginLayout();
        while (true) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(width);
            QString piece = para.mid(line.textStart(), line.textLength());
            // Trailing spaces left on a broken line are trimmed so that right, centre and
            // justified placement measure only visible text.
            while (piece.endsWith(QLatin1Char(' ')))
                piece.chop(1);
            out.append(piece);
        }
        layout.endLayout();
    }
    return out;
}

double textHeight(const PreparedItem &it)
{
    // The inner width here matches drawText's, so the count of lines agrees; the height includes
    // one spacing after the last line.
    const QStringList lines = wrapLines(it.text, it.font, it.rect.width() - 2 * it.gapX, it.wordWrap);
    return lines.size() * lineHeight(it.font, it.lineSpacing) + 2 * it.gapY;
}

static void drawFrame(QPainter &p, const QRectF &r, const ReportProps::Frame &f)
{
    // typ is a bit mask: 1 left, 2 right, 4 top, 8 bottom; zero or an invalid colour draws no
    // frame.
    if (!f.typ || !f.color.isValid())
        return;
    // The square cap stretches each edge by half the pen width so corners close.
    QPen pen(f.color, std::max(0.5, f.width), f.style, Qt::SquareCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // A double frame adds a second stroke moved inward by twice the width: with a width of 1, it
    // sits 2 px inside the first.
    auto edge = [&](QPointF a, QPointF b, QPointF inward) {
        p.drawLine(a, b);
        if (f.dbl)
            p.drawLine(a + inward * (f.width * 2), b + inward * (f.width * 2));
    };
    if (f.typ & 1)
        edge(r.topLeft(), r.bottomLeft(), QPointF(1, 0));
    if (f.typ & 2)
        edge(r.topRight(), r.bottomRight(), QPointF(-1, 0));
    if (f.typ & 4)
        edge(r.topLeft(), r.topRight(), QPointF(0, 1));
    if (f.typ & 8)
        edge(r.bottomLeft(), r.bottomRight(), QPointF(0, -1));
}

// Underline and strike-out, drawn by hand at the first font's places: one straight stroke under
// the whole line, whatever fonts its letters came from and however a justified line is spread.
static void drawDecoration(QPainter &p, const QFont &font, const QFontMetricsF &fm, QPointF baseline, double width)
{
    if (!font.underline() && !font.strikeOut())
        return;
    // The stroke is the font's own line thickness, at least 0.5.
    const double w = std::max(0.5, fm.lineWidth());
    p.save();
    // A filled rectangle in the pen's colour with no outline, so the stroke is exactly w thick.
    p.setBrush(p.pen().color());
    p.setPen(Qt::NoPen);
    if (font.underline())
        p.drawRect(QRectF(baseline.x(), baseline.y() + fm.underlinePos() - w / 2, width, w));
    // strikeOutPos is measured upward from the baseline, hence the minus.
    if (font.strikeOut())
        p.drawRect(QRectF(baseline.x(), baseline.y() - fm.strikeOutPos() - w / 2, width, w));
    p.restore();
}

// Draws a line stretched to the width: the extra space goes into the gaps between words, or
// between the characters of a line without spaces (Chinese). Returns the width it covers.
static double drawJustified(QPainter &p, const QFontMetricsF &fm, const QString &line, QPointF at, double width)
{
    // The space to share out: the box width less the line's natural width.
    const double extra = width - fm.horizontalAdvance(line);
    QStringList pieces;
    bool bySpace = line.contains(QLatin1Char(' '));
    if (bySpace) {
        pieces = line.split(QLatin1Char(' '));
    } else {
        // Grapheme boundaries keep combining marks and surrogate pairs with their base character.
        QTextBoundaryFinder bf(QTextBoundaryFinder::Grapheme, line);
        qsizetype from = 0;
        for (qsizetype to = bf.toNextBoundary(); to > 0; to = bf.toNextBoundary()) {
            pieces.append(line.mid(from, to - from));
            from = to;
        }
    }
    // One piece, or a line already as wide as the box, is drawn as is.
    if (pieces.size() < 2 || extra <= 0) {
        p.drawText(at, line);
        return fm.horizontalAdvance(line);
    }
    // For example, "a b c" with 20 px to spare gives three pieces and gaps of 10.
    const double gap = extra / double(pieces.size() - 1);
    // Splitting removed the spaces, so each step adds a space's width back; runs of spaces give
    // empty pieces that still advance.
    const double space = bySpace ? fm.horizontalAdvance(QLatin1Char(' ')) : 0;
    double x = at.x();
    for (const QString &piece : pieces) {
        if (!piece.isEmpty())
            p.drawText(QPointF(x, at.y()), piece);
        x += fm.horizontalAdvance(piece) + space + gap;
    }
    // The full width is returned so that underline and strike-out span the stretched line.
    return width;
}

static void drawText(QPainter &p, const PreparedItem &it)
{
    if (it.text.isEmpty())
        return;
    if (it.rotation != 0) {
        // Laid out level in the box turned with the text (a quarter turn runs the lines along the
        // box's height), then turned about the box's centre, counter-clockwise. A slanted text is
        // centred, so that it stays inside its box as far as its length allows.
        const int r = it.rotation % 180;
        // A copy with rotation 0 goes through the level path in one recursive call.
        PreparedItem level = it;
        level.rotation = 0;
        // Right angles keep the template's alignment; only slanted text is forced to the centre.
        if (it.rotation % 90 != 0) {
            level.hAlign = ReportProps::haCenter;
            level.vAlign = ReportProps::vaCenter;
        }
        // r near 90 swaps the sides: rotation 90 or 270 on a 40×200 box lays the text out 200 wide
        // and 40 high.
        const QSizeF size = r > 45 && r < 135 ? it.rect.size().transposed() : it.rect.size();
        // Centred on the origin, so the translate and rotate below turn it about the box's centre.
        level.rect = QRectF(QPointF(-size.width() / 2, -size.height() / 2), size);
        p.save();
        p.translate(it.rect.center());
        // Qt's positive angles turn clockwise on a y-down device, so the angle is negated to turn
        // counter-clockwise.
        p.rotate(-it.rotation);
        drawText(p, level);
        p.restore();
        return;
    }
    const QFontMetricsF &fm = metrics(it.font);
    const double innerW = it.rect.width() - 2 * it.gapX;
    QStringList lines;
    QVector<bool> paraEnd; // the last line of a paragraph is not stretched
    // Block alignment wraps paragraph by paragraph so each paragraph's last line can be marked.
    if (it.hAlign == ReportProps::haBlock) {
        QString t = it.text;
        t.remove(QLatin1Char('\r'));
        for (const QString &para : t.split(QLatin1Char('\n'))) {
            const QStringList l = wrapLines(para, it.font, innerW, it.wordWrap);
            for (int i = 0; i < l.size(); ++i)
                paraEnd.append(i == l.size() - 1);
            lines += l;
        }
    } else {
        lines = wrapLines(it.text, it.font, innerW, it.wordWrap);
    }
    const int n = int(lines.size());
    const double innerH = it.rect.height() - 2 * it.gapY;
    double lh = fm.height() + it.lineSpacing;
    // The spacing after the last line is not counted.
    double total = n * lh - it.lineSpacing;
    // The box was sized for the template's font, whose lines may be lower than those of the font
    // drawn in its place (a Chinese font for 宋体 is a quarter taller). Lines that fit at the font's
    // size are all shown whole, drawn closer (never closer than that size) and centred on the box,
    // rather than the last one cut off at the box's edge.
    const double em = it.font.pixelSize() > 0 ? it.font.pixelSize() : fm.height();
    // Lines that fit at the font's size: innerH 40, spacing 2, em 12 gives int(42.5 / 14) = 3.
    const int holds = std::max(0, int((innerH + it.lineSpacing + 0.5) / (em + it.lineSpacing)));
    // Applies only when the lines overflow the inner height, and either all of them fit at em or
    // they overflow the whole box.
    const bool fitted = total > innerH + 0.5 && (n <= holds || total > it.rect.height() + 0.5);
    double shownTotal = total; // of the lines the box holds
    if (fitted) {
        const int shown = std::min(n, holds);
        // The shown lines are squeezed to fill innerH, but no tighter than em + spacing: innerH
        // 40, height 15, three lines, em 12, spacing 2 gives 12.5, raised to 14, so shownTotal is
        // 43.
        if (shown > 1)
            lh = std::clamp((innerH - fm.height()) / (shown - 1), em + it.lineSpacing, lh);
        total = (n - 1) * lh + fm.height();
        shownTotal = (std::max(shown, 1) - 1) * lh + fm.height();
    }
    double y = it.rect.top() + it.gapY;
    // With min(0, …) this only moves up, by half the overflow: in the example above, y goes up
    // 1.5. Top alignment needs no other case, as it adds nothing.
    if (fitted && (n <= holds || it.vAlign == ReportProps::vaTop))
        y += std::min(0.0, (innerH - shownTotal) / 2);
    else if (it.vAlign == ReportProps::vaCenter)
        y += (innerH - total) / 2;
    else if (it.vAlign == ReportProps::vaBottom)
        y += innerH - total;
    // Underline and strike-out are taken off the drawn font; drawDecoration strokes each line once
    // instead.
    QFont plain = it.font;
    plain.setUnderline(false);
    plain.setStrikeOut(false);
    p.setFont(plain);
    p.setPen(it.textColor);
    // The widest line decides whether some text passes the sides of the box.
    double widest = 0;
    for (const QString &l : lines)
        widest = std::max(widest, fm.horizontalAdvance(l));
    // Lines past those the box holds are cut at its edge; those it holds are not.
    QRectF clip = it.rect;
    // Fitted lines moved above the box's top stay inside the clip.
    if (fitted)
        clip = clip.united(QRectF(clip.left(), y, clip.width(), shownTotal));
    // Clipping is set only when lines past holds or lines too wide would spill; otherwise text is
    // drawn unclipped.
    const bool clipped = (fitted && n > holds) || widest > innerW + 0.5;
    if (clipped) {
        p.save();
        p.setClipRect(clip);
    }
    for (int i = 0; i < n; ++i) {
        const QString &l = lines[i];
        double x = it.rect.left() + it.gapX;
        // Centring uses the whole box width, since the two gaps are equal.
        if (it.hAlign == ReportProps::haRight)
            x = it.rect.right() - it.gapX - fm.horizontalAdvance(l);
        else if (it.hAlign == ReportProps::haCenter)
            x = it.rect.left() + (it.rect.width() - fm.horizontalAdvance(l)) / 2;
        // The baseline sits one ascent below the line's top.
        const QPointF baseline(x, y + fm.ascent());
        // paraEnd is empty unless the text is block-aligned, and value() defaults to true, so last
        // lines and all other alignments are drawn unstretched.
        if (it.hAlign == ReportProps::haBlock && !paraEnd.value(i, true)) {
            drawDecoration(p, it.font, fm, baseline, drawJustified(p, fm, l, baseline, innerW));
        } else {
            p.drawText(baseline, l);
            drawDecoration(p, it.font, fm, baseline, fm.horizontalAdvance(l));
        }
        y += lh;
    }
    if (clipped)
        p.restore();
}

static void drawBarcode(QPainter &p, const PreparedItem &it)
{
    // An empty symbol draws nothing; the frame and fill are still drawn by paintItem.
    if (it.modules.isEmpty() && it.matrix.isEmpty())
        return;
    // With no valid text colour, bars are black.
    const QColor ink = it.textColor.isValid() ? it.textColor : QColor(Qt::black);
    p.save();
    // Drawn unrotated, its length along x, then turned about the box's top left corner so that
    // bars wider than the box run on past its right (or, turned, its lower) edge.
    const bool upright = it.rotation == 90 || it.rotation == 270;
    double len = upright ? it.rect.height() : it.rect.width();
    const double thick = upright ? it.rect.width() : it.rect.height();
    // A fixed module width sets the length, so a long code can pass the box's edge.
    if (it.matrix.isEmpty() && it.moduleWidth > 0)
        len = it.moduleWidth * it.modules.size();
    const QPointF tl = it.rect.topLeft();
    // Each translation puts the origin where the unrotated drawing's top left lands once it is
    // turned by -rotation; any other angle turns about the top left.
    switch (it.rotation) {
    case 90:
        p.translate(tl.x(), tl.y() + len);
        break;
    case 180:
        p.translate(tl.x() + len, tl.y() + thick);
        break;
    case 270:
        p.translate(tl.x() + thick, tl.y());
        break;
    default:
        p.translate(tl);
    }
    p.rotate(-it.rotation);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    if (!it.matrix.isEmpty()) {
        const int n = int(it.matrix.size());
        // The QR code is the largest centred square: 21 rows in an 84×100 box give 4 px modules,
        // offset 8 px down.
        const double side = std::min(len, thick), m = side / n;
        const QPointF at((len - side) / 2, (thick - side) / 2);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                if (it.matrix[y][x] == QLatin1Char('1'))
                    p.drawRect(QRectF(at.x() + x * m, at.y() + y * m, m, m));
        p.restore();
        return;
    }
    const int n = int(it.modules.size());
    // Without a fixed width, the modules are spread over the length.
    const double mw = it.moduleWidth > 0 ? it.moduleWidth : len / n;
    const double width = mw * n;
    double textH = 0;
    // Text gets room only if its line height is at most half the thickness; otherwise it is
    // dropped and the bars take the full height.
    if (it.showText && !it.text.isEmpty()) {
        textH = metrics(it.font).height();
        if (textH > thick / 2)
            textH = 0;
    }
    const double barH = thick - textH;
    int i = 0;
    // Runs of '1' become one rectangle each: "0110" gives a single bar 2·mw wide at x = mw, with
    // no seams between modules.
    while (i < n) {
        if (it.modules[i] != QLatin1Char('1')) {
            ++i;
            continue;
        }
        int j = i;
        while (j < n && it.modules[j] == QLatin1Char('1'))
            ++j;
        p.drawRect(QRectF(i * mw, 0, (j - i) * mw, barH));
        i = j;
    }
    if (textH > 0) {
        p.setFont(it.font);
        p.setPen(it.textColor);
        const double w = metrics(it.font).horizontalAdvance(it.text);
        // The text is centred under the bars' width, not the box's.
        p.drawText(QPointF((width - w) / 2, barH + metrics(it.font).ascent()), it.text);
    }
    p.restore();
}

static void drawPicture(QPainter &p, const PreparedItem &it)
{
    if (it.image.isNull())
        return;
    QRectF target = it.rect;
    QSizeF sz = it.image.size();
    // When not stretched, the image keeps its pixel size at the box's top left; stretched without
    // keepAspect, it fills the box.
    if (!it.stretched) {
        target.setSize(sz);
    } else if (it.keepAspect) {
        sz.scale(it.rect.size(), Qt::KeepAspectRatio);
        target.setSize(sz);
    }
    if (it.center)
        target.moveCenter(it.rect.center());
    p.save();
    // The clip keeps a larger image inside its box.
    p.setClipRect(it.rect);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, it.image);
    p.restore();
}

void paintItem(QPainter &p, const PreparedItem &it)
{
    // Fill comes first and frame last, so the frame lies over text, pictures and bars.
    switch (it.kind) {
    case PreparedItem::Text:
        if (it.fill.isValid())
            p.fillRect(it.rect, it.fill);
        drawText(p, it);
        drawFrame(p, it.rect, it.frame);
        break;
    case PreparedItem::Line: {
        QPen pen(it.frame.color.isValid() ? it.frame.color : QColor(Qt::black), std::max(0.5, it.frame.width),
                 it.frame.style);
        p.setPen(pen);
        p.drawLine(it.line);
        break;
    }
    case PreparedItem::Shape: {
        p.setBrush(it.fill.isValid() ? QBrush(it.fill) : QBrush(Qt::NoBrush));
        if (it.frame.color.isValid())
            p.setPen(QPen(it.frame.color, std::max(0.5, it.frame.width), it.frame.style));
        else
            p.setPen(Qt::NoPen);
        const QRectF &r = it.rect;
        switch (it.shape) {
        case 1:
            // The corner radius is one eighth of the shorter side: 5 on an 80×40 box.
            p.drawRoundedRect(r, std::min(r.width(), r.height()) / 8, std::min(r.width(), r.height()) / 8);
            break;
        case 2:
            p.drawEllipse(r);
            break;
        case 3: {
            QPolygonF poly({QPointF(r.center().x(), r.top()), r.bottomRight(), r.bottomLeft()});
            p.drawPolygon(poly);
            break;
        }
        case 4: {
            QPolygonF poly({QPointF(r.center().x(), r.top()), QPointF(r.right(), r.center().y()),
                            QPointF(r.center().x(), r.bottom()), QPointF(r.left(), r.center().y())});
            p.drawPolygon(poly);
            break;
        }
        default:
            p.drawRect(r);
        }
        break;
    }
    case PreparedItem::Picture:
        drawPicture(p, it);
        drawFrame(p, it.rect, it.frame);
        break;
    case PreparedItem::Barcode:
        if (it.fill.isValid())
            p.fillRect(it.rect, it.fill);
        drawBarcode(p, it);
        drawFrame(p, it.rect, it.frame);
        break;
    }
}

void paintPage(QPainter &p, const PreparedPage &page)
{
    // Lines, shapes and bars are drawn without antialiasing; text is smoothed.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    for (const PreparedItem &it : page.items)
        paintItem(p, it);
}

} // namespace ReportPaint

QStringList PreparedPage::texts() const
{
    QStringList out;
    for (const PreparedItem &it : items)
        if ((it.kind == PreparedItem::Text || it.kind == PreparedItem::Barcode) && !it.text.isEmpty())
            out.append(it.text);
    return out;
}

QStringList PreparedReport::texts() const
{
    QStringList out;
    for (const PreparedPage &p : pages)
        out += p.texts();
    return out;
}

static QPageSize pageSizeOf(const PreparedPage &pg)
{
    // ExactMatch keeps a custom size in millimetres instead of snapping it to the nearest standard
    // paper.
    return QPageSize(pg.sizeMm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}

bool PreparedReport::exportPdf(const QString &path, QString *error) const
{
    QPdfWriter w(path);
    w.setCreator(QStringLiteral("Corvane"));
    // At 600 dpi, the scale below is 600/96 = 6.25.
    w.setResolution(600);
    w.setPageMargins(QMarginsF(0, 0, 0, 0));
    // An empty report yields one blank A4 page; the error text is not set on failure.
    if (pages.isEmpty()) {
        // An empty report is still a readable (blank) document.
        w.setPageSize(QPageSize(QPageSize::A4));
        QPainter p(&w);
        return p.isActive();
    }
    // The first page's size must be set before begin(), which opens that page.
    w.setPageSize(pageSizeOf(pages[0]));
    QPainter p;
    if (!p.begin(&w)) {
        if (error)
            *error = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    const double scale = w.resolution() / 96.0;
    for (int i = 0; i < pages.size(); ++i) {
        if (i > 0) {
            // Each later size is set before newPage() so the new page takes it.
            w.setPageSize(pageSizeOf(pages[i]));
            w.newPage();
        }
        p.save();
        p.scale(scale, scale);
        ReportPaint::paintPage(p, pages[i]);
        p.restore();
    }
    return p.end();
}

bool PreparedReport::print(QPrinter *printer, int fromPage, int toPage) const
{
    if (pages.isEmpty())
        return false;
    // Pages are 1-based; zero or less means from the first. fromPage 2 and toPage 10 on 5 pages
    // print indices 1 to 4.
    const int first = fromPage > 0 ? fromPage - 1 : 0;
    const int last = toPage > 0 ? std::min(toPage, pageCount()) - 1 : pageCount() - 1;
    if (first > last)
        return false;
    // Full-page mode puts the origin at the paper's corner, where item coordinates start.
    printer->setFullPage(true);
    printer->setPageSize(pageSizeOf(pages[first]));
    printer->setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter p;
    if (!p.begin(printer))
        return false;
    for (int i = first; i <= last; ++i) {
        if (i > first) {
            printer->setPageSize(pageSizeOf(pages[i]));
            printer->newPage();
        }
        const double scale = printer->resolution() / 96.0;
        p.save();
        p.scale(scale, scale);
        ReportPaint::paintPage(p, pages[i]);
        p.restore();
    }
    return p.end();
}

QVector<QStringList> PreparedReport::rows(int page) const
{
    QVector<QStringList> out;
    if (page < 0 || page >= pages.size())
        return out;
    QVector<const PreparedItem *> items;
    for (const PreparedItem &it : pages[page].items)
        if (it.kind == PreparedItem::Text || it.kind == PreparedItem::Barcode)
            items.append(&it);
    // Tops within 2 px count as level and are ordered by left; stable_sort keeps page order among
    // equal items.
    std::stable_sort(items.begin(), items.end(), [](const PreparedItem *a, const PreparedItem *b) {
        if (std::abs(a->rect.top() - b->rect.top()) > 2)
            return a->rect.top() < b->rect.top();
        return a->rect.left() < b->rect.left();
    });
    double rowTop = -1e9;
    for (const PreparedItem *it : items) {
        // A new row starts when an item's top is more than 2 px from the top of its row's first
        // item.
        if (out.isEmpty() || std::abs(it->rect.top() - rowTop) > 2) {
            out.append(QStringList());
            rowTop = it->rect.top();
        }
        QString t = it->text;
        // Newlines become spaces so each item stays one cell on one line.
        t.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
        out.last().append(t);
    }
    return out;
}

static bool writeText(const QString &path, const QString &text)
{
    // QSaveFile writes aside and commit() replaces the target, so a failed write leaves the old
    // file.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(text.toUtf8());
    return f.commit();
}

bool PreparedReport::exportCsv(const QString &path, QChar sep) const
{
    QString out;
    for (int p = 0; p < pages.size(); ++p)
        for (const QStringList &row : rows(p)) {
            QStringList cells;
            for (QString c : row) {
                // Cells holding the separator or a quote are quoted, with quotes doubled: a"b
                // becomes "a""b". Rows end in CRLF, with no break between pages.
                if (c.contains(sep) || c.contains(QLatin1Char('"'))) {
                    c.replace(QLatin1Char('"'), QLatin1String("\"\""));
                    c = QLatin1Char('"') + c + QLatin1Char('"');
                }
                cells.append(c);
            }
            out += cells.join(sep) + QLatin1String("\r\n");
        }
    return writeText(path, out);
}

bool PreparedReport::exportText(const QString &path) const
{
    QString out;
    for (int p = 0; p < pages.size(); ++p) {
        // A form feed separates pages; cells are joined by two spaces.
        if (p > 0)
            out += QLatin1Char('\f');
        for (const QStringList &row : rows(p))
            out += row.join(QLatin1String("  ")) + QLatin1Char('\n');
    }
    return writeText(path, out);
}

bool PreparedReport::exportImages(const QString &path, double dpi) const
{
    if (pages.isEmpty())
        return false;
    const QFileInfo fi(path);
    for (int i = 0; i < pages.size(); ++i) {
        const PreparedPage &pg = pages[i];
        // A huge page is drawn at a lower resolution rather than into gigabytes.
        double scale = dpi / 96.0;
        // A 2000×2000 page at 600 dpi (scale 6.25) is 156M pixels; the scale drops by √(32/156.25)
        // to about 2.83, giving about 5657×5657.
        const double pixels = pg.sizePx.width() * pg.sizePx.height() * scale * scale;
        if (pixels > MaxImagePixels)
            scale *= std::sqrt(MaxImagePixels / pixels);
        QImage img(QSize(qCeil(pg.sizePx.width() * scale), qCeil(pg.sizePx.height() * scale)), QImage::Format_RGB32);
        // Dots per metre are the effective dpi (scale·96) divided by 0.0254.
        img.setDotsPerMeterX(qRound(scale * 96 / 0.0254));
        img.setDotsPerMeterY(qRound(scale * 96 / 0.0254));
        // The image is filled white because RGB32 data starts uninitialised.
        img.fill(Qt::white);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        ReportPaint::paintPage(p, pg);
        p.end();
        // With several pages, the files go in the same folder; completeBaseName keeps inner dots,
        // so "rep.v2.png" gives "rep.v2_1.png".
        const QString file = pages.size() == 1
                                 ? path
                                 : fi.dir().filePath(QStringLiteral("%1_%2.%3").arg(fi.completeBaseName()).arg(i + 1).arg(fi.suffix()));
        // The first failed save stops the export; pages already written stay.
        if (!img.save(file))
            return false;
    }
    return true;
}

bool PreparedReport::exportHtml(const QString &path) const
{
    // The ampersand is replaced first so that the entities added next are not escaped again.
    auto esc = [](QString s) {
        return s.replace(QLatin1Char('&'), QLatin1String("&amp;"))
            .replace(QLatin1Char('<'), QLatin1String("&lt;"))
            .replace(QLatin1Char('>'), QLatin1String("&gt;"));
    };
    QString out = QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><style>"
                                 "div.page{position:relative;border:1px solid #ccc;margin:8px auto;background:#fff}"
                                 "div.t{position:absolute;overflow:hidden;white-space:pre-wrap}</style></head><body>\n");
    for (const PreparedPage &pg : pages) {
        out += QStringLiteral("<div class=\"page\" style=\"width:%1px;height:%2px\">\n")
                   .arg(qRound(pg.sizePx.width()))
                   .arg(qRound(pg.sizePx.height()));
        for (const PreparedItem &it : pg.items) {
            // Only Text items are written; pictures, lines, shapes and barcodes are left out.
            if (it.kind != PreparedItem::Text || it.text.isEmpty())
                continue;
            // hAlign 1 is right, 2 centre and 3 justify; anything else is left.
            const char *align = it.hAlign == 1 ? "right" : it.hAlign == 2 ? "center" : it.hAlign == 3 ? "justify" : "left";
            // pre-wrap keeps the text's newlines and runs of spaces, and overflow:hidden cuts it
            // at the box like drawText's clip.
            out += QStringLiteral("<div class=\"t\" style=\"left:%1px;top:%2px;width:%3px;height:%4px;"
                                  "text-align:%5;font-size:%6px;%7\">%8</div>\n")
                       .arg(qRound(it.rect.left()))
                       .arg(qRound(it.rect.top()))
                       .arg(qRound(it.rect.width()))
                       .arg(qRound(it.rect.height()))
                       .arg(QLatin1String(align))
                       .arg(it.font.pixelSize())
                       .arg(it.font.bold() ? QStringLiteral("font-weight:bold;") : QString())
                       .arg(esc(it.text));
        }
        out += QStringLiteral("</div>\n");
    }
    out += QStringLiteral("</body></html>\n");
    return writeText(path, out);
}
