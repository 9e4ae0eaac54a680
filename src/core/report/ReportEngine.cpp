/*
 * Turns a parsed report template tree into a prepared report: pages of items placed in 96-dpi
 * pixels. makePage, makeBand and makeObj compile each TfrxReportPage element into Page, Band and
 * Obj records, and link data bands to their headers, group bands, footers and details by their
 * vertical order. Runner then checks the compiled template against ReportLimits and binds
 * aggregate calls to the data bands they sum over. It lays out each page top to bottom and reads
 * field values from ReportSource cursors through the ExprContext callbacks. Any broken rule or
 * exceeded limit throws TemplateFault; ReportEngine::prepare turns it into a fault text and an
 * empty report, so nothing partial is ever returned.
 */
#include "ReportEngine.h"
#include "Barcode.h"
#include "Clock.h"
#include "Money.h"
#include "PubUnit.h"
#include "ReportData.h"
#include "ReportExpr.h"
#include "XmlNode.h"
#include <QBuffer>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImageReader>
#include <QSet>
#include <QStringDecoder>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <new>

using namespace ReportProps;

namespace {

// Stands for the page count until the last page is known.
const QString kTotalPages = QStringLiteral("\uE000TotalPages\uE001");

// Why a template cannot be printed; thrown out of the layout, which is then dropped whole.
struct TemplateFault {
    // The message shown to the user. fault() throws it from anywhere inside Runner, and
    // ReportEngine::prepare catches it into m_fault.
    QString text;
};

// The band kinds the template's band elements map to. None marks any element that is not a band,
// which makePage then tries to read as an object placed directly on the page.
enum class BandKind {
    ReportTitle,
    ReportSummary,
    PageHeader,
    PageFooter,
    ColumnHeader,
    ColumnFooter,
    Header,
    Footer,
    MasterData,
    DetailData,
    SubdetailData,
    GroupHeader,
    GroupFooter,
    Child,
    None
};

// Compares the element name against the table without regard to case and returns the first match.
// For example "tfrxmasterdata" gives MasterData; any unknown name, including an empty one, gives
// None.
BandKind bandKind(const QString &el)
{
    // Built once on first use; the order matters only if two entries could match the same name,
    // and none here do.
    static const QList<QPair<const char *, BandKind>> kinds = {
        {"TfrxReportTitle", BandKind::ReportTitle},   {"TfrxReportSummary", BandKind::ReportSummary},
        {"TfrxPageHeader", BandKind::PageHeader},     {"TfrxPageFooter", BandKind::PageFooter},
        {"TfrxColumnHeader", BandKind::ColumnHeader}, {"TfrxColumnFooter", BandKind::ColumnFooter},
        {"TfrxHeader", BandKind::Header},             {"TfrxFooter", BandKind::Footer},
        {"TfrxMasterData", BandKind::MasterData},     {"TfrxDetailData", BandKind::DetailData},
        {"TfrxSubdetailData", BandKind::SubdetailData}, {"TfrxGroupHeader", BandKind::GroupHeader},
        {"TfrxGroupFooter", BandKind::GroupFooter},   {"TfrxChild", BandKind::Child}};
    for (const auto &k : kinds)
        if (el.compare(QLatin1String(k.first), Qt::CaseInsensitive) == 0)
            return k.second;
    return BandKind::None;
}

// The three kinds that run over rows. Only these get a parent, details, group bands, a header and
// a footer, and only these can be the target of an aggregate.
bool isDataKind(BandKind k)
{
    return k == BandKind::MasterData || k == BandKind::DetailData || k == BandKind::SubdetailData;
}

// Object kinds the engine can print; None means the element is skipped wherever it stands.
enum class ObjKind { Memo, Line, Shape, Picture, Barcode, Subreport, None };

// Several memo element names all become Memo, and both bar-code element names become Barcode. Case
// is ignored, as in bandKind.
ObjKind objKind(const QString &el)
{
    if (el.compare(QLatin1String("TfrxMemoView"), Qt::CaseInsensitive) == 0 ||
        el.compare(QLatin1String("TfrxSysMemoView"), Qt::CaseInsensitive) == 0 ||
        el.compare(QLatin1String("TfrxDMPMemoView"), Qt::CaseInsensitive) == 0)
        return ObjKind::Memo;
    if (el.compare(QLatin1String("TfrxLineView"), Qt::CaseInsensitive) == 0)
        return ObjKind::Line;
    if (el.compare(QLatin1String("TfrxShapeView"), Qt::CaseInsensitive) == 0)
        return ObjKind::Shape;
    if (el.compare(QLatin1String("TfrxPictureView"), Qt::CaseInsensitive) == 0)
        return ObjKind::Picture;
    if (el.compare(QLatin1String("TfrxSubreport"), Qt::CaseInsensitive) == 0)
        return ObjKind::Subreport;
    if (el.compare(QLatin1String("TfrxBarCodeView"), Qt::CaseInsensitive) == 0 ||
        el.compare(QLatin1String("Tfrx2DBarCodeView"), Qt::CaseInsensitive) == 0)
        return ObjKind::Barcode;
    return ObjKind::None;
}

// Declared ahead so Agg can point at the data band whose rows feed it.
struct Band;

// Running state of one aggregate call node found in an object's text. accumulate() feeds it once
// per printed row of its target band, aggregate() reads it by the node's name, and the band that
// owns it resets it after each print.
struct Agg {
    const ExprNode *node = nullptr;
    Band *target = nullptr;
    AmountSum sum; // amounts exactly: a page of 0.1s adds up to its cents
    // Meaningful only once any is true; before the first numeric value they stay 0, so MIN and MAX
    // over no values print 0.
    double mn = 0, mx = 0;
    // Counts every printed row of the target band, including rows whose argument is null or not a
    // number.
    qint64 count = 0;
    bool any = false;
    // Called by resetOwned once the band that prints the aggregate has been placed, so the next
    // group or page starts again from zero.
    void reset()
    {
        sum = AmountSum();
        mn = mx = 0;
        count = 0;
        any = false;
    }
};

// One printable object, compiled from its element once per run: its geometry, its parsed text
// parts, its format and stretch rules, and a prototype item that every print starts from.
struct Obj {
    const XmlNode *n = nullptr;
    ObjKind kind = ObjKind::None;
    QRectF r;
    // Text split into literal and bracketed expression parts. For memos with AllowExpressions off
    // it stays empty, and evalParts prints rawText instead.
    QVector<ReportExpr::TextPart> parts;
    bool allowExpr = true;
    QString rawText;
    QString alias, dataField;
    DisplayFormat fmt;
    bool hideZeros = false;
    int stretch = 0; // 0 none, 1 actual height, 2 to the band's bottom
    // False only for ShiftMode smDontShift or 0; such objects keep their place when objects above
    // them grow.
    bool shift = true;
    bool autoWidth = false;
    ExprPtr barExpr;
    QString barType;
    Barcode::Options barOptions;
    double zoom = 1;
    bool autoSize = true;
    QString subPage;      // the page a sub-report prints
    bool tooDeep = false; // an expression nests deeper than the engine evaluates
    // Copied for each print of the band in renderBand; the copy then gets its text, size and
    // position, so the prototype itself never changes during layout.
    PreparedItem proto;
    QVector<Agg *> aggs;
};

// One band, compiled from its element. makeBand fills its own fields; makePage later fills the
// links (child, header, footer, groups, details, parent) once all bands of the page exist, and
// bindAggregates fills the two aggregate lists.
struct Band {
    const XmlNode *n = nullptr;
    BandKind kind = BandKind::None;
    QString name;
    double left = 0, top = 0, width = 0, height = 0;
    bool visible = true, startNewPage = false;
    // The Child attribute as written. makePage resolves it to child by case-insensitive name.
    QString childName;
    Band *child = nullptr;
    QString alias;
    // How many rows a data band prints when it has no dataset alias; rowsOf uses it only then.
    int rowCount = 0;
    bool printIfDetailEmpty = false;
    ExprPtr condition;
    bool conditionTooDeep = false;
    bool printOnFirst = true, printOnLast = true, reprint = false;
    QVector<Obj> objs;
    bool hasSubreport = false; // in the band or its children: the rows must be moved to
    Band *header = nullptr, *footer = nullptr;
    // Parallel vectors: groupFooters[i] closes groups[i] and stays null when no footer claimed
    // that group.
    QVector<Band *> groups, groupFooters;
    QVector<Band *> details;
    Band *parent = nullptr;
    QVector<Agg *> accumulate; // aggregates that run over this band's rows
    QVector<Agg *> owned;      // aggregates printed by this band, reset after it prints
};

// One compiled report page. Sizes and margins are in pixels; bands owns every band of the page,
// and all other Band pointers point into it.
struct Page {
    const XmlNode *n = nullptr;
    double wPx = 0, hPx = 0;
    QSizeF mm;
    double lm = 0, rm = 0, tm = 0, bm = 0;
    // With endless set, freeBottom never forces a break and closePage sizes the page to its
    // content.
    bool endless = false, titleBeforeHeader = true;
    std::vector<std::unique_ptr<Band>> bands;
    Band *title = nullptr, *summary = nullptr, *pageHeader = nullptr, *pageFooter = nullptr;
    Band *colHeader = nullptr, *colFooter = nullptr;
    // Top-level data bands printed one after another, in vertical order; a detail or subdetail
    // with nothing above it to attach to lands here too.
    QVector<Band *> masters;
    Band overlay; // objects placed on the page outside any band
};

// Returns the first text attribute present, even an empty one. Otherwise it reads Memo.UTF8,
// decoding it as UTF-8 only when every character fits in a byte and the decode reports no error;
// otherwise that text is returned as it stands.
QString memoText(const XmlNode *n)
{
    for (const char *a : {"Text", "Memo.Text", "Memo.UTF8W"})
        if (n->has(QLatin1String(a)))
            return n->attr(QLatin1String(a));
    const QString utf8 = n->attr(QStringLiteral("Memo.UTF8"));
    // Old designers wrote this one's UTF-8 bytes one by one as character references (&#208;&#159;).
    bool bytes = true;
    // Any character above 0xFF shows the attribute already holds real text, not byte values.
    for (QChar c : utf8)
        bytes = bytes && c.unicode() <= 0xFF;
    if (bytes) {
        // A stateless decoder decodes the whole buffer in one call. hasError catches bytes that
        // are not valid UTF-8, for example one lone 0xE9 byte, and that text is then returned
        // unchanged.
        QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString s = dec(utf8.toLatin1());
        if (!dec.hasError())
            return s;
    }
    return utf8;
}

// A linked file wins over embedded data. A relative link is taken from AppDir(), and a link that
// is missing, not a regular file, or not an image falls through to Picture.PropData.
QImage pictureOf(const XmlNode *n)
{
    const QString link = n->attr(QStringLiteral("FileLink"));
    if (!link.isEmpty()) {
        QString path = link;
        if (QFileInfo(path).isRelative())
            path = AppDir() + link;
        // A device or a pipe named here would be read without end.
        if (QFileInfo(path).isFile()) {
            QImage img(path);
            if (!img.isNull())
                return img;
        }
    }
    const QString hex = n->attr(QStringLiteral("Picture.PropData"));
    if (hex.isEmpty())
        return QImage();
    const QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
    // The image follows a small class-name header; find its signature.
    static const QList<QByteArray> sigs = {QByteArray("\x89PNG", 4), QByteArray("\xFF\xD8\xFF", 3),
                                           QByteArray("BM", 2), QByteArray("GIF8", 4)};
    // Tries each signature in turn and every place it occurs. The same bytes may also turn up by
    // chance inside the header, so a failed decode moves on to the next occurrence rather than
    // giving up.
    for (const QByteArray &s : sigs) {
        int at = int(bytes.indexOf(s));
        while (at >= 0) {
            QImage img = QImage::fromData(bytes.mid(at));
            if (!img.isNull())
                return img;
            // Searching from at + 1 finds the next occurrence past a false start.
            at = int(bytes.indexOf(s, at + 1));
        }
    }
    return QImage();
}

// Accepts the symbolic name or its number, ignoring case and surrounding spaces. Anything else,
// including an empty value, means no stretch (0).
int stretchMode(const XmlNode *n)
{
    const QString s = n->attr(QStringLiteral("StretchMode")).trimmed().toLower();
    if (s == QLatin1String("smactualheight") || s == QLatin1String("1") || s == QLatin1String("smactualheightstretch"))
        return 1;
    if (s == QLatin1String("smmaxheight") || s == QLatin1String("2"))
        return 2;
    return 0;
}

// The kind stays at DisplayFormat's default when Kind is absent or unknown. Each separator is
// replaced only when its attribute is present, even if that attribute is empty.
DisplayFormat memoFormat(const XmlNode *n)
{
    DisplayFormat f;
    f.format = n->attr(QStringLiteral("DisplayFormat.FormatStr"));
    const QString k = n->attr(QStringLiteral("DisplayFormat.Kind")).trimmed().toLower();
    if (k == QLatin1String("fknumeric") || k == QLatin1String("1"))
        f.kind = DisplayFormat::Numeric;
    else if (k == QLatin1String("fkdatetime") || k == QLatin1String("2"))
        f.kind = DisplayFormat::DateTime;
    else if (k == QLatin1String("fkboolean") || k == QLatin1String("3"))
        f.kind = DisplayFormat::Boolean;
    if (n->has(QStringLiteral("DisplayFormat.DecimalSeparator")))
        f.decimalSeparator = n->attr(QStringLiteral("DisplayFormat.DecimalSeparator"));
    if (n->has(QStringLiteral("DisplayFormat.ThousandSeparator")))
        f.thousandSeparator = n->attr(QStringLiteral("DisplayFormat.ThousandSeparator"));
    return f;
}

Obj makeObj(const XmlNode *n, ObjKind kind)
{
    Obj o;
    o.n = n;
    o.kind = kind;
    // Kept in band coordinates; renderBand and emitItems later add the band's and page's offsets.
    o.r = QRectF(num(n, QStringLiteral("Left")), num(n, QStringLiteral("Top")), num(n, QStringLiteral("Width")),
                 num(n, QStringLiteral("Height")));
    PreparedItem &p = o.proto;
    p.name = n->attr(QStringLiteral("Name"));
    p.rect = o.r;
    p.frame = frame(n);
    p.font = font(n);
    p.textColor = fontColor(n);
    p.fill = color(n, QStringLiteral("Color"));
    // Fill.BackColor, when present, overrides the plain Color attribute.
    if (n->has(QStringLiteral("Fill.BackColor")))
        p.fill = color(n, QStringLiteral("Fill.BackColor"));
    o.stretch = stretchMode(n);
    const QString shiftMode = n->attr(QStringLiteral("ShiftMode")).trimmed().toLower();
    o.shift = !(shiftMode == QLatin1String("smdontshift") || shiftMode == QLatin1String("0"));
    // DataSetName is preferred over DataSet, and canonicalAlias trims and lower-cases it, so the
    // name matches the keys of m_sources.
    o.alias = ReportEngine::canonicalAlias(n->has(QStringLiteral("DataSetName")) ? n->attr(QStringLiteral("DataSetName"))
                                                                                  : n->attr(QStringLiteral("DataSet")));
    o.dataField = n->attr(QStringLiteral("DataField"));
    switch (kind) {
    case ObjKind::Memo:
        p.kind = PreparedItem::Text;
        p.hAlign = hAlign(n);
        p.vAlign = vAlign(n);
        p.wordWrap = flag(n, QStringLiteral("WordWrap"), true);
        p.gapX = num(n, QStringLiteral("GapX"), 2);
        p.gapY = num(n, QStringLiteral("GapY"), 1);
        p.lineSpacing = num(n, QStringLiteral("LineSpacing"), 2);
        // Folds any angle into 0..359. For example -90 gives ((-90 % 360) + 360) % 360 = 270, and
        // 450 gives 90.
        p.rotation = ((integer(n, QStringLiteral("Rotation"), 0) % 360) + 360) % 360;
        o.autoWidth = flag(n, QStringLiteral("AutoWidth"), false);
        o.hideZeros = flag(n, QStringLiteral("HideZeros"), false);
        o.allowExpr = flag(n, QStringLiteral("AllowExpressions"), true);
        o.fmt = memoFormat(n);
        o.rawText = memoText(n);
        // With expressions turned off, parts stay empty and the text prints exactly as written.
        if (o.allowExpr)
            o.parts = ReportExpr::splitText(o.rawText);
        break;
    case ObjKind::Line: {
        p.kind = PreparedItem::Line;
        const bool diagonal = flag(n, QStringLiteral("Diagonal"), false);
        double w = o.r.width(), h = o.r.height();
        // For example Width 100 and Height 5 without Diagonal draw a 100-pixel horizontal line at
        // the box's top.
        if (!diagonal && w != 0 && h != 0)
            h = 0; // a line drawn with both sizes is horizontal unless marked diagonal
        p.line = QLineF(o.r.left(), o.r.top(), o.r.left() + w, o.r.top() + h);
        if (!n->has(QStringLiteral("Frame.Color")))
            p.frame.color = Qt::black;
        break;
    }
    case ObjKind::Shape: {
        p.kind = PreparedItem::Shape;
        const QString s = n->attr(QStringLiteral("Shape")).trimmed().toLower();
        static const QStringList shapes = {"skrectangle", "skroundrectangle", "skellipse", "sktriangle", "skdiamond"};
        // A known name gives its index 0..4, and an unknown one gives indexOf's -1, which is
        // clamped to 0. A plain number 0..4 written instead of a name overrides that.
        p.shape = std::max(0, int(shapes.indexOf(s)));
        bool isNum;
        int k = s.toInt(&isNum);
        if (isNum && k >= 0 && k < 5)
            p.shape = k;
        if (!n->has(QStringLiteral("Frame.Color")))
            p.frame.color = Qt::black;
        break;
    }
    case ObjKind::Picture:
        p.kind = PreparedItem::Picture;
        p.image = pictureOf(n);
        p.stretched = flag(n, QStringLiteral("Stretched"), true);
        p.keepAspect = flag(n, QStringLiteral("KeepAspectRatio"), true);
        p.center = flag(n, QStringLiteral("Center"), false);
        break;
    case ObjKind::Barcode: {
        p.kind = PreparedItem::Barcode;
        p.showText = flag(n, QStringLiteral("ShowText"), true);
        const bool twoD = n->name().compare(QLatin1String("Tfrx2DBarCodeView"), Qt::CaseInsensitive) == 0;
        o.barType = n->attr(QStringLiteral("BarType"), twoD ? QStringLiteral("bcCodeQR") : QStringLiteral("bcCode128"));
        // Bar codes turn only in quarter turns, so the angle is rounded down: 200 gives 180, and
        // -45 becomes 315 and then 270.
        p.rotation = ((integer(n, QStringLiteral("Rotation"), 0) % 360) + 360) % 360 / 90 * 90;
        o.zoom = num(n, QStringLiteral("Zoom"), 1);
        // A zero or negative zoom would give bars no width, so it falls back to 1.
        if (o.zoom <= 0)
            o.zoom = 1;
        o.autoSize = flag(n, QStringLiteral("AutoSize"), true);
        o.barOptions.checkDigit = flag(n, QStringLiteral("CalcCheckSum"), false);
        o.barOptions.wideRatio = num(n, QStringLiteral("WideBarRatio"), 2);
        // Any attribute whose name ends in ErrorLevels sets the QR level to the last character of
        // its value, for example "ecM" gives 'M'; a later matching attribute overrides an earlier
        // one.
        for (const auto &a : n->attrs())
            if (a.first.endsWith(QLatin1String("ErrorLevels"), Qt::CaseInsensitive) && !a.second.trimmed().isEmpty())
                o.barOptions.qrLevel = a.second.trimmed().back(); // ecL, ecM, ecQ, ecH
        QString expr = n->attr(QStringLiteral("Expression")).trimmed();
        if (!expr.isEmpty()) {
            // A bracketed expression such as [Total] loses its brackets before parsing.
            if (expr.startsWith(QLatin1Char('[')) && expr.endsWith(QLatin1Char(']')))
                expr = expr.mid(1, expr.size() - 2);
            o.barExpr = ReportExpr::parse(expr, &o.tooDeep);
        }
        o.rawText = memoText(n);
        // Bar codes split their text whatever AllowExpressions says; objText uses it only when
        // there is neither a DataField nor an Expression.
        o.parts = ReportExpr::splitText(o.rawText);
        if (!n->has(QStringLiteral("Font.Height")))
            p.font.setPixelSize(11);
        break;
    }
    case ObjKind::Subreport:
        o.subPage = n->attr(QStringLiteral("Page")).trimmed();
        break;
    case ObjKind::None:
        break;
    }
    // Folds every part's depth flag into tooDeep, so checkObjects can refuse the object before any
    // layout starts.
    for (const ReportExpr::TextPart &part : o.parts)
        o.tooDeep = o.tooDeep || part.tooDeep;
    return o;
}

// Reads the band's own attributes and builds its visible objects; all links to other bands are
// left for makePage.
std::unique_ptr<Band> makeBand(const XmlNode *n, BandKind kind)
{
    auto b = std::make_unique<Band>();
    b->n = n;
    b->kind = kind;
    b->name = n->attr(QStringLiteral("Name"));
    b->left = num(n, QStringLiteral("Left"));
    b->top = num(n, QStringLiteral("Top"));
    b->width = num(n, QStringLiteral("Width"));
    b->height = num(n, QStringLiteral("Height"));
    b->visible = flag(n, QStringLiteral("Visible"), true);
    b->startNewPage = flag(n, QStringLiteral("StartNewPage"), false);
    b->childName = n->attr(QStringLiteral("Child"));
    b->alias = ReportEngine::canonicalAlias(n->has(QStringLiteral("DataSetName")) ? n->attr(QStringLiteral("DataSetName"))
                                                                                   : n->attr(QStringLiteral("DataSet")));
    b->rowCount = integer(n, QStringLiteral("RowCount"), 0);
    b->printIfDetailEmpty = flag(n, QStringLiteral("PrintIfDetailEmpty"), false);
    b->printOnFirst = flag(n, QStringLiteral("PrintOnFirstPage"), true);
    b->printOnLast = flag(n, QStringLiteral("PrintOnLastPage"), true);
    b->reprint = flag(n, QStringLiteral("ReprintOnNewPage"), false);
    // Only group headers carry a condition; its value is compared from row to row to open and
    // close groups, and the brackets around it are stripped first.
    if (kind == BandKind::GroupHeader) {
        QString c = n->attr(QStringLiteral("Condition")).trimmed();
        if (c.startsWith(QLatin1Char('[')) && c.endsWith(QLatin1Char(']')))
            c = c.mid(1, c.size() - 2);
        b->condition = ReportExpr::parse(c, &b->conditionTooDeep);
    }
    for (const XmlNode *c : n->elements()) {
        ObjKind k = objKind(c->name());
        // Hidden objects are dropped here, so they never print and do not count toward
        // objectsPerPage.
        if (k != ObjKind::None && flag(c, QStringLiteral("Visible"), true)) {
            b->objs.append(makeObj(c, k));
            b->hasSubreport = b->hasSubreport || k == ObjKind::Subreport;
        }
    }
    return b;
}

// Builds one report page: bands by kind, data bands related by their vertical order.
std::unique_ptr<Page> makePage(const XmlNode *n)
{
    auto pg = std::make_unique<Page>();
    pg->n = n;
    // A zero or negative paper size falls back to 210 × 297 mm, so pixel sizes stay positive even
    // before checkRange looks at the attributes.
    double wmm = num(n, QStringLiteral("PaperWidth"), 210), hmm = num(n, QStringLiteral("PaperHeight"), 297);
    if (wmm <= 0)
        wmm = 210;
    if (hmm <= 0)
        hmm = 297;
    pg->mm = QSizeF(wmm, hmm);
    pg->wPx = wmm * PxPerMm;
    pg->hPx = hmm * PxPerMm;
    pg->lm = num(n, QStringLiteral("LeftMargin"), 10) * PxPerMm;
    pg->rm = num(n, QStringLiteral("RightMargin"), 10) * PxPerMm;
    pg->tm = num(n, QStringLiteral("TopMargin"), 10) * PxPerMm;
    pg->bm = num(n, QStringLiteral("BottomMargin"), 10) * PxPerMm;
    pg->endless = flag(n, QStringLiteral("EndlessHeight"), false);
    pg->titleBeforeHeader = flag(n, QStringLiteral("TitleBeforeHeader"), true);

    // Bands that take part in data layout (data, header, footer and group bands), linked below
    // once sorted by Top.
    QVector<Band *> ordered;
    for (const XmlNode *c : n->elements()) {
        BandKind k = bandKind(c->name());
        if (k == BandKind::None) {
            ObjKind ok = objKind(c->name());
            if (ok != ObjKind::None && flag(c, QStringLiteral("Visible"), true)) {
                pg->overlay.objs.append(makeObj(c, ok));
                pg->overlay.hasSubreport = pg->overlay.hasSubreport || ok == ObjKind::Subreport;
            }
            continue;
        }
        // Every band, duplicates included, is kept and counts toward bandsPerPage; only the first
        // of each page-wide kind is used by the layout.
        pg->bands.push_back(makeBand(c, k));
        Band *b = pg->bands.back().get();
        switch (k) {
        case BandKind::ReportTitle:
            if (!pg->title)
                pg->title = b;
            break;
        case BandKind::ReportSummary:
            if (!pg->summary)
                pg->summary = b;
            break;
        case BandKind::PageHeader:
            if (!pg->pageHeader)
                pg->pageHeader = b;
            break;
        case BandKind::PageFooter:
            if (!pg->pageFooter)
                pg->pageFooter = b;
            break;
        case BandKind::ColumnHeader:
            if (!pg->colHeader)
                pg->colHeader = b;
            break;
        case BandKind::ColumnFooter:
            if (!pg->colFooter)
                pg->colFooter = b;
            break;
        // Child bands print only through another band's child link, never on their own.
        case BandKind::Child:
            break;
        default:
            ordered.append(b);
        }
    }
    // The last child band of the name is the one a band prints after it, never itself.
    QHash<QString, QVector<Band *>> childBands;
    for (auto &c : pg->bands)
        if (c->kind == BandKind::Child)
            childBands[c->name.toLower()].append(c.get());
    for (auto &b : pg->bands)
        if (!b->childName.isEmpty()) {
            // Searches from the last band of that name back to the first, skipping the band
            // itself. With two bands named Child1, the later one is chosen unless it is the band
            // looking.
            const QVector<Band *> named = childBands.value(b->childName.toLower());
            for (int i = int(named.size()) - 1; i >= 0 && !b->child; --i)
                if (named[i] != b.get())
                    b->child = named[i];
        }

    // Lets a band know that a sub-report somewhere in its child chain will move its list cursors.
    // The cap of 16 stops a looping chain here; checkChildren reports the loop later.
    for (auto &b : pg->bands) {
        int depth = 0; // a chain of child bands may loop
        for (Band *c = b->child; c && depth < 16; c = c->child, ++depth)
            b->hasSubreport = b->hasSubreport || c->hasSubreport;
    }

    // Stable, so bands with equal Top keep their document order.
    std::stable_sort(ordered.begin(), ordered.end(), [](Band *a, Band *b) { return a->top < b->top; });
    Band *pendingHeader = nullptr;
    QVector<Band *> pendingGroups;
    Band *lastMaster = nullptr, *lastDetail = nullptr, *lastData = nullptr;
    // Headers and group headers wait in pending until the next data band below them claims them; a
    // header with no data band below it stays unlinked and never prints.
    for (Band *b : ordered) {
        switch (b->kind) {
        case BandKind::Header:
            pendingHeader = b;
            break;
        case BandKind::GroupHeader:
            pendingGroups.append(b);
            break;
        case BandKind::MasterData:
        case BandKind::DetailData:
        case BandKind::SubdetailData: {
            b->header = pendingHeader;
            b->groups = pendingGroups;
            b->groupFooters = QVector<Band *>(pendingGroups.size(), nullptr);
            pendingHeader = nullptr;
            pendingGroups.clear();
            if (b->kind == BandKind::MasterData) {
                pg->masters.append(b);
                lastMaster = b;
                // A new master closes the previous detail, so a subdetail that follows attaches to
                // this master and not to the old detail.
                lastDetail = nullptr;
            } else if (b->kind == BandKind::DetailData) {
                if (lastMaster) {
                    b->parent = lastMaster;
                    lastMaster->details.append(b);
                } else {
                    pg->masters.append(b); // a detail without a master prints as one
                }
                lastDetail = b;
            } else {
                // A subdetail attaches to the nearest detail above, else to the master, else it
                // prints as a list of its own.
                Band *p = lastDetail ? lastDetail : lastMaster;
                if (p) {
                    b->parent = p;
                    p->details.append(b);
                } else {
                    pg->masters.append(b);
                }
            }
            lastData = b;
            break;
        }
        case BandKind::GroupFooter: {
            // The innermost open group of the nearest data band (or its parents) takes it.
            for (Band *d = lastData; d; d = d->parent) {
                bool done = false;
                for (int i = int(d->groups.size()) - 1; i >= 0; --i)
                    if (!d->groupFooters[i]) {
                        d->groupFooters[i] = b;
                        done = true;
                        break;
                    }
                if (done)
                    break;
            }
            break;
        }
        case BandKind::Footer:
            // Taken by the nearest data band, walking up, that has no footer yet. A first footer
            // under a detail goes to the detail, and a second one to its master.
            for (Band *d = lastData; d; d = d->parent)
                if (!d->footer) {
                    d->footer = b;
                    break;
                }
            break;
        default:
            break;
        }
    }
    return pg;
}

// A kind this engine does not draw, or a value the kind cannot carry, prints as its text:
// never as bars of another kind.
void barcodeItem(const Obj &o, const QString &value, PreparedItem &it)
{
    const Barcode::Symbol sym = Barcode::make(o.barType, value, o.barOptions);
    // A value the symbol cannot carry becomes plain text, centred in the box.
    if (!sym.valid()) {
        it.kind = PreparedItem::Text;
        it.text = value;
        it.hAlign = haCenter;
        it.vAlign = vaCenter;
        return;
    }
    it.modules = sym.modules;
    it.matrix = sym.matrix;
    it.text = sym.human;
    // Bars keep the module width the zoom gives them, however wide the box was saved;
    // a box that does not size itself spreads them over its width.
    if (o.autoSize && !sym.modules.isEmpty())
        it.moduleWidth = o.zoom / sym.modulesPerNarrow;
}

// An element as messages name it: its Name, else its kind.
QString who(const XmlNode *n)
{
    const QString name = n->attr(QStringLiteral("Name")).trimmed();
    return name.isEmpty() ? n->name() : name;
}

// The only way template errors leave Runner; every caller relies on it not returning.
[[noreturn]] void fault(const QString &text) { throw TemplateFault{text}; }

// A number the engine reads must be finite and within its range. One that is not a number at all
// is read as the default, as before, and is no fault.
void checkRange(const XmlNode *n, const char *attr, double lo, double hi, bool loOpen = false,
                const QString &unit = QString())
{
    if (!n || !n->has(QLatin1String(attr)))
        return;
    const QString text = n->attr(QLatin1String(attr)).trimmed();
    bool ok;
    const double v = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok || (std::isfinite(v) && (loOpen ? v > lo : v >= lo) && v <= hi))
        return;
    const QString range = loOpen ? QStringLiteral("应大于 %1、不超过 %2%3").arg(numText(lo), numText(hi), unit)
                                 : QStringLiteral("应在 %1 到 %2%3 之间").arg(numText(lo), numText(hi), unit);
    fault(QStringLiteral("%1 的 %2 值“%3”超出范围，%4").arg(who(n), QLatin1String(attr), text.left(40), range));
}

