#pragma once
#include <QFuture>

class TdmData;
namespace AutoBackup {
struct Result;
}

// The screens of data maintenance: "101" shop information, "106" backup and restore, "107"
// clearing, "108" compaction (no screen), "111" and "112" the import of prices and members,
// and "autobak", the automatic backup the start-up runs after the login.
void RegisterMaintenanceScreens();

// Starts the automatic backup in the background when the stored choice makes one due: a
// connection of its own copies the database, so the counter goes on at once. A failure is
// shown (kind 0) once it is known. The future is for tests.
QFuture<AutoBackup::Result> StartAutoBackup(TdmData &dm);
