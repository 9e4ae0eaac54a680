#pragma once
#include <QString>
#include <QStringList>

class TdmData;

// Caption, placement and log line of every action of the main window: the one source of
// the texts written to the operation log when an action's screen closes.
struct ActionDef {
    const char *code;
    const char *caption;
    int placement;   // DispFormPos mode, -1 none
    const char *log; // written after the screen closed, null for none
};

namespace ActionTable {
// Every action in menu-building order.
const QList<ActionDef> &All();
// The action of a three-digit code, null for an unknown code.
const ActionDef *Find(const QString &code);
// What follows the screen of an action: its log line and the clean-up an import needs
// (an import may leave empty rows behind). Throws DbError when the clean-up fails.
void Finish(TdmData &dm, const QString &code);
} // namespace ActionTable