// One layout pass. It keeps references to the engine's sources and to prepare's variable tables,
// so it must not outlive the prepare call that builds it.
class Runner : public ExprContext {
public:
    Runner(const QHash<QString, ReportSource *> &sources, const QHash<QString, QVariant> &vars,
           const QHash<QString, ExprPtr> &varExprs, const ReportLimits &limits)
        : m_sources(sources), m_vars(vars), m_varExprs(varExprs), m_limits(limits)
    {
    }

    // Builds the pages, finds the pages that sub-reports print, checks the template and binds
    // aggregates, all before any source is touched. It then brackets the layout with beginRun and
    // endRun, and fills in the page count last. It moves m_out out, so it is run once.
    PreparedReport run(const XmlNode *root)
    {
        std::vector<std::unique_ptr<Page>> pages;
        if (root)
            for (const XmlNode *c : root->elements())
                if (c->name().compare(QLatin1String("TfrxReportPage"), Qt::CaseInsensitive) == 0)
                    pages.push_back(makePage(c));
        // Pages a sub-report places print inside it, never as pages of their own: whether it sits
        // in a band or on the page, and even when it is hidden.
        QSet<QString> placed;
        // Walks down to TemplateFile::MaxDepth levels, but not into a sub-report element itself,
        // and records the lower-case page names that sub-reports name.
        std::function<void(const XmlNode *, int)> findPlaced = [&](const XmlNode *n, int depth) {
            for (const XmlNode *c : n->elements()) {
                if (objKind(c->name()) == ObjKind::Subreport) {
                    const QString target = c->attr(QStringLiteral("Page")).trimmed();
                    if (!target.isEmpty())
                        placed.insert(target.toLower());
                } else if (depth < TemplateFile::MaxDepth) {
                    findPlaced(c, depth + 1);
                }
            }
        };
        for (auto &p : pages)
            findPlaced(p->n, 0);
        // Pages are matched by lower-case name; of two pages with the same name, the later one is
        // kept.
        for (auto &p : pages) {
            const QString name = p->n->attr(QStringLiteral("Name")).toLower();
            if (placed.contains(name))
                m_subPages.insert(name, p.get());
        }
        checkTemplate(pages);
        for (auto &p : pages)
            bindAggregates(*p);
        for (ReportSource *s : m_sources)
            s->beginRun();
        // Each alias starts at the row its source's cursor is on, so fields read outside any data
        // band show that row.
        for (auto it = m_sources.constBegin(); it != m_sources.constEnd(); ++it)
            m_rows[it.key()] = it.value()->currentRow();
        try {
            // Hidden pages and pages printed by sub-reports are skipped here.
            for (auto &p : pages)
                if (flag(p->n, QStringLiteral("Visible"), true) &&
                    !m_subPages.contains(p->n->attr(QStringLiteral("Name")).toLower()))
                    runPage(*p);
        } catch (...) {
            for (ReportSource *s : m_sources)
                s->endRun(); // the screen's cursor goes back even when the layout gives up
            throw;
        }
        for (ReportSource *s : m_sources)
            s->endRun();
        // The page count is known only now.
        const QString total = QString::number(m_out.pageCount());
        for (PreparedPage &pg : m_out.pages)
            for (PreparedItem &it : pg.items)
                if (it.text.contains(kTotalPages))
                    it.text.replace(kTotalPages, total);
        return std::move(m_out);
    }

