#pragma once
#include <memory>

class TdmData;
class TfrmMain;

// The start-up after the application object exists: splash, connection, main window and
// login. Returns the shown main window, or null when the program is to end. Screens of
// other subsystems are registered (RegisterScreen) before this runs.
std::unique_ptr<TfrmMain> StartProgram(TdmData &dm);
