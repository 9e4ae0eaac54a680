#pragma once
#include "DataDm.h"
#include "Modal.h"
#include "SupportLib.h"
#include <QDialog>
#include <QList>
#include <QPair>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <memory>

// Records every ShowMess (text, kind) and answers questions from a script.
class MessageRecorder {
public:
    MessageRecorder();
    ~MessageRecorder();
    // Answers for the next questions, in order; afterwards defaultAnswer.
    void answer(int a) { m_answers.push_back(a); }
    int defaultAnswer = 1;

    QList<QPair<QString, int>> messages;
    QStringList texts() const;
    bool saw(const QString &text) const;
    int count() const { return messages.size(); }
    void clear() { messages.clear(); }

private:
    std::deque<int> m_answers;
    MessageSink m_previous;
};

// Runs queued actions on modal windows instead of blocking. An unexpected window is
// recorded and rejected.
class ModalScript {
public:
    using Action = std::function<int(QDialog *)>;
    ModalScript();
    ~ModalScript();
    void then(Action a) { m_actions.push_back(std::move(a)); }
    QStringList seen; // object names (or class names) of the windows shown
    int pending() const { return int(m_actions.size()); }

private:
    std::deque<Action> m_actions;
    ModalHook m_previous;
};

// The tests' database server (CORVANE_TEST_PG, a postgresql:// URI of its maintenance
// database); empty when the tests run on files.
QString TestServerUri();
// The URI with another database named.
QString ServerDatabaseUri(const QString &uri, const QString &database);
// A new empty database on the test server (its name), and dropping it again.
QString CreateTestServerDatabase();
void DropTestServerDatabase(const QString &name);

// A fresh seeded database in a temporary folder that stands in for the executable's folder,
// with the data module connected, config.ini beside it and "admin" logged in. When the
// tests run on the server, the database is a new one there, dropped afterwards.
class TempDb {
public:
    TempDb();
    ~TempDb();
    QString dir() const;    // with trailing separator
    QString dbFile() const; // dir + "data/Tolmira.db", or the server database's URI
    bool onServer() const { return !m_serverDb.isEmpty(); }
    TdmData &dm() { return *m_dm; }
    Connection &cnn() { return m_dm->ADOcnn; }
    // Runs SQL (native SQLite; on the server its types mapped) for setting up fixtures.
    void exec(const QString &sql);

    // An enabled (or disabled) operator holding the permissions of the given action codes;
    // returns its F_ID.
    int addOperator(const QString &name, const QStringList &codes, const QString &password = QString(),
                    bool disabled = false);
    // The state a login leaves without the window: current operator, settings slots, time.
    void logInAs(const QString &name);
    // Every operation-log text, oldest first.
    QStringList logTexts();

private:
    QTemporaryDir m_tmp;
    QString m_serverDb;
    std::unique_ptr<TdmData> m_dm;
};
