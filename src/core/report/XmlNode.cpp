#include "XmlNode.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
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

static QByteArray inflateGzip(const QByteArray &in, bool *ok)
{
    *ok = false;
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
    } while (rc != Z_STREAM_END);
    inflateEnd(&zs);
    *ok = rc == Z_STREAM_END;
    return out;
}

static QString fromGb18030(const QByteArray &bytes)
{
    QStringDecoder dec("GB18030");
    if (dec.isValid()) {
        QString s = dec(bytes);
        return dec.hasError() ? QString() : s;
    }
    // Without ICU behind Qt, the C library still knows the code page.
    iconv_t cd = iconv_open("UTF-8", "GB18030");
    if (cd == iconv_t(-1))
        return {};
    QByteArray out(bytes.size() * 2 + 16, '\0');
    char *inp = const_cast<char *>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    char *outp = out.data();
    size_t outLeft = size_t(out.size());
    size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
    iconv_close(cd);
    if (r == size_t(-1))
        return {};
    out.truncate(out.size() - int(outLeft));
    return QString::fromUtf8(out);
}

QString decode(const QByteArray &raw)
{
    QByteArray bytes = raw;
    if (bytes.size() >= 2 && uchar(bytes[0]) == 0x1F && uchar(bytes[1]) == 0x8B) {
        bool ok;
        bytes = inflateGzip(bytes, &ok);
        if (!ok)
            return {};
    }
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString s = utf8(bytes);
    if (!utf8.hasError())
        return s;
    return fromGb18030(bytes);
}

std::unique_ptr<XmlNode> parse(const QString &xml, QString *error)
{
    QXmlStreamReader r(xml);
    r.setNamespaceProcessing(false);
    std::unique_ptr<XmlNode> root;
    XmlNode *cur = nullptr;
    while (!r.atEnd()) {
        r.readNext();
        switch (r.tokenType()) {
        case QXmlStreamReader::StartElement: {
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
            *error = r.errorString();
        return nullptr;
    }
    return root;
}

std::unique_ptr<XmlNode> load(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return nullptr;
    QString text = decode(f.readAll());
    if (text.isEmpty())
        return nullptr;
    return parse(text);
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
