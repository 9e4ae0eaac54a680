/*
 * Reads and edits an INI file as a list of text lines. Every read loads and decodes the whole file
 * again, and every write loads it, changes or adds one line and writes all lines back through
 * QSaveFile. findKey finds both a key's line and the place a new key belongs in a single pass.
 * Lines no write touches keep their text, though a rewrite stores the whole file as UTF-8 with
 * CRLF line ends.
 */
#include "IniFile.h"
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

bool isSectionLine(const QString &t, QString *name)
{
    if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
        *name = t.mid(1, t.size() - 2).trimmed();
        return true;
    }
    return false;
}

// Index of the key's line inside the section, or -1; *sectionEnd gets the line after the
// section's last key line (where a new key goes), or -1 when the section is missing.
int findKey(const QStringList &lines, const QString &section, const QString &key, int *sectionEnd)
{
    bool inSection = false;
    int found = -1;
    *sectionEnd = -1;
    for (int i = 0; i < lines.size(); ++i) {
        const QString t = lines[i].trimmed();
        QString name;
        if (isSectionLine(t, &name)) {
            // A later header with the same name, in any case, makes its lines part of the section
            // again; the key found stays the first match.
            inSection = name.compare(section, Qt::CaseInsensitive) == 0;
            if (inSection && *sectionEnd < 0)
                *sectionEnd = i + 1;
            continue;
        }
        if (!inSection)
            continue;
        // Only keys and other non-blank, non-comment lines move the insert point, so a new key
        // lands after the last of them and before trailing blanks and comments: for "[A]", "x=1",
        // a blank and "; note", sectionEnd is 2.
        if (!t.isEmpty() && !t.startsWith(QLatin1Char(';')) && !t.startsWith(QLatin1Char('#')))
            *sectionEnd = i + 1;
        const int eq = t.indexOf(QLatin1Char('='));
        // eq > 0 skips lines that start with "="; keys are compared trimmed and without regard to
        // case.
        if (eq > 0 && found < 0 && t.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            found = i;
    }
    return found;
}

} // namespace

IniFile::IniFile(const QString &path) : m_path(path) {}

QStringList IniFile::load() const
{
    QFile f(m_path);
    // A file that cannot be opened reads as no lines, so reads give their defaults and a write
    // builds the file anew.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray raw = f.readAll();
    // Older files were written in the Chinese code page.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(raw);
    // The decoder reports an error only once the whole text is decoded; if GB18030 is not
    // available, the UTF-8 text with its replacement characters is kept.
    if (utf8.hasError()) {
        QStringDecoder gb("GB18030");
        if (gb.isValid())
            text = gb.decode(raw);
    }
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    // A final line break leaves an empty last entry; dropping it keeps save's trailing CRLF from
    // adding a blank line on every round.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool IniFile::save(const QStringList &lines) const
{
    // QSaveFile writes to a temporary file and replaces the old one only on commit, so a failed
    // write leaves the file as it was.
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(lines.join(QLatin1String("\r\n")).toUtf8());
    f.write("\r\n");
    return f.commit();
}

QString IniFile::ReadString(const QString &section, const QString &key, const QString &def) const
{
    const QStringList lines = load();
    int end;
    const int i = findKey(lines, section, key, &end);
    if (i < 0)
        return def;
    const QString &l = lines[i];
    // The value is everything after the first "=", untrimmed: "k = v" reads as " v".
    return l.mid(l.indexOf(QLatin1Char('=')) + 1);
}

int IniFile::ReadInteger(const QString &section, const QString &key, int def) const
{
    bool ok = false;
    // A missing key and text that is not an integer both fall back to def.
    const int v = ReadString(section, key).trimmed().toInt(&ok);
    return ok ? v : def;
}

bool IniFile::ReadBool(const QString &section, const QString &key, bool def) const
{
    // Any non-zero number is true, "-1" included; text that is not a number gives def.
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

namespace {
bool hasControl(const QString &s)
{
    for (QChar c : s)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return true;
    return false;
}
} // namespace

bool IniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    // "]" in a section would close its header early and "=" in a key would move where the value
    // starts; a value may hold "=".
    if (hasControl(section) || hasControl(key) || hasControl(value) || section.contains(QLatin1Char(']')) ||
        key.contains(QLatin1Char('=')))
        return false;
    QStringList lines = load();
    int end;
    const int i = findKey(lines, section, key, &end);
    if (i >= 0) {
        const QString &l = lines[i];
        // The key keeps its spelling from the file; only the value is replaced.
        lines[i] = l.left(l.indexOf(QLatin1Char('='))).trimmed() + QLatin1Char('=') + value;
    } else if (end >= 0) {
        lines.insert(end, key + QLatin1Char('=') + value);
    } else {
        // A new section goes at the end, after one blank line unless the file already ends with a
        // blank one.
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines << QString();
        lines << QLatin1Char('[') + section + QLatin1Char(']') << key + QLatin1Char('=') + value;
    }
    return save(lines);
}

bool IniFile::WriteInteger(const QString &section, const QString &key, int value)
{
    return WriteString(section, key, QString::number(value));
}

bool IniFile::WriteBool(const QString &section, const QString &key, bool value)
{
    return WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}
