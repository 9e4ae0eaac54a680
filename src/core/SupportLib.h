#pragma once
#include <QString>
#include <functional>

class QWidget;

// Message kinds of ShowMess. MessSystemQuestion is the system's own question box (titled
// "系统提示", buttons OK and Cancel) where a screen asks in that box rather than in kind 1.
enum MessKind { MessInfo = 0, MessQuestion = 1, MessWarning = 2, MessError = 3, MessSystemQuestion = 4 };

// Shows one message and waits. A question returns 1 (yes, OK) or 2 (no, Cancel); other kinds
// return 0.
int ShowMess(const QString &text, int kind);

// Replaceable sink behind ShowMess: the program installs message boxes, tests a recorder.
// Without a sink the text goes to standard error and questions are answered "no".
using MessageSink = std::function<int(const QString &text, int kind)>;
void SetMessageSink(MessageSink sink);
MessageSink CurrentMessageSink();

// Reversible scrambling of stored passwords: GetPass(SavePass(p)) == p, GetPass("") == "".
QString SavePass(const QString &plain);
QString GetPass(const QString &stored);

// Compacts the database file (VACUUM). Non-zero on success.
int CompactDatabase(const QString &path, const QString &password);