    // ExprContext
    bool field(const QString &dataset, const QString &name, ExprValue *out) override
    {
        const QString alias = ReportEngine::canonicalAlias(dataset);
        ReportSource *s = m_sources.value(alias);
        if (!s)
            return false;
        const QString key = alias + QLatin1Char('\x1f') + name;
        auto it = m_fieldCache.constFind(key);
        int col = it != m_fieldCache.constEnd() ? *it : m_fieldCache.insert(key, s->fieldIndex(name)).value();
        if (col < 0)
            return false;
        out->v = s->value(m_rows.value(alias), col);
        out->fieldType = s->fieldType(col);
        return true;
    }

    // Built-in names come first, then fixed variables, then variables whose values are
    // expressions. Names are matched in lower case. Page is m_pageNo, counted over the whole
    // report, and Line is the 1-based row of the data band being printed.
    bool name(const QString &n, ExprValue *out) override
    {
        const QString l = n.toLower();
        if (l == QLatin1String("date")) {
            out->v = Clock::today();
        } else if (l == QLatin1String("time")) {
            out->v = Clock::time();
        } else if (l == QLatin1String("page") || l == QLatin1String("page#")) {
            out->v = qint64(m_pageNo);
        } else if (l == QLatin1String("totalpages#") || l == QLatin1String("totalpages")) {
            // The placeholder, replaced once run knows how many pages there are.
            out->v = kTotalPages;
        } else if (l == QLatin1String("line") || l == QLatin1String("line#")) {
            out->v = qint64(m_line);
        } else if (m_vars.contains(l)) {
            out->v = m_vars.value(l);
        } else if (m_varExprs.contains(l)) {
            // Each variable evaluated inside another one recurses deeper.
            if (m_evaluating.contains(l))
                fault(QStringLiteral("变量 %1 的值引用了它自己（循环引用）").arg(n));
            if (m_evaluating.size() >= m_limits.variableDepth)
                fault(QStringLiteral("变量 %1 经其他变量层层引用超过 %2 层").arg(n).arg(m_limits.variableDepth));
            m_evaluating.insert(l);
            const bool ok = ReportExpr::eval(m_varExprs.value(l).get(), *this, out);
            m_evaluating.remove(l);
            return ok;
        } else {
            return false;
        }
        return true;
    }

