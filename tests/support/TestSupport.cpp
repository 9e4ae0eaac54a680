/*
 * Backs the test fixtures with scoped replacements for global hooks, plus a throwaway database.
 * MessageRecorder and ModalScript install a message sink or modal hook when built and restore the
 * previous one when destroyed, so they nest and unwind in reverse order. TempDb points the
 * application folder, settings file, data module and current operator at a temporary folder. When
 * the server URI is set, it creates a database on the test server instead of a file. Its
 * destructor undoes all of this.
 */
#include "TestSupport.h"
#include "Clock.h"
#include "IniFile.h"
#include "PubUnit.h"
#include "Schema.h"
#include <QDir>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

MessageRecorder::MessageRecorder() : m_previous(CurrentMessageSink())
{
    SetMessageSink([this](const QString &text, int kind) {
        messages.append({text, kind});
        // Only question kinds take an answer; every other message is recorded and gets 0.
        if (kind != MessQuestion && kind != MessSystemQuestion)
            return 0;
        // Queued answers are used once each, first in first out; after that every question gets
        // defaultAnswer.
        if (!m_answers.empty()) {
            const int a = m_answers.front();
            m_answers.pop_front();
            return a;
        }
        return defaultAnswer;
    });
}

MessageRecorder::~MessageRecorder() { SetMessageSink(m_previous); }

QStringList MessageRecorder::texts() const
{
    QStringList l;
    for (const auto &m : messages)
        l << m.first;
    return l;
}

bool MessageRecorder::saw(const QString &text) const { return texts().contains(text); }

ModalScript::ModalScript() : m_previous(CurrentModalHook())
{
    SetModalHook([this](QDialog *d) {
        // Recorded before any action runs, so an unexpected window that gets rejected is still
        // listed.
        seen << (d->objectName().isEmpty() ? QString::fromLatin1(d->metaObject()->className()) : d->objectName());
        if (m_actions.empty()) {
            d->reject();
            return int(QDialog::Rejected);
        }
        // Popped before it runs, so an action that opens another modal window meets the next
        // queued action.
        Action a = std::move(m_actions.front());
        m_actions.pop_front();
        return a(d);
    });
}

ModalScript::~ModalScript() { SetModalHook(m_previous); }

QString TestServerUri() { return qEnvironmentVariable("CORVANE_TEST_PG"); }

QString ServerDatabaseUri(const QString &uri, const QString &database)
{
    QUrl url(uri);
    url.setPath(QLatin1Char('/') + database);
    return url.toString(QUrl::FullyEncoded);
}

namespace {
void adminExec(const QString &sql)
{
    Connection admin;
    QString err;
    // Each call opens a fresh admin connection; an unreachable server stops the whole run.
    if (!admin.open(TestServerUri(), &err, true))
        qFatal("cannot reach the test server: %s", qPrintable(err));
    admin.execNative(sql);
}
} // namespace

QString CreateTestServerDatabase()
{
    // Process id, the low eight digits of the millisecond clock and a per-process counter keep
    // names apart across parallel runs and repeated TempDbs in one process.
    static int serial = 0;
    const QString name = QStringLiteral("corvane_t%1_%2_%3")
                             .arg(QCoreApplication::applicationPid())
                             .arg(QDateTime::currentMSecsSinceEpoch() % 100000000)
                             .arg(++serial);
    adminExec(QStringLiteral("CREATE DATABASE ") + name);
    return name;
}

void DropTestServerDatabase(const QString &name)
{
    if (!name.isEmpty())
        adminExec(QStringLiteral("DROP DATABASE IF EXISTS ") + name + QStringLiteral(" WITH (FORCE)"));
}

TempDb::TempDb()
{
    // Clears any fixed clock a previous test left.
    Clock::setFixed(QDateTime());
    const QString d = dir();
    SetAppDir(d);
    delete SettingsFile;
    SettingsFile = new IniFile(d + QStringLiteral("config.ini"));
    // m_serverDb is set before dbFile() is called, because dbFile picks the server URI from it.
    if (!TestServerUri().isEmpty())
        m_serverDb = CreateTestServerDatabase();
    QString err;
    if (!CreateDefaultDatabase(dbFile(), &err))
        qFatal("cannot create the test database: %s", qPrintable(err));
    m_dm = std::make_unique<TdmData>();
    dmData = m_dm.get();
    if (!m_dm->ConnectTo(dbFile(), &err))
        qFatal("cannot open the test database: %s", qPrintable(err));
    CurOperName = QStringLiteral("admin");
    // Runs after CurOperName is set, so the slots load for admin.
    m_dm->LoadSettingSlots();
}

TempDb::~TempDb()
{
    // The module's connection is closed before the drop, so this session is no longer attached.
    m_dm.reset();
    DropTestServerDatabase(m_serverDb);
    dmData = nullptr;
    delete SettingsFile;
    SettingsFile = nullptr;
    SetAppDir(QString());
    CurOperName.clear();
    Clock::setFixed(QDateTime());
}

QString TempDb::dir() const { return m_tmp.path() + QLatin1Char('/'); }
QString TempDb::dbFile() const
{
    if (!m_serverDb.isEmpty())
        return ServerDatabaseUri(TestServerUri(), m_serverDb);
    return dir() + QStringLiteral("data/") + DbFileName;
}

void TempDb::exec(const QString &sql) { m_dm->ADOcnn.execScript(sql); }

int TempDb::addOperator(const QString &name, const QStringList &codes, const QString &password, bool disabled)
{
    cnn().exec(
        QStringLiteral("insert into OperList(F_Name,F_PassWord,F_Flag) values(:n,:p,:f)"),
        {{QStringLiteral("n"), name}, {QStringLiteral("p"), SavePass(password)}, {QStringLiteral("f"), disabled}});
    // Read right after the OperList insert, before the permission inserts run.
    const qint64 id = cnn().lastInsertId();
    // Each code maps to rows of Limits by F_code; an unknown code adds nothing.
    for (const QString &c : codes)
        cnn().exec(QStringLiteral("insert into OperLimit(F_OperName,F_lmtName) select :n, F_name from Limits "
                                  "where F_code = :c"),
                   {{QStringLiteral("n"), name}, {QStringLiteral("c"), c}});
    return int(id);
}

void TempDb::logInAs(const QString &name)
{
    CurOperName = name;
    m_dm->LoadSettingSlots();
    LoginTime = Clock::now();
}

QStringList TempDb::logTexts()
{
    QStringList l;
    for (const Row &r : cnn().select(QStringLiteral("select F_OperType from LogRec order by F_ID")).rows)
        l << r.value(0).toString();
    return l;
}
