#include "XmlNode.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <iconv.h>
#include <zlib.h>

QString XmlNode::attr(const QString &name, const QString &def) const
{
    int i = indexOf(name);
    return i < 0 ? def : m_attrs[i].second;
}

void XmlNode::setAttr(const QString &name, const QString &value)
{
    int i = indexOf(name);
    if (i < 0)
        m_attrs.append({name, value});
    else
        m_attrs[i].second = value;
}

void XmlNode::removeAttr(const QString &name)
{
    int i = indexOf(name);
    if (i >= 0)
        m_attrs.removeAt(i);
}

int XmlNode::indexOf(const QString &name) const
{
    for (int i = 0; i < m_attrs.size(); ++i)
        if (m_attrs[i].first.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int XmlNode::indexOfChild(const XmlNode *n) const
{
    for (size_t i = 0; i < m_children.size(); ++i)
        if (m_children[i].get() == n)
            return int(i);
    return -1;
}

XmlNode *XmlNode::appendChild(std::unique_ptr<XmlNode> n) { return insertChild(childCount(), std::move(n)); }

XmlNode *XmlNode::insertChild(int index, std::unique_ptr<XmlNode> n)
{
    n->m_parent = this;
    XmlNode *raw = n.get();
    index = std::clamp(index, 0, childCount());
    m_children.insert(m_children.begin() + index, std::move(n));
    return raw;
}

std::unique_ptr<XmlNode> XmlNode::takeChild(int index)
{
    std::unique_ptr<XmlNode> n = std::move(m_children[size_t(index)]);
    m_children.erase(m_children.begin() + index);
    n->m_parent = nullptr;
    return n;
}

QVector<XmlNode *> XmlNode::elements() const
{
    QVector<XmlNode *> out;
    for (const auto &c : m_children)
        if (c->isElement())
            out.append(c.get());
    return out;
}

XmlNode *XmlNode::firstElement(const QString &name) const
{
    for (const auto &c : m_children)
        if (c->isElement() && c->m_name.compare(name, Qt::CaseInsensitive) == 0)
            return c.get();
    return nullptr;
}

XmlNode *XmlNode::findByName(const QString &objectName)
{
    if (isElement() && attr(QStringLiteral("Name")).compare(objectName, Qt::CaseInsensitive) == 0)
        return this;
    for (const auto &c : m_children)
        if (XmlNode *f = c->findByName(objectName))
            return f;
    return nullptr;
}

std::unique_ptr<XmlNode> XmlNode::clone() const
{
    auto n = std::make_unique<XmlNode>(m_name, m_kind);
    n->m_text = m_text;
    n->m_attrs = m_attrs;
    for (const auto &c : m_children)
        n->appendChild(c->clone());
    return n;
}

namespace TemplateFile {

static QByteArray inflateGzip(const QByteArray &in, bool *ok, bool *tooBig)
{
    *ok = false;
    *tooBig = false;
    z_stream zs{};
    if (inflateInit2(&zs, 16 + MAX_WBITS) != Z_OK)
        return {};
    QByteArray out;
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
    zs.avail_in = uInt(in.size());
    char buf[65536];
    int rc;
    do {
        zs.next_out = reinterpret_cast<Bytef *>(buf);
        zs.avail_out = sizeof buf;
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END)
            break;
        out.append(buf, int(sizeof buf - zs.avail_out));
        if (out.size() > MaxBytes) {
            *tooBig = true;
            break;
        }
    } while (rc != Z_STREAM_END);
    inflateEnd(&zs);
    *ok = rc == Z_STREAM_END && !*tooBig;
    return *ok ? out : QByteArray();
}

// Strict decoding: false when a byte sequence is not valid in the code page.
static bool decodeStrict(const QByteArray &bytes, const char *codec, QString *out)
{
    QStringDecoder dec(codec, QStringDecoder::Flag::Stateless);
    if (dec.isValid()) {
        *out = dec(bytes);
        return !dec.hasError();
    }
    // Without ICU behind Qt, the C library still knows the code pages.
    iconv_t cd = iconv_open("UTF-8", codec);
    if (cd == iconv_t(-1))
        return false;
    QByteArray buf(bytes.size() * 4 + 16, '\0');
    char *inp = const_cast<char *>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    char *outp = buf.data();
    size_t outLeft = size_t(buf.size());
    size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
    iconv_close(cd);
    if (r == size_t(-1))
        return false;
    buf.truncate(buf.size() - qsizetype(outLeft));
    *out = QString::fromUtf8(buf);
    return true;
}

// Decodes whatever it can; bad sequences become replacement characters.
static QString decodeLenient(const QByteArray &bytes, const char *codec)
{
    QStringDecoder dec(codec, QStringDecoder::Flag::Stateless);
    return dec.isValid() ? QString(dec(bytes)) : QString::fromLatin1(bytes);
}

const char *codecOfCharset(int charset)
{
    switch (charset) {
    case 0:
        return "windows-1252";
    case 128:
        return "Shift_JIS";
    case 129:
        return "windows-949";
    case 134:
        return "GB18030";
    case 136:
        return "Big5";
    case 161:
        return "windows-1253";
    case 162:
        return "windows-1254";
    case 163:
        return "windows-1258";
    case 177:
        return "windows-1255";
    case 178:
        return "windows-1256";
    case 186:
        return "windows-1257";
    case 204:
        return "windows-1251";
    case 222:
        return "windows-874";
    case 238:
        return "windows-1250";
    default: // 1 default, 2 symbol, 255 OEM: nothing to go by
        return nullptr;
    }
}

static bool knownCodec(const QByteArray &name)
{
    if (QStringDecoder(name.constData()).isValid())
        return true;
    iconv_t cd = iconv_open("UTF-8", name.constData());
    if (cd == iconv_t(-1))
        return false;
    iconv_close(cd);
    return true;
}

// The code pages a file written on Windows may use, most likely first: the one its XML declaration
// names, then those its fonts' charsets name (Chinese first when any font is Chinese). Fonts that
// name none (the default charset) leave Chinese, Cyrillic and Western to be told apart by the text.
static QList<QByteArray> legacyCodecs(const QByteArray &bytes)
{
    static const QRegularExpression re(QStringLiteral("Font\\.Charset\\s*=\\s*\"(\\d+)\""),
                                       QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression decl(QStringLiteral("^\\s*<\\?xml[^>]*encoding\\s*=\\s*[\"']([A-Za-z0-9_.:-]+)[\"']"));
    QList<QByteArray> out;
    const QString latin = QString::fromLatin1(bytes);
    const QRegularExpressionMatch d = decl.match(QStringView(latin).left(200));
    if (d.hasMatch()) {
        const QByteArray declared = d.captured(1).toLatin1();
        const QByteArray l = declared.toLower();
        // A declared UTF-8 that the bytes are not tells nothing.
        if (l != "utf-8" && l != "utf8" && !l.startsWith("utf-16") && knownCodec(declared))
            out.append(l.startsWith("gb") ? QByteArray("GB18030") : declared);
    }
    QHash<int, int> counts;
    for (auto it = re.globalMatch(latin); it.hasNext();)
        counts[it.next().captured(1).toInt()]++;
    QList<int> named;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
        if (codecOfCharset(it.key()) && it.key() != 134)
            named.append(it.key());
    std::sort(named.begin(), named.end(), [&](int a, int b) {
        return counts[a] != counts[b] ? counts[a] > counts[b] : a < b;
    });
    auto add = [&](const char *c) {
        if (!out.contains(QByteArray(c)))
            out.append(QByteArray(c));
    };
    const bool chineseFirst = counts.contains(134) || named.isEmpty();
    if (chineseFirst)
        add("GB18030");
    for (int c : named)
        add(codecOfCharset(c));
    add("GB18030");
    if (named.isEmpty() && !counts.contains(134)) {
        add("windows-1251");
        add("windows-1252");
    }
    return out;
}

static bool isAscii(const QByteArray &b)
{
    for (char c : b)
        if (uchar(c) >= 0x80)
            return false;
    return true;
}

// How much text read in a code page looks like writing rather than mojibake, as characters that
// look right (good) and wrong (bad). Text in the wrong code page comes out as rare Chinese
// characters, Cyrillic words in random case, or runs of accented letters and symbols.
struct Likelihood {
    double good = 0, bad = 0;
    double score() const { return good + bad > 0 ? good / (good + bad) : 0; }
};

// GB18030 judged on its bytes: the common Chinese characters (GB2312 level 1, B0A1-D7FE) and the
// symbol rows (punctuation, full-width forms, kana, Greek, Cyrillic) are writing; the rare level 2
// and the extensions are what other code pages' letters turn into.
static void judgeGb(const QByteArray &b, Likelihood &l)
{
    for (qsizetype i = 0; i < b.size();) {
        const uchar c = uchar(b[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        const uchar t = i + 1 < b.size() ? uchar(b[i + 1]) : 0;
        if (c >= 0x81 && c <= 0xFE && t >= 0x30 && t <= 0x39) { // four-byte sequence
            l.bad += 1;
            i += 4;
            continue;
        }
        if ((c >= 0xB0 && c <= 0xD7 && t >= 0xA1) || (c >= 0xA1 && c <= 0xA9 && t >= 0xA1))
            l.good += 1;
        else
            l.bad += 1;
        i += 2;
    }
}

static bool isCjk(char16_t u) { return (u >= 0x4E00 && u <= 0x9FFF) || (u >= 0x3400 && u <= 0x4DBF); }

// A word of one script in one case, or capitalised.
static bool plausibleCase(const QString &w)
{
    bool allLower = true, allUpper = true, capitalised = w.at(0).isUpper();
    for (qsizetype i = 0; i < w.size(); ++i) {
        allLower = allLower && !w.at(i).isUpper();
        allUpper = allUpper && !w.at(i).isLower();
        if (i > 0)
            capitalised = capitalised && !w.at(i).isUpper();
    }
    return allLower || allUpper || capitalised;
}

// Any other code page judged on the text it gives.
static void judgeText(const QString &s, Likelihood &l)
{
    static const QString neutral = QStringLiteral("«»№°±·–—“”‘’„…€\u00A0");
    QString word;
    auto endWord = [&] {
        int ascii = 0, other = 0, cyrillic = 0;
        for (QChar c : word) {
            if (c.unicode() < 0x80)
                ++ascii;
            else
                ++other;
            if (c.unicode() >= 0x400 && c.unicode() <= 0x4FF)
                ++cyrillic;
        }
        if (other > 0) {
            // Cyrillic words are wholly Cyrillic; accented letters sit among plain Latin ones.
            const bool ok = plausibleCase(word) && (cyrillic ? cyrillic == word.size() : ascii >= other || word.size() <= 2);
            (ok ? l.good : l.bad) += other;
        }
        word.clear();
    };
    for (QChar c : s) {
        const char16_t u = c.unicode();
        if (c.isLetter() && !isCjk(u)) {
            word += c;
            continue;
        }
        endWord();
        if (u < 0x80 || neutral.contains(c))
            continue;
        if (isCjk(u) || (u >= 0x3000 && u <= 0x303F) || (u >= 0xFF00 && u <= 0xFFEF))
            l.good += 1; // a Chinese, Japanese or Korean code page the fonts name
        else
            l.bad += 1;
    }
    endWord();
}

static int nonAscii(const QByteArray &b)
{
    int n = 0;
    for (char c : b)
        n += uchar(c) >= 0x80;
    return n;
}

// Adds how a value reads in the code page; a value the code page cannot read counts against it.
static void judge(const QByteArray &seg, const QByteArray &codec, Likelihood &l)
{
    QString text;
    if (!decodeStrict(seg, codec.constData(), &text))
        l.bad += nonAscii(seg);
    else if (codec == "GB18030")
        judgeGb(seg, l);
    else
        judgeText(text, l);
}

// Old files mix encodings: texts in UTF-8 beside font names or scripts in the Windows code page,
// or the whole file in the code page, whatever the XML declaration says. The file's code page is
// the one whose reading of its values that are not UTF-8 looks most like writing. Each attribute
// value and each text between tags is then read on its own: UTF-8 where it is valid, else in that
// code page, else in the next one that reads it. The delimiters are ASCII bytes that no trail byte
// of these code pages takes.
static QString decodeMixed(const QByteArray &bytes)
{
    QList<QByteArray> codecs = legacyCodecs(bytes);
    QVector<QPair<qsizetype, qsizetype>> segs; // start, length; a delimiter follows each but the last
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '"' || c == '<' || c == '>') {
            segs.append({start, i - start});
            start = i + 1;
        }
    }
    segs.append({start, bytes.size() - start});
    bool anyUtf8 = false;
    QString s;
    // The file's code page, judged on its values that are not UTF-8 (enough of them to tell).
    QVector<Likelihood> whole(codecs.size());
    int judged = 0;
    for (const auto &sg : segs) {
        const QByteArray seg = bytes.mid(sg.first, sg.second);
        if (isAscii(seg))
            continue;
        if (decodeStrict(seg, "UTF-8", &s)) {
            anyUtf8 = true;
            continue;
        }
        if (codecs.size() > 1 && judged++ < 4000)
            for (int k = 0; k < codecs.size(); ++k)
                judge(seg, codecs[k], whole[k]);
    }
    if (codecs.size() > 1) {
        QVector<int> order(codecs.size());
        for (int k = 0; k < order.size(); ++k)
            order[k] = k;
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return whole[a].score() > whole[b].score(); });
        QList<QByteArray> ranked;
        for (int k : order)
            ranked.append(codecs[k]);
        codecs = ranked;
    }
    // No UTF-8 anywhere: the whole file is in one code page, read as a whole when it can be.
    if (!anyUtf8)
        for (const QByteArray &c : codecs)
            if (decodeStrict(bytes, c.constData(), &s))
                return s;
    QString out;
    out.reserve(bytes.size());
    for (int k = 0; k < segs.size(); ++k) {
        if (k > 0)
            out += QLatin1Char(bytes[segs[k].first - 1]);
        const QByteArray seg = bytes.mid(segs[k].first, segs[k].second);
        if (isAscii(seg)) {
            out += QString::fromLatin1(seg);
            continue;
        }
        if (decodeStrict(seg, "UTF-8", &s)) {
            out += s;
            continue;
        }
        bool done = false;
        for (const QByteArray &c : codecs)
            if (decodeStrict(seg, c.constData(), &s)) {
                out += s;
                done = true;
                break;
            }
        if (!done)
            out += decodeLenient(seg, codecs.first().constData());
    }
    return out;
}

QString decode(const QByteArray &raw, QString *why)
{
    QByteArray bytes = raw;
    if (bytes.size() >= 2 && uchar(bytes[0]) == 0x1F && uchar(bytes[1]) == 0x8B) {
        bool ok, tooBig;
        bytes = inflateGzip(bytes, &ok, &tooBig);
        if (!ok) {
            if (why)
                *why = tooBig ? QStringLiteral("解压后超过 %1 MB").arg(MaxBytes >> 20)
                              : QStringLiteral("压缩的内容已损坏");
            return {};
        }
    }
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        return utf16(bytes.mid(2));
    }
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QString s;
    if (!decodeStrict(bytes, "UTF-8", &s))
        s = decodeMixed(bytes);
    if (s.trimmed().isEmpty() && why)
        *why = QStringLiteral("文件是空的");
    return s;
}