    // A call that bindAggregates did not bind, for example one naming a band that is not a data
    // band, yields 0.0. Names other than COUNT, AVG, MIN and MAX return the sum. AVG divides the
    // sum by count: a sum of 3 over 4 rows gives 0.75.
    QVariant aggregate(const ExprNode *node) override
    {
        Agg *a = m_aggs.value(node);
        if (!a)
            return 0.0;
        if (node->name == QLatin1String("COUNT"))
            return a->count;
        if (node->name == QLatin1String("AVG"))
            return a->count ? a->sum.value() / double(a->count) : 0.0;
        if (node->name == QLatin1String("MIN"))
            return a->mn;
        if (node->name == QLatin1String("MAX"))
            return a->mx;
        return a->sum.value();
    }

private:
    // What can be told from the template before anything is laid out.
    void checkTemplate(const std::vector<std::unique_ptr<Page>> &pages)
    {
        const ReportLimits &lim = m_limits;
        // Limits are checked first on counts, then on each number the engine reads, then on chains
        // of child bands and sub-reports.
        if (int(pages.size()) > lim.reportPages)
            fault(QStringLiteral("报表页面超过 %1 个").arg(lim.reportPages));
        const QString mm = QStringLiteral(" 毫米");
        for (const auto &p : pages) {
            const XmlNode *n = p->n;
            checkRange(n, "PaperWidth", 0, lim.paperMm, true, mm);
            checkRange(n, "PaperHeight", 0, lim.paperMm, true, mm);
            for (const char *m : {"LeftMargin", "RightMargin", "TopMargin", "BottomMargin"})
                checkRange(n, m, -lim.paperMm, lim.paperMm, false, mm);
            if (int(p->bands.size()) > lim.bandsPerPage)
                fault(QStringLiteral("页面 %1 的带区超过 %2 个").arg(who(n)).arg(lim.bandsPerPage));
            qsizetype objects = p->overlay.objs.size();
            for (const auto &b : p->bands)
                objects += b->objs.size();
            if (objects > lim.objectsPerPage)
                fault(QStringLiteral("页面 %1 的对象超过 %2 个").arg(who(n)).arg(lim.objectsPerPage));
            checkObjects(p->overlay);
            for (const auto &b : p->bands) {
                for (const char *a : {"Left", "Top", "Width", "Height"})
                    checkRange(b->n, a, -lim.coordPx, lim.coordPx);
                // RowCount is bounded only from above; a negative value simply prints no rows.
                checkRange(b->n, "RowCount", -1e18, lim.rowCount);
                if (b->conditionTooDeep)
                    fault(QStringLiteral("带区 %1 的条件嵌套超过 %2 层").arg(b->name).arg(ReportExpr::MaxDepth));
                checkObjects(*b);
            }
            checkChildren(*p);
            // Margins and page bands that fill the paper leave every band a page to itself.
            if (!p->endless && !m_subPages.contains(n->attr(QStringLiteral("Name")).toLower())) {
                double fixed = p->tm + p->bm;
                for (const Band *x : {p->pageHeader, p->pageFooter, p->colHeader, p->colFooter})
                    if (x && x->visible)
                        fixed += x->height;
                if (p->hPx - fixed < 1)
                    fault(QStringLiteral("页面 %1 放不下内容：页边距、页眉和页脚共高 %2 毫米，纸张只有 %3 毫米")
                              .arg(who(n), numText(fixed / PxPerMm), numText(p->mm.height())));
            }
        }
        // Runs last: the earlier checks have already bounded how many pages and objects it walks.
        checkSubreports(pages);
    }

