#pragma once

// Installs the program's message boxes behind ShowMess (one icon and title per kind).
void InstallMessageBoxSink();