// Whether some tag carries more than MaxAttributes attributes, counted as the '=' between '<' and
// '>' outside quotes (a value cannot hold a raw '<').
static bool tooManyAttributes(const QString &xml)
{
    bool inTag = false;
    QChar quote;
    int count = 0;
    for (const QChar c : xml) {
        if (!inTag) {
            if (c == QLatin1Char('<')) {
                inTag = true;
                count = 0;
            }
        } else if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char('>')) {
            inTag = false;
        } else if (c == QLatin1Char('=') && ++count > MaxAttributes) {
            return true;
        }
    }
    return false;
}

std::unique_ptr<XmlNode> parse(const QString &xml, QString *error)
{
    if (tooManyAttributes(xml)) {
        if (error)
            *error = QStringLiteral("元素的属性超过 %1 个").arg(MaxAttributes);
        return nullptr;
    }
    QXmlStreamReader r(xml);
    r.setNamespaceProcessing(false);
    std::unique_ptr<XmlNode> root;
    XmlNode *cur = nullptr;
    int depth = 0;
    while (!r.atEnd()) {
        r.readNext();
        switch (r.tokenType()) {
        case QXmlStreamReader::StartElement: {
            if (++depth > MaxDepth) {
                if (error)
                    *error = QStringLiteral("XML 嵌套超过 %1 层，第 %2 行").arg(MaxDepth).arg(r.lineNumber());
                return nullptr;
            }
            auto n = std::make_unique<XmlNode>(r.qualifiedName().toString());
            for (const QXmlStreamAttribute &a : r.attributes())
                n->setAttr(a.qualifiedName().toString(), a.value().toString());
            if (!cur) {
                if (root) { // a second root is not XML
                    if (error)
                        *error = QStringLiteral("second root element");
                    return nullptr;
                }
                root = std::move(n);
                cur = root.get();
            } else {
                cur = cur->appendChild(std::move(n));
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            --depth;
            if (cur)
                cur = cur->parent();
            break;
        case QXmlStreamReader::Characters:
            if (cur && !r.isWhitespace()) {
                auto t = std::make_unique<XmlNode>(QString(), r.isCDATA() ? XmlNode::Kind::CData : XmlNode::Kind::Text);
                t->setText(r.text().toString());
                cur->appendChild(std::move(t));
            }
            break;
        case QXmlStreamReader::Comment:
            if (cur) {
                auto t = std::make_unique<XmlNode>(QString(), XmlNode::Kind::Comment);
                t->setText(r.text().toString());
                cur->appendChild(std::move(t));
            }
            break;
        default:
            break;
        }
    }
    if (r.hasError()) {
        if (error)
            *error = QStringLiteral("XML 格式错误，第 %1 行第 %2 列").arg(r.lineNumber()).arg(r.columnNumber());
        return nullptr;
    }
    if (!root && error)
        *error = QStringLiteral("没有报表内容");
    return root;
}

std::unique_ptr<XmlNode> load(const QString &path, QString *error)
{
    auto fail = [&](const QString &why) -> std::unique_ptr<XmlNode> {
        if (error)
            *error = why;
        return nullptr;
    };
    QFile f(path);
    if (!f.exists())
        return fail(QString());
    if (!f.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("无法打开文件（%1）").arg(f.errorString()));
    // A device or pipe has no size to go by: read no more than a template may hold.
    const QByteArray bytes = f.size() > MaxBytes ? QByteArray() : f.read(MaxBytes + 1);
    if (f.size() > MaxBytes || bytes.size() > MaxBytes)
        return fail(QStringLiteral("文件超过 %1 MB").arg(MaxBytes >> 20));
    QString why;
    QString text = decode(bytes, &why);
    if (text.trimmed().isEmpty())
        return fail(why.isEmpty() ? QStringLiteral("文件是空的") : why);
    // Encrypted or binary files do not begin with markup.
    if (!text.trimmed().startsWith(QLatin1Char('<')))
        return fail(QStringLiteral("不是报表模板，或已加密"));
    // Stray control characters in old values are not XML; they print as nothing anyway.
    for (QChar &c : text)
        if (c.unicode() < 0x20 && c != QLatin1Char('\t') && c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            c = QLatin1Char(' ');
    std::unique_ptr<XmlNode> root = parse(text, &why);
    if (!root)
        return fail(why);
    return root;
}

QString escape(const QString &value)
{
    QString out;
    out.reserve(value.size() + 8);
    for (QChar c : value) {
        switch (c.unicode()) {
        case '"':
            out += QLatin1String("&#34;");
            break;
        case '&':
            out += QLatin1String("&#38;");
            break;
        case '<':
            out += QLatin1String("&#60;");
            break;
        case '>':
            out += QLatin1String("&#62;");
            break;
        default:
            if (c.unicode() < 32)
                out += QStringLiteral("&#%1;").arg(c.unicode());
            else
                out += c;
        }
    }
    return out;
}

static QString escapeText(const QString &value)
{
    QString out = value;
    out.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    out.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    out.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return out;
}

static void write(const XmlNode &n, int depth, QString &out)
{
    const QString indent(depth * 2, QLatin1Char(' '));
    switch (n.kind()) {
    case XmlNode::Kind::Text:
        out += indent + escapeText(n.text()) + QLatin1Char('\n');
        return;
    case XmlNode::Kind::CData:
        out += indent + QLatin1String("<![CDATA[") + n.text() + QLatin1String("]]>\n");
        return;
    case XmlNode::Kind::Comment:
        out += indent + QLatin1String("<!--") + n.text() + QLatin1String("-->\n");
        return;
    case XmlNode::Kind::Element:
        break;
    }
    out += indent + QLatin1Char('<') + n.name();
    for (const auto &a : n.attrs())
        out += QLatin1Char(' ') + a.first + QLatin1String("=\"") + escape(a.second) + QLatin1Char('"');
    if (n.childCount() == 0) {
        out += QLatin1String("/>\n");
        return;
    }
    out += QLatin1String(">\n");
    for (int i = 0; i < n.childCount(); ++i)
        write(*n.child(i), depth + 1, out);
    out += indent + QLatin1String("</") + n.name() + QLatin1String(">\n");
}

QString serialize(const XmlNode &root)
{
    QString out = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\n");
    write(root, 0, out);
    return out;
}

bool save(const XmlNode &root, const QString &path, QString *error)
{
    QDir().mkpath(QFileInfo(path).absolutePath()); // a fresh install may not have its Qr folder yet
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    f.write(serialize(root).toUtf8());
    if (!f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

} // namespace TemplateFile