    // Checks each object's coordinates and sizes, font and frame widths, spacing, and, for bar
    // codes only, zoom. It then refuses any object whose expression nests too deep.
    void checkObjects(const Band &b)
    {
        const ReportLimits &lim = m_limits;
        for (const Obj &o : b.objs) {
            for (const char *a : {"Left", "Top", "Width", "Height"})
                checkRange(o.n, a, -lim.coordPx, lim.coordPx);
            checkRange(o.n, "Font.Height", -lim.fontPx, lim.fontPx);
            checkRange(o.n, "Frame.Width", -lim.frameWidthPx, lim.frameWidthPx);
            for (const char *a : {"GapX", "GapY", "LineSpacing"})
                checkRange(o.n, a, -lim.spacingPx, lim.spacingPx);
            if (o.kind == ObjKind::Barcode)
                checkRange(o.n, "Zoom", -lim.zoom, lim.zoom);
            if (o.tooDeep)
                fault(QStringLiteral("%1 的表达式嵌套超过 %2 层").arg(who(o.n)).arg(ReportExpr::MaxDepth));
        }
    }

    // Child bands print one after the other: a chain that comes back to a band never ends.
    static void checkChildren(const Page &pg)
    {
        // A band is marked 1 while it is on the chain being walked and 2 once its chain is known
        // to end. Meeting a band marked 1 means the chain came back to it.
        QHash<const Band *, int> state; // 1 on the chain being walked, 2 known to end
        for (const auto &start : pg.bands) {
            QVector<const Band *> chain;
            const Band *b = start.get();
            for (; b && !state.contains(b); b = b->child) {
                state.insert(b, 1);
                chain.append(b);
            }
            // For A → B → A the chain is [A, B], the walk stops at A marked 1, and the message
            // reads A → B → A.
            if (b && state.value(b) == 1) {
                QStringList names;
                for (qsizetype i = chain.indexOf(b); i < chain.size(); ++i)
                    names.append(chain[i]->name);
                names.append(b->name);
                fault(QStringLiteral("带区 %1 的子带（Child）形成循环：%2")
                          .arg(b->name, names.join(QStringLiteral(" → "))));
            }
            // Marking the whole chain as ended lets later starts that join it stop at once, so
            // each band is walked only once.
            for (const Band *c : chain)
                state.insert(c, 2);
        }
    }

    // A page placed by a sub-report inside itself, directly or through others, never ends; a
    // deep chain of them is refused as well.
    void checkSubreports(const std::vector<std::unique_ptr<Page>> &pages)
    {
        QHash<const Page *, QVector<const Page *>> placesOf;
        for (const auto &p : pages) {
            auto collect = [&](const Band &b) {
                for (const Obj &o : b.objs)
                    if (o.kind == ObjKind::Subreport)
                        if (const Page *sub = m_subPages.value(o.subPage.toLower()))
                            placesOf[p.get()].append(sub);
            };
            collect(p->overlay);
            for (const auto &b : p->bands)
                collect(*b);
        }
        QSet<const Page *> done;
        QVector<const Page *> path;
        std::function<void(const Page *)> visit = [&](const Page *p) {
            if (done.contains(p))
                return;
            if (path.contains(p)) {
                QStringList names;
                for (qsizetype i = path.indexOf(p); i < path.size(); ++i)
                    names.append(who(path[i]->n));
                names.append(who(p->n));
                fault(QStringLiteral("子报表循环引用页面：%1").arg(names.join(QStringLiteral(" → "))));
            }
            // The path's length is the nesting depth; for example with subreportDepth 3, a fourth
            // level inside faults here.
            if (path.size() > m_limits.subreportDepth)
                fault(QStringLiteral("子报表嵌套超过 %1 层（页面 %2）").arg(m_limits.subreportDepth).arg(who(p->n)));
            path.append(p);
            for (const Page *sub : placesOf.value(p))
                visit(sub);
            path.removeLast();
            done.insert(p);
        };
        for (const auto &p : pages)
            visit(p.get());
    }

    // One unit of work; a template that would never finish stops here.
    void step()
    {
        if (++m_steps > m_limits.steps)
            fault(QStringLiteral("报表生成的行数超过 %1 行，模板可能有误（例如 RowCount 过大或子报表过多）")
                      .arg(m_limits.steps));
    }

    // Binds each aggregate call in a band's object texts to one new Agg. Its target is the band
    // named in the call, else the data band the owner belongs to. Calls with bit 2 of their flags
    // set are not put in the owner's reset list, so they keep adding up past each print.
    void bindAggregates(Page &pg)
    {
        QHash<QString, Band *> byName;
        for (auto &b : pg.bands)
            byName.insert(b->name.toLower(), b.get());
        auto bindIn = [&](Band *owner) {
            for (Obj &o : owner->objs) {
                QVector<ExprNode *> nodes;
                for (const ReportExpr::TextPart &p : o.parts)
                    ReportExpr::collectAggregates(p.expr, nodes);
                for (ExprNode *n : nodes) {
                    Band *target = n->band.isEmpty() ? dataBandOf(pg, owner) : byName.value(n->band.toLower());
                    // Calls whose target is missing or not a data band get no Agg, and aggregate()
                    // answers them with 0.0.
                    if (!target || !isDataKind(target->kind))
                        continue;
                    // m_aggStore owns each Agg; the band lists and m_aggs hold plain pointers to
                    // it.
                    m_aggStore.push_back(std::make_unique<Agg>());
                    Agg *a = m_aggStore.back().get();
                    a->node = n;
                    a->target = target;
                    m_aggs.insert(n, a);
                    target->accumulate.append(a);
                    if (!(n->flags & 2))
                        owner->owned.append(a);
                }
            }
        };
        for (auto &b : pg.bands)
            bindIn(b.get());
    }

    // The data band a band's aggregates without a band name run over: the one a header, footer
    // or group band belongs to; for the page-wide bands the page's first list.
    static Band *dataBandOf(Page &pg, Band *b, int depth = 0)
    {
        if (isDataKind(b->kind))
            return b;
        for (auto &c : pg.bands)
            if (c->child == b && depth < 16) // a chain of child bands may loop
                return dataBandOf(pg, c.get(), depth + 1);
        for (auto &d : pg.bands)
            if (isDataKind(d->kind) &&
                (d->footer == b || d->header == b || d->groups.contains(b) || d->groupFooters.contains(b)))
                return d.get();
        return pg.masters.value(0);
    }

    // A band with no alias has no source; one whose alias was never set also gets null.
    ReportSource *sourceOf(const Band *b) const { return b->alias.isEmpty() ? nullptr : m_sources.value(b->alias); }

    // An unbound alias counts as zero rows, so its band prints nothing.
    int rowsOf(const Band *b) const
    {
        if (b->alias.isEmpty())
            return b->rowCount;
        ReportSource *s = sourceOf(b);
        return s ? s->rowCount() : 0;
    }

    // --- pages ---

    void runPage(Page &pg)
    {
        m_pg = &pg;
        m_x0 = pg.lm;
        // Counts pages within this report page only, for PrintOnFirstPage and the like; m_pageNo
        // keeps counting across the whole report.
        m_pageInReport = 0;
        openPage(true);
        if (pg.title) {
            placeBand(pg.title);
            // On the first page openPage left the headers out, so they go here below the title.
            if (pg.titleBeforeHeader)
                printPageHeaders();
        }
        for (Band *m : pg.masters)
            printData(m);
        if (pg.summary)
            placeBand(pg.summary);
        closePage(true);
        m_pg = nullptr;
    }

    // The y below which body bands may not reach: the page height less the bottom margin and the
    // visible page and column footers. For example 1123 px of paper, a 38 px margin and a 40 px
    // footer give 1045. Endless pages and sub-reports have no bottom.
    double freeBottom() const
    {
        if (m_pg->endless || m_subDepth > 0)
            return std::numeric_limits<double>::max();
        double b = m_pg->hPx - m_pg->bm;
        if (m_pg->pageFooter && m_pg->pageFooter->visible)
            b -= m_pg->pageFooter->height;
        if (m_pg->colFooter && m_pg->colFooter->visible)
            b -= m_pg->colFooter->height;
        return b;
    }

    // Starts a new physical page; it faults once the report reaches the page limit.
    void openPage(bool firstOfReportPage)
    {
        if (m_out.pageCount() >= m_limits.pages)
            fault(QStringLiteral("报表超过 %1 页，模板可能有误（例如带区放不进页面）").arg(m_limits.pages));
        m_out.pages.append(PreparedPage());
        m_page = &m_out.pages.last();
        m_page->sizeMm = m_pg->mm;
        m_page->sizePx = QSizeF(m_pg->wPx, m_pg->hPx);
        ++m_pageNo;
        ++m_pageInReport;
        m_y = m_pg->tm;
        if (!m_pg->overlay.objs.isEmpty()) {
            double h;
            // Page objects outside any band print on every page, placed from the margins.
            QVector<PreparedItem> items = renderBand(&m_pg->overlay, &h);
            emitItems(items, m_pg->lm, m_pg->tm);
        }
        // Skips the headers only on the first page of a report page whose title prints before
        // them; runPage prints them after the title.
        if (!(firstOfReportPage && m_pg->title && m_pg->titleBeforeHeader))
            printPageHeaders();
        // placeBand compares m_y with this to tell whether anything has printed on the page yet.
        m_bodyStart = m_y;
    }

    // The page header is left out of the first page unless PrintOnFirstPage is set. After it come
    // the column header and, for each list still running, its header and group headers marked to
    // reprint, outer lists first.
    void printPageHeaders()
    {
        if (m_pg->pageHeader && (m_pageInReport > 1 || m_pg->pageHeader->printOnFirst))
            placeFixed(m_pg->pageHeader);
        if (m_pg->colHeader)
            placeFixed(m_pg->colHeader);
        // Headers of the lists running across the break, when they ask to be repeated.
        for (Band *d : m_active) {
            if (d->header && d->header->reprint)
                placeFixed(d->header);
            for (Band *g : d->groups)
                if (g->reprint)
                    placeFixed(g);
        }
        m_bodyStart = m_y;
    }

