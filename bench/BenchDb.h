#pragma once
// The shop every benchmark starts from: a fresh default database in a temporary folder that
// stands in for the executable's folder, the data module connected, "admin" logged in.
#include "DataDm.h"
#include "IniFile.h"
#include "PubUnit.h"
#include "Schema.h"
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

inline void BenchOffscreen()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

class BenchDb {
public:
    BenchDb()
    {
        SetAppDir(m_tmp.path() + QLatin1Char('/'));
        SettingsFile = new IniFile(m_tmp.filePath(QStringLiteral("config.ini")));
        const QString file = m_tmp.filePath(QStringLiteral("data/Tolmira.db"));
        QString error;
        if (!CreateDefaultDatabase(file, &error) || !dm.ConnectTo(file, &error)) {
            std::fprintf(stderr, "cannot set up the database: %s\n", qPrintable(error));
            return;
        }
        CurOperName = QStringLiteral("admin");
        dm.LoadSettingSlots();
        m_ok = true;
    }
    bool ok() const { return m_ok; }
    QString path() const { return m_tmp.path(); }

private:
    QTemporaryDir m_tmp; // first: the data module below closes before the folder goes

public:
    TdmData dm;

private:
    bool m_ok = false;
};
