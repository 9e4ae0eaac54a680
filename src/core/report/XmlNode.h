#pragma once
#include <QByteArray>
#include <QPair>
#include <QString>
#include <QVector>
#include <memory>
#include <vector>

// The template's XML as read: every element, attribute, text and comment kept in file order,
// so that the designer can write back what the engine does not understand.
class XmlNode {
public:
    enum class Kind { Element, Text, CData, Comment };

    explicit XmlNode(const QString &name = QString(), Kind kind = Kind::Element) : m_name(name), m_kind(kind) {}

    Kind kind() const { return m_kind; }
    bool isElement() const { return m_kind == Kind::Element; }
    QString name() const { return m_name; }
    void setName(const QString &n) { m_name = n; }
    QString text() const { return m_text; } // text, CDATA and comment nodes
    void setText(const QString &t) { m_text = t; }

    // Attribute names compare without regard to letter case, as old files mix them.
    bool has(const QString &attr) const { return indexOf(attr) >= 0; }
    QString attr(const QString &attr, const QString &def = QString()) const;
    // Replaces the value under the name as written in the file, or appends the attribute.
    void setAttr(const QString &attr, const QString &value);
    void removeAttr(const QString &attr);
    const QVector<QPair<QString, QString>> &attrs() const { return m_attrs; }

    XmlNode *parent() const { return m_parent; }
    int childCount() const { return int(m_children.size()); }
    XmlNode *child(int i) const { return m_children[size_t(i)].get(); }
    int indexOfChild(const XmlNode *n) const;
    XmlNode *appendChild(std::unique_ptr<XmlNode> n);
    XmlNode *insertChild(int index, std::unique_ptr<XmlNode> n);
    std::unique_ptr<XmlNode> takeChild(int index);
    // Element children only.
    QVector<XmlNode *> elements() const;
    XmlNode *firstElement(const QString &name) const; // case-insensitive
    // Depth-first search of an element by its Name attribute.
    XmlNode *findByName(const QString &objectName);

    std::unique_ptr<XmlNode> clone() const;

private:
    int indexOf(const QString &attr) const;

    QString m_name;
    Kind m_kind;
    QString m_text;
    QVector<QPair<QString, QString>> m_attrs;
    std::vector<std::unique_ptr<XmlNode>> m_children;
    XmlNode *m_parent = nullptr;
};

namespace TemplateFile {
// A template nested or sized beyond these is refused as damaged: the tree is walked recursively,
// and a small compressed file could otherwise inflate to gigabytes.
constexpr int MaxDepth = 100;
constexpr qint64 MaxBytes = 64 * 1024 * 1024;
// The XML reader checks an element's attributes against each other: thousands take minutes.
constexpr int MaxAttributes = 1000;
// Raw file bytes to text: gzip inflated; UTF-8 when valid, else each value read on its own as
// UTF-8, GB18030 or the Windows code page its fonts' charsets name. Empty (and why) on failure.
QString decode(const QByteArray &bytes, QString *why = nullptr);
// The Windows code page of a font charset (134 GB18030, 204 windows-1251, ...); null when unknown.
const char *codecOfCharset(int charset);
// Parses a template text; null when it is not XML with a root element.
std::unique_ptr<XmlNode> parse(const QString &xml, QString *error = nullptr);
// Reads a template file; null when missing, unreadable, encrypted or not XML. The error is
// empty for a missing file and says why otherwise.
std::unique_ptr<XmlNode> load(const QString &path, QString *error = nullptr);
// Writes the tree with the usual declaration line, UTF-8, entities as the format spells them.
QString serialize(const XmlNode &root);
bool save(const XmlNode &root, const QString &path, QString *error = nullptr);
// Attribute value escaping: &#34; &#38; &#60; &#62; &#13; &#10;.
QString escape(const QString &value);
} // namespace TemplateFile