    // The page footer sits at the paper's bottom, or right below the content on an endless page.
    // It is left out of the last page unless PrintOnLastPage is set, and out of the first unless
    // PrintOnFirstPage is set. Only runPage passes last as true.
    void closePage(bool last)
    {
        if (m_pg->colFooter)
            placeFixed(m_pg->colFooter);
        Band *pf = m_pg->pageFooter;
        if (pf && pf->visible && (pf->printOnLast || !last) && (pf->printOnFirst || m_pageInReport > 1)) {
            double h;
            QVector<PreparedItem> items = renderBand(pf, &h);
            const double y = m_pg->endless ? m_y : m_pg->hPx - m_pg->bm - h;
            emitItems(items, m_x0 + pf->left, y);
            if (m_pg->endless)
                advance(h);
            resetOwned(pf);
        }
        if (m_pg->endless) {
            // An endless page ends at the content plus the bottom margin, never shorter than both
            // margins plus one pixel.
            m_page->sizePx.setHeight(std::max(m_y + m_pg->bm, m_pg->tm + m_pg->bm + 1));
            m_page->sizeMm.setHeight(m_page->sizePx.height() / PxPerMm);
        }
    }

    void newPageBreak()
    {
        closePage(false);
        openPage(false);
    }

    // Moves down past a placed band. A roll page grows with its content, but not without end.
    void advance(double h)
    {
        // Adds the band's height; an endless page faults once it grows past the paper limit.
        m_y += h;
        if (m_pg->endless && m_y > m_limits.paperMm * PxPerMm)
            fault(QStringLiteral("连续纸页面 %1 长过 %2 毫米，模板可能有误")
                      .arg(who(m_pg->n), numText(m_limits.paperMm)));
    }

    // A band, then its child bands in turn (a loop, not recursion: a chain may be long).
    void placeFixed(Band *b)
    {
        for (; b && b->visible; b = b->child) {
            double h;
            QVector<PreparedItem> items = renderBand(b, &h);
            emitItems(items, m_x0 + b->left, m_y);
            advance(h);
            resetOwned(b);
        }
    }

    // Prints a body band and its child chain. It opens a new page when StartNewPage asks and the
    // page already has content, or when the band does not fit. A band that is still taller than
    // the free space is split over pages. No break ever happens inside a sub-report.
    void placeBand(Band *b)
    {
        for (; b && b->visible; b = b->child) {
            // The 0.01 tolerance keeps rounding from counting an empty page as used.
            if (b->startNewPage && m_y > m_bodyStart + 0.01 && m_subDepth == 0)
                newPageBreak();
            double h;
            QVector<PreparedItem> items = renderBand(b, &h);
            if (m_y + h > freeBottom() + 0.01 && m_y > m_bodyStart + 0.01) {
                newPageBreak();
                // Rendering again also reruns sub-reports and counts another step.
                items = renderBand(b, &h); // page numbers may have changed
            }
            if (m_y + h > freeBottom() + 0.01)
                emitAcrossPages(items, h, m_x0 + b->left);
            else
                emitItems(items, m_x0 + b->left, m_y);
            advance(h);
            resetOwned(b);
        }
    }

    // A line's box may be empty, so its top and bottom come from its end points.
    static double itemTop(const PreparedItem &it)
    {
        return it.kind == PreparedItem::Line ? std::min(it.line.y1(), it.line.y2()) : it.rect.top();
    }
    static double itemBottom(const PreparedItem &it)
    {
        return it.kind == PreparedItem::Line ? std::max(it.line.y1(), it.line.y2()) : it.rect.bottom();
    }

    // A band taller than a whole page (a long sub-report) goes on over the next pages, cut between
    // its objects: an object the page bottom would cut starts the next page. On return m_y + h is
    // where the band ends on the last page.
    void emitAcrossPages(QVector<PreparedItem> &items, double &h, double x)
    {
        double offset = 0; // band position at the top of the current page
        // Runs while the rest of the band is taller than the space left. It stops once less than
        // one pixel is free, so the remaining items are emitted as they are rather than looping
        // without end.
        while (h - offset > freeBottom() - m_y + 0.01 && freeBottom() - m_y > 1) {
            // For example with 300 px free and an item from 250 to 350, the cut moves up to 250
            // and that item starts the next page.
            double cut = offset + (freeBottom() - m_y);
            for (const PreparedItem &it : items)
                if (itemTop(it) > offset + 0.01 && itemTop(it) < cut && itemBottom(it) > cut + 0.01)
                    cut = itemTop(it);
            QVector<PreparedItem> here, rest;
            for (PreparedItem &it : items) {
                // A text the cut goes through is split between its lines, so it neither runs
                // over the page footer nor off the paper.
                if (it.kind == PreparedItem::Text && itemTop(it) < cut - 0.01 && itemBottom(it) > cut + 0.01) {
                    PreparedItem tail;
                    if (splitText(it, cut, &tail)) {
                        here.append(std::move(it));
                        rest.append(std::move(tail));
                        continue;
                    }
                }
                (itemTop(it) < cut - 0.01 ? here : rest).append(std::move(it));
            }
            // Items keep band coordinates, so subtracting offset lifts the rest of the band to the
            // top of each new page.
            emitItems(here, x, m_y - offset);
            newPageBreak();
            offset = cut;
            items = std::move(rest);
        }
        emitItems(items, x, m_y - offset);
        // Leaves h as the part printed on the last page, which the caller's advance adds to m_y.
        h -= offset;
    }

    // Splits a text at `cut`: the lines that fit stay in `it`, the others go to `tail`, which
    // starts at the cut. False when not even one line fits above the cut.
    static bool splitText(PreparedItem &it, double cut, PreparedItem *tail)
    {
        if (it.rotation != 0) // a turned text's lines do not run across the cut
            return false;
        const QStringList lines =
            ReportPaint::wrapLines(it.text, it.font, it.rect.width() - 2 * it.gapX, it.wordWrap);
        const double lh = ReportPaint::lineHeight(it.font, it.lineSpacing);
        const int fit = lh > 0 ? int((cut - it.rect.top() - 2 * it.gapY) / lh) : 0;
        if (fit < 1 || fit >= lines.size())
            return false;
        *tail = it;
        it.text = lines.mid(0, fit).join(QLatin1Char('\n'));
        it.rect.setHeight(cut - it.rect.top());
        tail->text = lines.mid(fit).join(QLatin1Char('\n'));
        tail->rect = QRectF(it.rect.left(), cut, it.rect.width(), (lines.size() - fit) * lh + 2 * it.gapY);
        return true;
    }

    // Moves items from band coordinates to page coordinates and appends them to the current page,
    // which is the capture page while a sub-report runs. It faults when the running item count
    // passes the limit.
    void emitItems(QVector<PreparedItem> &items, double dx, double dy)
    {
        m_itemCount += items.size();
        if (m_itemCount > m_limits.items)
            fault(QStringLiteral("报表超过 %1 个打印对象，模板可能有误").arg(m_limits.items));
        for (PreparedItem &it : items) {
            it.rect.translate(dx, dy);
            if (it.kind == PreparedItem::Line)
                it.line.translate(dx, dy);
            m_page->items.append(std::move(it));
        }
    }

    void resetOwned(Band *b)
    {
        for (Agg *a : b->owned)
            a->reset();
    }

    // --- data ---

    void setRow(Band *d, ReportSource *s, int r, bool move)
    {
        if (!s)
            return;
        m_rows[d->alias] = r;
        if (move)
            s->moveTo(r);
    }

    // One value per group band; a band with no condition, or whose condition fails to evaluate,
    // gives a null value.
    QVector<QVariant> groupValues(Band *d)
    {
        QVector<QVariant> v;
        for (Band *g : d->groups) {
            ExprValue x;
            if (g->condition && ReportExpr::eval(g->condition.get(), *this, &x))
                v.append(x.v);
            else
                v.append(QVariant());
        }
        return v;
    }

    // Both vectors come from groupValues on the same band, so they are the same size. For example
    // [A, 1] and [A, 2] give 1, which reopens only the inner group.
    static int firstDifference(const QVector<QVariant> &a, const QVector<QVariant> &b)
    {
        for (int i = 0; i < a.size(); ++i)
            if (a[i] != b[i])
                return i;
        return int(a.size());
    }

    // count rises for every row. The sum, minimum and maximum take only a first argument that
    // evaluates to a non-null number.
    void accumulate(Band *d)
    {
        for (Agg *a : d->accumulate) {
            a->count++;
            if (a->node->args.isEmpty())
                continue;
            ExprValue v;
            if (!ReportExpr::eval(a->node->args[0].get(), *this, &v) || v.v.isNull())
                continue;
            bool ok;
            const double x = ReportExpr::toDouble(v.v, &ok);
            if (!ok)
                continue;
            a->sum.add(x);
            if (!a->any || x < a->mn)
                a->mn = x;
            if (!a->any || x > a->mx)
                a->mx = x;
            a->any = true;
        }
    }

    // Prints one list: header, then per row the opening group headers, the row, its details and
    // the closing group footers, then the footer. A hidden band or one with no rows prints none of
    // these.
    void printData(Band *d)
    {
        if (!d->visible)
            return;
        ReportSource *src = sourceOf(d);
        const int n = rowsOf(d);
        if (n <= 0)
            return;
        // A detail, or a sub-report's list, follows the row the cursor is on.
        const bool move = !d->details.isEmpty() || d->hasSubreport;
        // Lets printPageHeaders reprint this list's headers on pages the list breaks onto.
        m_active.append(d);
        if (d->header)
            placeBand(d->header);
        QVector<QVariant> current;
        // Nested lists set m_line themselves, so it is restored for the enclosing list.
        const int savedLine = m_line;
        for (int r = 0; r < n; ++r) {
            step();
            setRow(d, src, r, move);
            m_line = r + 1;
            if (!d->groups.isEmpty()) {
                QVector<QVariant> vals = groupValues(d);
                // The first row opens every group; later rows reopen from the first group whose
                // value changed down to the innermost.
                int from = r == 0 ? 0 : firstDifference(current, vals);
                current = vals;
                for (int k = from; k < d->groups.size(); ++k)
                    placeBand(d->groups[k]);
            }
            bool print = true;
            // Unless PrintIfDetailEmpty is set, a master row is skipped when some detail is bound
            // and none of the bound details has rows. A detail with no alias counts as bound and
            // uses its RowCount; one whose alias has no source is ignored.
            if (!d->details.isEmpty() && !d->printIfDetailEmpty) {
                bool anyBound = false, anyRows = false;
                for (Band *det : d->details)
                    if (det->alias.isEmpty() || sourceOf(det)) {
                        anyBound = true;
                        if (rowsOf(det) > 0)
                            anyRows = true;
                    }
                print = !anyBound || anyRows;
            }
            if (print) {
                m_line = r + 1;
                placeBand(d);
                // The row enters the aggregates after its band is placed and before its details
                // print.
                accumulate(d);
                for (Band *det : d->details)
                    printData(det);
            }
            if (!d->groups.isEmpty()) {
                int closeFrom = 0;
                // Evaluates the group values of the next row through m_rows alone, then restores
                // it, so the cursor is not moved. The last row has nothing to peek at and closes
                // every group. Footers print innermost first.
                if (r + 1 < n) {
                    m_rows[d->alias] = r + 1; // peek at the next row without moving the cursor
                    closeFrom = firstDifference(current, groupValues(d));
                    m_rows[d->alias] = r;
                }
                for (int k = int(d->groups.size()) - 1; k >= closeFrom; --k)
                    if (d->groupFooters[k])
                        placeBand(d->groupFooters[k]);
            }
        }
        m_line = savedLine;
        if (d->footer)
            placeBand(d->footer);
        m_active.removeLast();
    }

