/*
 * Reads and writes report object properties stored as text attributes of XmlNode elements:
 * numbers, flags, integers, colors, alignments, fonts and frames. Each reader falls back to the
 * caller's default when the node or attribute is missing or unreadable. The writers produce text
 * forms those readers accept. Colors are decimal numbers with red in the low byte, a few named
 * constants, or negative system-color codes. Font reading maps the stored family to an installed
 * one, asking fontconfig for substitutes, always appends a Chinese family, and caches the result
 * per name behind a mutex.
 */
#include "ReportProps.h"
#include "XmlNode.h"
#include <QFontDatabase>
#include <QHash>
#include <QMutex>
#include <algorithm>
#include <cmath>
#include <fontconfig/fontconfig.h>
#include <limits>

namespace ReportProps {

// Commas count as decimal points, so "1,5" reads as 1.5.
static double parseNum(QString s, bool *ok)
{
    s = s.trimmed();
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    return s.toDouble(ok);
}

double num(const XmlNode *n, const QString &attr, double def)
{
    if (!n || !n->has(attr))
        return def;
    bool ok;
    double v = parseNum(n->attr(attr), &ok);
    return ok && std::isfinite(v) ? v : def; // "nan" and "inf" read as numbers too
}

// True and False match in any case, 1 and -1 read as true and 0 as false; any other text gives the
// default.
bool flag(const XmlNode *n, const QString &attr, bool def)
{
    if (!n || !n->has(attr))
        return def;
    const QString v = n->attr(attr).trimmed();
    if (v.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || v == QLatin1String("1") ||
        v == QLatin1String("-1"))
        return true;
    if (v.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 || v == QLatin1String("0"))
        return false;
    return def;
}

// After clamping, a fraction is truncated toward zero, so 2.9 gives 2 and -2.9 gives -2.
int integer(const XmlNode *n, const QString &attr, int def)
{
    // Out of range a conversion to int is undefined.
    return int(std::clamp(num(n, attr, def), double(std::numeric_limits<int>::min()),
                          double(std::numeric_limits<int>::max())));
}

QString numText(double v)
{
    QString s = QString::number(v, 'f', 4);
    while (s.contains(QLatin1Char('.')) && (s.endsWith(QLatin1Char('0')) || s.endsWith(QLatin1Char('.'))))
        s.chop(1);
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s;
}

void setNum(XmlNode *n, const QString &attr, double v) { n->setAttr(attr, numText(v)); }

// A value equal to the default is stored by removing the attribute, which flag() then reads back
// as that default.
void setFlag(XmlNode *n, const QString &attr, bool v, bool def)
{
    if (v == def)
        n->removeAttr(attr);
    else
        n->setAttr(attr, v ? QStringLiteral("True") : QStringLiteral("False"));
}

// Fixed colors for system-color indices; any index not listed is black.
static QColor systemColor(int index)
{
    switch (index) {
    case 5:  // window
    case 14: // highlight text
    case 20: // button highlight
        return Qt::white;
    case 15: // button face
    case 22: // 3D light
    case 4:  // menu
        return QColor(240, 240, 240);
    case 16: // button shadow
    case 17: // grey text
        return QColor(160, 160, 160);
    case 13:
        return QColor(0, 120, 215);
    case 24: // info background
        return QColor(255, 255, 225);
    default: // window text, menu text, button text and the rest of the dark ones
        return Qt::black;
    }
}

// A number is tried first, then a name in lower case; unknown names give def, and "clnone" gives
// an invalid color meaning no color.
QColor color(const QString &value, const QColor &def)
{
    bool ok;
    qint64 v = value.trimmed().toLongLong(&ok);
    if (!ok) {
        const QString s = value.trimmed().toLower();
        static const QHash<QString, QColor> names = {
            {"clblack", Qt::black}, {"clwhite", Qt::white},        {"clred", Qt::red},
            {"clblue", Qt::blue},   {"clgreen", QColor(0, 128, 0)}, {"clgray", Qt::gray},
            {"clsilver", QColor(192, 192, 192)}, {"clyellow", Qt::yellow}, {"clnavy", QColor(0, 0, 128)},
            {"clmaroon", QColor(128, 0, 0)}};
        if (s == QLatin1String("clnone"))
            return QColor();
        if (s == QLatin1String("clwindowtext") || s == QLatin1String("clbtntext"))
            return Qt::black;
        if (s == QLatin1String("clbtnface"))
            return systemColor(15);
        if (s == QLatin1String("clwindow"))
            return Qt::white;
        return names.value(s, def);
    }
    // This value means no color; colorText writes the same number for an invalid color.
    if (v == 536870911 || v == 0x1FFFFFFF)
        return QColor();
    // Negative values pick a system color by their low byte.
    if (v < 0)
        return systemColor(int(v & 0xFF));
    // The low byte is red, the next green, the next blue: 255 is red, 65280 green, 16711680 blue;
    // higher bits are ignored.
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

QColor color(const XmlNode *n, const QString &attr, const QColor &def)
{
    if (!n || !n->has(attr))
        return def;
    return color(n->attr(attr), def);
}

QString colorText(const QColor &c)
{
    if (!c.isValid())
        return QStringLiteral("536870911");
    // Packs the channels the way color() unpacks them, so an opaque color reads back the same;
    // alpha is not stored.
    return QString::number(c.red() | (c.green() << 8) | (c.blue() << 16));
}

// Matches a name exactly, then case-insensitively with the last such match winning, then as an
// in-range index; anything else, and a missing attribute, gives 0, the first name.
static int enumValue(const XmlNode *n, const QString &attr, const QStringList &names)
{
    if (!n || !n->has(attr))
        return 0;
    const QString v = n->attr(attr).trimmed();
    int i = names.indexOf(v);
    if (i < 0)
        for (int k = 0; k < names.size(); ++k)
            if (names[k].compare(v, Qt::CaseInsensitive) == 0)
                i = k;
    if (i >= 0)
        return i;
    bool ok;
    int k = v.toInt(&ok);
    return ok && k >= 0 && k < names.size() ? k : 0;
}

static const QStringList &hNames()
{
    static const QStringList l = {"haLeft", "haRight", "haCenter", "haBlock"};
    return l;
}
static const QStringList &vNames()
{
    static const QStringList l = {"vaTop", "vaBottom", "vaCenter"};
    return l;
}

int hAlign(const XmlNode *n) { return enumValue(n, QStringLiteral("HAlign"), hNames()); }
int vAlign(const XmlNode *n) { return enumValue(n, QStringLiteral("VAlign"), vNames()); }
// Out-of-range values write the first name.
QString hAlignName(int a) { return hNames().value(a, hNames()[0]); }
QString vAlignName(int a) { return vNames().value(a, vNames()[0]); }

// Computed once: the first preferred Chinese family that is installed, in its installed spelling;
// when none is installed the fixed name is returned regardless.
QString cjkFamily()
{
    static const QString fam = [] {
        const QStringList families = QFontDatabase::families();
        for (const char *want : {"宋体", "SimSun", "NSimSun", "WenQuanYi Zen Hei", "Noto Sans CJK SC", "Noto Serif CJK SC",
                                 "AR PL UMing CN", "Droid Sans Fallback"}) {
            const QString w = QString::fromUtf8(want);
            for (const QString &f : families)
                if (f.compare(w, Qt::CaseInsensitive) == 0)
                    return f;
        }
        return QStringLiteral("WenQuanYi Zen Hei");
    }();
    return fam;
}

// Font names a Chinese designer picks; their Latin letters are the Chinese font's too.
static bool isChineseFontName(const QString &name)
{
    // Any character from U+2E80 upward, where the CJK blocks start, marks the name as Chinese.
    for (QChar c : name)
        if (c.unicode() >= 0x2E80)
            return true;
    static const QStringList names = {"SimSun", "NSimSun", "SimHei", "KaiTi", "KaiTi_GB2312", "FangSong",
                                      "FangSong_GB2312", "Microsoft YaHei", "Microsoft JhengHei", "MingLiU",
                                      "PMingLiU", "DFKai-SB", "YouYuan", "LiSu", "STSong", "STHeiti", "STKaiti",
                                      "STFangsong", "DengXian", "SimSun-ExtB"};
    for (const QString &n : names)
        if (n.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Case-insensitive lookup returning the installed spelling; the family list is read once, so fonts
// added later are not seen.
static QString installed(const QString &family)
{
    static const QStringList families = QFontDatabase::families();
    for (const QString &f : families) {
        if (f.compare(family, Qt::CaseInsensitive) == 0)
            return f;
        // A family several foundries ship is listed as "Nimbus Sans [urw]".
        if (f.startsWith(family + QLatin1String(" ["), Qt::CaseInsensitive))
            return f.left(family.size());
    }
    return QString();
}

// What fontconfig makes of a family that is not installed: the first installed font its
// configuration binds to the name (the metric-compatible ones, Liberation Sans for Arial), and
// the font it would draw the name with at all.
static void askFontconfig(const QString &name, QString *metric, QString *closest)
{
    FcPattern *pat = FcPatternCreate();
    const QByteArray utf8 = name.toUtf8();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8 *>(utf8.constData()));
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcValue v;
    FcValueBinding binding;
    // Index 0 is the requested name itself, so the walk starts at 1 over the substitutes the
    // configuration added, taking the first installed strong one.
    for (int i = 1; FcPatternGetWithBinding(pat, FC_FAMILY, i, &v, &binding) == FcResultMatch; ++i) {
        if (binding == FcValueBindingWeak || v.type != FcTypeString)
            continue; // weak bindings are the generic fallbacks of every name
        const QString f = installed(QString::fromUtf8(reinterpret_cast<const char *>(v.u.s)));
        if (!f.isEmpty()) {
            *metric = f;
            break;
        }
    }
    // Default substitution is applied before FcFontMatch; the best match counts as closest only if
    // Qt lists it as installed too.
    FcDefaultSubstitute(pat);
    FcResult res;
    if (FcPattern *match = FcFontMatch(nullptr, pat, &res)) {
        FcChar8 *fam = nullptr;
        if (FcPatternGetString(match, FC_FAMILY, 0, &fam) == FcResultMatch)
            *closest = installed(QString::fromUtf8(reinterpret_cast<const char *>(fam)));
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pat);
}

// Result is the installed or substituted family when there is one, then the Chinese family, never
// listed twice. Chinese names that are not installed skip fontconfig and get only the Chinese
// family. Results are cached under the untrimmed name.
QStringList resolveFamilies(const QString &name)
{
    static QMutex lock;
    static QHash<QString, QStringList> cache;
    QMutexLocker guard(&lock);
    auto it = cache.constFind(name);
    if (it != cache.constEnd())
        return *it;
    const QString cjk = cjkFamily();
    QString fam = name.trimmed().isEmpty() ? QString() : installed(name.trimmed());
    if (fam.isEmpty() && !name.trimmed().isEmpty() && !isChineseFontName(name)) {
        QString metric, closest;
        askFontconfig(name.trimmed(), &metric, &closest);
        // A metric-compatible substitute wins over the merely closest font.
        fam = !metric.isEmpty() ? metric : closest;
    }
    // Chinese characters a Latin font lacks come from the Chinese font, as on the shop's Windows.
    QStringList out;
    if (!fam.isEmpty())
        out.append(fam);
    if (!out.contains(cjk))
        out.append(cjk);
    cache.insert(name, out);
    return out;
}

// first() always exists because the list always holds the Chinese family.
QString resolveFamily(const QString &name) { return resolveFamilies(name).first(); }

QFont font(const XmlNode *n)
{
    QFont f;
    f.setFamilies(resolveFamilies(n ? n->attr(QStringLiteral("Font.Name")) : QString()));
    // A negative height is the character height in pixels (-16 gives 16); a positive one is scaled
    // by 0.85 (20 gives 17); missing or 0 gives 13; the size never goes below 1.
    double h = num(n, QStringLiteral("Font.Height"), -13);
    if (h == 0)
        h = -13;
    if (h < 0)
        h = -h;
    else // a positive height includes the internal leading
        h = h * 0.85;
    f.setPixelSize(std::max(1, qRound(h)));
    int style = integer(n, QStringLiteral("Font.Style"), 0);
    const QString styleText = n ? n->attr(QStringLiteral("Font.Style")) : QString();
    // Any "fs" marks the set spelling, whose names rebuild the bits 1, 2, 4 and 8 that the number
    // form uses.
    if (styleText.contains(QLatin1String("fs"), Qt::CaseInsensitive)) { // old files: [fsBold,fsItalic]
        style = 0;
        const char *names[] = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};
        for (int i = 0; i < 4; ++i)
            if (styleText.contains(QLatin1String(names[i]), Qt::CaseInsensitive))
                style |= 1 << i;
    }
    f.setBold(style & 1);
    f.setItalic(style & 2);
    f.setUnderline(style & 4);
    f.setStrikeOut(style & 8);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    return f;
}

QColor fontColor(const XmlNode *n) { return color(n, QStringLiteral("Font.Color"), Qt::black); }

Frame frame(const XmlNode *n)
{
    Frame fr;
    // Bits: 1 left, 2 right, 4 top, 8 bottom, the same in both spellings.
    fr.typ = integer(n, QStringLiteral("Frame.Typ"), 0);
    if (n && n->has(QStringLiteral("Frame.Typ"))) {
        // Old files spell the bits as a set: [ftLeft,ftRight,ftTop,ftBottom].
        const QString t = n->attr(QStringLiteral("Frame.Typ"));
        if (t.contains(QLatin1String("ft"), Qt::CaseInsensitive)) {
            fr.typ = 0;
            if (t.contains(QLatin1String("ftLeft"), Qt::CaseInsensitive))
                fr.typ |= 1;
            if (t.contains(QLatin1String("ftRight"), Qt::CaseInsensitive))
                fr.typ |= 2;
            if (t.contains(QLatin1String("ftTop"), Qt::CaseInsensitive))
                fr.typ |= 4;
            if (t.contains(QLatin1String("ftBottom"), Qt::CaseInsensitive))
                fr.typ |= 8;
        }
    }
    fr.width = num(n, QStringLiteral("Frame.Width"), 1);
    fr.color = color(n, QStringLiteral("Frame.Color"), Qt::black);
    // A frame color of no color turns off every frame line.
    if (!fr.color.isValid())
        fr.typ = 0;
    // Style goes by name or digit; unknown or missing text keeps the Frame defaults, and double
    // sets the double-line flag instead of a pen style.
    const QString st = n ? n->attr(QStringLiteral("Frame.Style")).trimmed().toLower() : QString();
    if (st == QLatin1String("fsdash") || st == QLatin1String("1"))
        fr.style = Qt::DashLine;
    else if (st == QLatin1String("fsdot") || st == QLatin1String("2"))
        fr.style = Qt::DotLine;
    else if (st == QLatin1String("fsdashdot") || st == QLatin1String("3"))
        fr.style = Qt::DashDotLine;
    else if (st == QLatin1String("fsdashdotdot") || st == QLatin1String("4"))
        fr.style = Qt::DashDotDotLine;
    else if (st == QLatin1String("fsdouble") || st == QLatin1String("5"))
        fr.dbl = true;
    return fr;
}

} // namespace ReportProps
