#pragma once
#include <QString>
#include <QStringList>

// config.ini: sections and keys matched without regard to letter case, other lines and
// comments kept, every write goes to the file at once. A missing or unreadable file reads
// as empty.
class IniFile {
public:
    explicit IniFile(const QString &path);
    QString fileName() const { return m_path; }

    QString ReadString(const QString &section, const QString &key, const QString &def = QString()) const;
    int ReadInteger(const QString &section, const QString &key, int def = 0) const;
    bool ReadBool(const QString &section, const QString &key, bool def = false) const;
    // Writes return false when nothing was written: the file cannot be written, or the
    // value, key or section holds a line break or another control character, which would
    // plant lines of its own in the file.
    bool WriteString(const QString &section, const QString &key, const QString &value);
    bool WriteInteger(const QString &section, const QString &key, int value);
    bool WriteBool(const QString &section, const QString &key, bool value);

private:
    QStringList load() const;
    bool save(const QStringList &lines) const;
    QString m_path;
};