    // --- objects ---

    QString valueText(const ExprValue &v, const DisplayFormat &f, bool hideZeros)
    {
        if (hideZeros && ReportExpr::isNumber(v.v) && v.v.toDouble() == 0)
            return QString();
        if (!f.isSet())
            return ReportFormat::text(v);
        switch (f.kind) {
        case DisplayFormat::Numeric:
            if (!ReportExpr::isNumber(v.v))
                return ReportFormat::text(v);
            break;
        case DisplayFormat::DateTime:
            if (ReportExpr::isNumber(v.v) || v.v.typeId() == QMetaType::Bool)
                return ReportFormat::text(v);
            break;
        default:
            break;
        }
        return ReportFormat::format(v, f);
    }

    // Literal parts are copied as written. Each expression part is evaluated and formatted; a part
    // whose evaluation fails adds nothing and the rest of the text still prints.
    QString evalParts(const Obj &o)
    {
        if (!o.allowExpr && o.kind == ObjKind::Memo)
            return o.rawText;
        QString out;
        for (const ReportExpr::TextPart &p : o.parts) {
            if (!p.isExpr) {
                out += p.text;
                continue;
            }
            if (!p.expr)
                continue;
            ExprValue v;
            if (!ReportExpr::eval(p.expr.get(), *this, &v))
                continue;
            DisplayFormat f = o.fmt;
            if (!p.format.isEmpty()) {
                // A format in the bracket keeps the box's separators.
                f = DisplayFormat::fromSuffix(p.format);
                f.decimalSeparator = o.fmt.decimalSeparator;
                f.thousandSeparator = o.fmt.thousandSeparator;
            }
            out += valueText(v, f, o.hideZeros);
        }
        return out;
    }

    // A DataField wins over the text; a field that cannot be read prints empty. A bar code with an
    // Expression prints its value unformatted, and everything else goes through the text parts.
    QString objText(const Obj &o)
    {
        if (!o.dataField.isEmpty()) {
            ExprValue v;
            if (!field(o.alias, o.dataField, &v))
                return QString();
            return valueText(v, o.fmt, o.hideZeros);
        }
        if (o.kind == ObjKind::Barcode && o.barExpr) {
            ExprValue v;
            return ReportExpr::eval(o.barExpr.get(), *this, &v) ? ReportFormat::text(v) : QString();
        }
        return evalParts(o);
    }

    // Lays a sub-report's page out at the top left of a box of the given width: its title, lists
    // and summary (the page bands of the page that holds it go on being its own). Returns the
    // height it takes.
    double runSubreport(const QString &pageName, QVector<PreparedItem> *out)
    {
        // Returns 0 for an unknown page, a nesting of 8 or more, or a page already being printed
        // further up, so nothing of it appears.
        Page *sub = m_subPages.value(pageName.toLower());
        if (!sub || m_subDepth >= 8 || m_subStack.contains(sub)) // a page placed in itself
            return 0;
        PreparedPage capture;
        PreparedPage *savedPage = m_page;
        Page *savedPg = m_pg;
        const double savedY = m_y, savedStart = m_bodyStart, savedX0 = m_x0;
        // Layout state is saved here and restored below, so the enclosing band carries on where it
        // was.
        const QHash<QString, int> savedRows = m_rows; // lists of the sub-report leave their rows
        m_page = &capture;
        m_pg = sub;
        // Layout starts at 0, so captured items are relative to the sub-report box; renderBand
        // moves them by the box's top-left.
        m_y = m_bodyStart = m_x0 = 0;
        ++m_subDepth;
        m_subStack.append(sub);
        if (sub->title)
            placeBand(sub->title);
        for (Band *m : sub->masters)
            printData(m);
        if (sub->summary)
            placeBand(sub->summary);
        m_subStack.removeLast();
        --m_subDepth;
        // The y the layout ended at is the height the sub-report took.
        const double h = m_y;
        m_page = savedPage;
        m_pg = savedPg;
        m_y = savedY;
        m_bodyStart = savedStart;
        m_x0 = savedX0;
        m_rows = savedRows;
        *out = std::move(capture.items);
        return h;
    }

    // Builds one print of a band from its objects' prototypes. Sub-reports are run and texts
    // evaluated, sized and stretched, and bar codes encoded. Objects below grown ones then move
    // down, and max-height objects reach the final bottom. Returns the items in band coordinates
    // and the band's height through height.
    QVector<PreparedItem> renderBand(Band *b, double *height)
    {
        step();
        QVector<PreparedItem> items;
        items.reserve(b->objs.size());
        // How much each object's height changed; it may be negative for an actual-height text that
        // came out shorter than its box.
        QVector<double> grow(b->objs.size(), 0);
        QVector<QVector<PreparedItem>> inner(b->objs.size()); // what sub-reports hold
        bool anyGrow = false;
        for (int i = 0; i < b->objs.size(); ++i) {
            const Obj &o = b->objs[i];
            PreparedItem it = o.proto;
            if (o.kind == ObjKind::Subreport) {
                // The band grows with the sub-report's rows, and what is below moves down.
                const double h = runSubreport(o.subPage, &inner[i]);
                for (PreparedItem &sub : inner[i]) {
                    sub.rect.translate(o.r.topLeft());
                    if (sub.kind == PreparedItem::Line)
                        sub.line.translate(o.r.topLeft());
                }
                // A sub-report only ever enlarges its box, never shrinks it.
                if (h > o.r.height()) {
                    grow[i] = h - o.r.height();
                    it.rect.setHeight(h);
                    anyGrow = anyGrow || grow[i] > 0.01;
                }
                items.append(std::move(it));
                continue;
            }
            if (o.kind == ObjKind::Memo) {
                it.text = objText(o);
                // A turned text keeps its box: its lines run along the box, not across the band.
                const bool level = it.rotation == 0 || it.rotation == 180;
                // Width becomes the widest line plus both gaps plus one pixel, for example 50 + 2
                // × 2 + 1 = 55. A right-aligned box keeps its right edge, a centred one its
                // centre, and any other its left edge.
                if (o.autoWidth && level && !it.text.isEmpty()) {
                    double w = 0;
                    for (const QString &l : it.text.split(QLatin1Char('\n')))
                        w = std::max(w, QFontMetricsF(it.font).horizontalAdvance(l));
                    const double nw = w + 2 * it.gapX + 1;
                    if (it.hAlign == haRight)
                        it.rect.setLeft(it.rect.right() - nw);
                    else if (it.hAlign == haCenter)
                        it.rect = QRectF(it.rect.center().x() - nw / 2, it.rect.top(), nw, it.rect.height());
                    else
                        it.rect.setWidth(nw);
                }
                // Both stretch modes make the band grow with the text; "max height" boxes
                // then fill the band, so the cells of a table row end level.
                if (o.stretch != 0 && level && !it.text.isEmpty()) {
                    const double h = ReportPaint::textHeight(it);
                    // Mode 1 takes the text's height even when it is shorter than the box; mode 2
                    // only ever grows.
                    if (o.stretch == 1 || h > it.rect.height()) {
                        grow[i] = h - it.rect.height();
                        it.rect.setHeight(h);
                        anyGrow = anyGrow || grow[i] > 0.01;
                    }
                }
            } else if (o.kind == ObjKind::Barcode) {
                barcodeItem(o, objText(o), it);
            }
            items.append(std::move(it));
        }
        double h = b->height;
        if (anyGrow) {
            // Objects below a grown one move down by its growth; the band ends below the lowest.
            QVector<int> order(b->objs.size());
            for (int i = 0; i < order.size(); ++i)
                order[i] = i;
            std::stable_sort(order.begin(), order.end(),
                             [&](int x, int y) { return b->objs[x].r.top() < b->objs[y].r.top(); });
            QVector<double> shiftOf(b->objs.size(), 0);
            for (int oi = 0; oi < order.size(); ++oi) {
                const int i = order[oi];
                const Obj &o = b->objs[i];
                double s = 0;
                if (o.shift)
                    for (int pj = 0; pj < oi; ++pj) {
                        const int j = order[pj];
                        const QRectF &above = b->objs[j].r;
                        if (above.bottom() <= o.r.top() + 0.5 && above.left() < o.r.right() &&
                            o.r.left() < above.right())
                            s = std::max(s, shiftOf[j] + std::max(0.0, grow[j]));
                    }
                shiftOf[i] = s;
                if (s > 0) {
                    items[i].rect.translate(0, s);
                    if (items[i].kind == PreparedItem::Line)
                        items[i].line.translate(0, s);
                    for (PreparedItem &sub : inner[i]) {
                        sub.rect.translate(0, s);
                        if (sub.kind == PreparedItem::Line)
                            sub.line.translate(0, s);
                    }
                }
                // The band's height becomes the lowest bottom of any moved or grown item, never
                // less than its saved height.
                if (s > 0 || grow[i] > 0.01) {
                    const PreparedItem &it = items[i];
                    h = std::max(h, it.kind == PreparedItem::Line ? std::max(it.line.y1(), it.line.y2())
                                                                  : it.rect.bottom());
                }
            }
        }
        // Runs after the final height is known, so max-height boxes reach the band's bottom; for
        // lines the second end point moves down to it.
        for (int i = 0; i < b->objs.size(); ++i) {
            if (b->objs[i].stretch != 2)
                continue;
            if (items[i].kind == PreparedItem::Line)
                items[i].line.setP2(QPointF(items[i].line.x2(), h));
            else
                items[i].rect.setBottom(h);
        }
        *height = h;
        // The sub-report boxes are swapped for what their pages printed, which has already been
        // moved and shifted with the box.
        if (!b->hasSubreport)
            return items;
        QVector<PreparedItem> out;
        for (int i = 0; i < items.size(); ++i) {
            if (b->objs[i].kind == ObjKind::Subreport)
                out += std::move(inner[i]); // the box itself draws nothing
            else
                out.append(std::move(items[i]));
        }
        return out;
    }

