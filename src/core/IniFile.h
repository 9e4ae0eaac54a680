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
    void WriteString(const QString &section, const QString &key, const QString &value);
    void WriteInteger(const QString &section, const QString &key, int value);
    void WriteBool(const QString &section, const QString &key, bool value);

private:
    QStringList load() const;
    bool save(const QStringList &lines) const;
    QString m_path;
};