    const QHash<QString, ReportSource *> &m_sources;
    const QHash<QString, QVariant> &m_vars;
    const QHash<QString, ExprPtr> &m_varExprs;
    // Copied, unlike the tables above, which are only referenced.
    const ReportLimits m_limits;
    qint64 m_steps = 0, m_itemCount = 0;
    QSet<QString> m_evaluating;
    // The row each alias's fields read from; while group footers peek ahead it is one ahead of the
    // cursor.
    QHash<QString, int> m_rows;
    QHash<QString, int> m_fieldCache;
    QHash<const ExprNode *, Agg *> m_aggs;
    QHash<QString, Page *> m_subPages; // by lower-case page name
    // The sub-report pages now being printed, innermost last, used to refuse a page placed inside
    // itself.
    QVector<Page *> m_subStack;
    int m_subDepth = 0;
    double m_x0 = 0; // where bands start across: the left margin, or a sub-report's left
    std::vector<std::unique_ptr<Agg>> m_aggStore;
    PreparedReport m_out;
    PreparedPage *m_page = nullptr;
    Page *m_pg = nullptr;
    // The lists now printing, outer first; printData pushes and pops them.
    QVector<Band *> m_active;
    // m_y is the current vertical position on the output page in pixels; m_bodyStart is where the
    // body started below the headers.
    double m_y = 0, m_bodyStart = 0;
    int m_pageNo = 0, m_pageInReport = 0;
    int m_line = 0;
};

} // namespace

// Only keeps the pointer; the tree must stay alive for as long as prepare and templateDatasets may
// read it.
ReportEngine::ReportEngine(const XmlNode *root) : m_root(root) {}

// Trims and lower-cases an alias, so " frxDBDataset1 " becomes "frxdm"; two dataset names map to
// short aliases and all others keep their lower-case form. Sources, bands and fields all pass
// through it, so they meet on the same key.
QString ReportEngine::canonicalAlias(const QString &alias)
{
    const QString a = alias.trimmed().toLower();
    if (a == QLatin1String("frxdbdataset1"))
        return QStringLiteral("frxdm");
    if (a == QLatin1String("frxdbdataset2"))
        return QStringLiteral("frxdd");
    return a;
}

// Picks the template's master and detail dataset names from its data bands in page-then-Top order.
// Master is the first master band's dataset, else the first data band's. Detail is the first
// non-master band with another alias, else any band with one.
ReportEngine::DatasetNames ReportEngine::templateDatasets(const XmlNode *root)
{
    DatasetNames out;
    if (!root)
        return out;
    struct DataBand {
        int page;
        double top;
        BandKind kind;
        QString name;
    };
    QVector<DataBand> bands;
    int page = 0;
    for (const XmlNode *pg : root->elements()) {
        if (pg->name().compare(QLatin1String("TfrxReportPage"), Qt::CaseInsensitive) != 0)
            continue;
        ++page;
        for (const XmlNode *c : pg->elements()) {
            const BandKind k = bandKind(c->name());
            const QString ds = (c->has(QStringLiteral("DataSetName")) ? c->attr(QStringLiteral("DataSetName"))
                                                                      : c->attr(QStringLiteral("DataSet")))
                                   .trimmed();
            if (isDataKind(k) && !ds.isEmpty())
                bands.append({page, num(c, QStringLiteral("Top")), k, ds});
        }
    }
    std::stable_sort(bands.begin(), bands.end(), [](const DataBand &a, const DataBand &b) {
        return a.page != b.page ? a.page < b.page : a.top < b.top;
    });
    for (const DataBand &b : bands)
        if (b.kind == BandKind::MasterData) {
            out.master = b.name;
            break;
        }
    if (out.master.isEmpty() && !bands.isEmpty())
        out.master = bands.first().name; // a detail band without a master prints as one
    const QString m = canonicalAlias(out.master);
    // Bands that are all masters, say A then B, find nothing in the first pass; the second pass
    // accepts masters and picks B.
    for (int pass = 0; pass < 2 && out.detail.isEmpty(); ++pass)
        for (const DataBand &b : bands)
            if ((pass == 1 || b.kind != BandKind::MasterData) && canonicalAlias(b.name) != m) {
                out.detail = b.name;
                break;
            }
    // Without data bands, fields name the datasets the template lists.
    if (out.master.isEmpty())
        if (const XmlNode *list = root->firstElement(QStringLiteral("Datasets"))) {
            QStringList names;
            for (const XmlNode *item : list->elements())
                if (!item->attr(QStringLiteral("DataSetName")).trimmed().isEmpty())
                    names.append(item->attr(QStringLiteral("DataSetName")).trimmed());
            out.master = names.value(0);
            out.detail = names.value(1);
        }
    return out;
}

QString ReportEngine::memoText(const XmlNode *memo) { return ::memoText(memo); }

bool ReportEngine::isBandElement(const QString &element) { return bandKind(element) != BandKind::None; }

bool ReportEngine::isObjectElement(const QString &element) { return objKind(element) != ObjKind::None; }

// Builds what the designer's canvas draws for one element, without data. An unknown element gets a
// grey frame with its element name, a sub-report a dashed label naming its page, and a memo its
// raw text or a field reference. A bar code is drawn with a sample value.
PreparedItem ReportEngine::designItem(const XmlNode *n)
{
    const ObjKind k = objKind(n->name());
    if (k == ObjKind::None) {
        PreparedItem it;
        it.rect = QRectF(num(n, QStringLiteral("Left")), num(n, QStringLiteral("Top")), num(n, QStringLiteral("Width")),
                         num(n, QStringLiteral("Height")));
        it.text = n->name();
        it.frame.typ = 15;
        it.frame.color = Qt::gray;
        return it;
    }
    Obj o = makeObj(n, k);
    PreparedItem it = o.proto;
    if (k == ObjKind::Subreport) {
        it.text = QStringLiteral("子报表：%1").arg(o.subPage);
        it.frame.typ = 15;
        it.frame.color = Qt::gray;
        it.frame.style = Qt::DashLine;
    } else if (k == ObjKind::Memo) {
        // A memo bound to a field shows the reference, for example [Orders."Total"]. It takes
        // DataSetName as written, otherwise the canonical alias of DataSet.
        it.text = o.dataField.isEmpty() ? o.rawText
                                        : QStringLiteral("[%1.\"%2\"]")
                                              .arg(n->has(QStringLiteral("DataSetName")) ? n->attr(QStringLiteral("DataSetName"))
                                                                                         : o.alias,
                                                   o.dataField);
    } else if (k == ObjKind::Barcode) {
        QString shown = n->attr(QStringLiteral("Expression"));
        if (shown.isEmpty())
            shown = o.dataField.isEmpty() ? o.rawText : o.dataField;
        // An unknown bar type shows a message naming the type and what it would print.
        if (!Barcode::isSupported(o.barType)) {
            barcodeItem(o, QStringLiteral("不支持的条码类型 %1：%2").arg(o.barType, shown), it);
            return it;
        }
        // A sample the kind can carry, as the designer draws it.
        const QString sample = Barcode::is2D(o.barType) ? QStringLiteral("12345678")
                               : o.barType.contains(QLatin1String("EAN8"), Qt::CaseInsensitive) ? QStringLiteral("1234567")
                                                                                               : QStringLiteral("123456789012");
        barcodeItem(o, sample, it);
        // The sample only draws the bars; the caption shows the expression, field or text the
        // object really prints.
        if (!shown.isEmpty())
            it.text = shown;
    }
    return it;
}

// The alias goes through canonicalAlias; a null source removes any source bound to that alias.
void ReportEngine::setSource(const QString &alias, ReportSource *source)
{
    if (source)
        m_sources.insert(canonicalAlias(alias), source);
    else
        m_sources.remove(canonicalAlias(alias));
}

// Names are stored in lower case; at prepare these values override any template variable of the
// same name.
void ReportEngine::setVariable(const QString &name, const QVariant &value) { m_variables.insert(name.toLower(), value); }

// Clears the last fault, gathers the variables, and runs one Runner over the template. On a fault
// or memory exhaustion it stores the message in m_fault and returns an empty report.
PreparedReport ReportEngine::prepare()
{
    m_fault.clear();
    QHash<QString, QVariant> vars;
    QHash<QString, ExprPtr> exprs;
    // Variables of the template first; values given by the program win.
    if (m_root)
        if (const XmlNode *v = m_root->firstElement(QStringLiteral("Variables")))
            for (const XmlNode *item : v->elements()) {
                const QString name = item->attr(QStringLiteral("Name")).trimmed();
                if (name.isEmpty() || !item->has(QStringLiteral("Value")))
                    continue;
                bool tooDeep;
                ExprPtr e = ReportExpr::parse(item->attr(QStringLiteral("Value")), &tooDeep);
                // A variable nested too deep faults before any layout or source access.
                if (tooDeep) {
                    m_fault = QStringLiteral("变量 %1 的值嵌套超过 %2 层").arg(name).arg(ReportExpr::MaxDepth);
                    return {};
                }
                // Constant values are stored as values; any other expression is kept and evaluated
                // each time it is printed.
                if (e && e->kind == ExprNode::Const)
                    vars.insert(name.toLower(), e->value);
                else if (e)
                    exprs.insert(name.toLower(), e); // evaluated where it is printed
            }
    for (auto it = m_variables.constBegin(); it != m_variables.constEnd(); ++it) {
        vars.insert(it.key(), it.value());
        // A value set by the program also drops the template's expression of the same name, so
        // name() never evaluates it.
        exprs.remove(it.key());
    }
    // Nothing of a template that cannot be printed is kept: no partial print.
    try {
        Runner r(m_sources, vars, exprs, m_limits);
        return r.run(m_root);
    } catch (const TemplateFault &f) {
        m_fault = f.text;
    } catch (const std::bad_alloc &) {
        m_fault = QStringLiteral("内存不足，报表无法生成");
    }
    return {};
}
