#pragma once
#include <QStringList>

// Renders a template against the connected database without a screen:
//   --report TEMPLATE --master "SQL" [--detail "SQL"] [--set NAME=TEXT]... --pdf OUT [DBFILE]
// TEMPLATE is a path or a file name under AppDir() + "Qr/". The master and detail rows are bound
// as "frxDM"/"frxDD" and under the names the template's bands use. The detail statement may name
// a master field as a parameter (":F_code"); it then follows the master row by row. --set fills
// the text box and sets the report variable of that name.
// Uses dmData; a DBFILE is opened only when no database is connected yet.
// Returns 0 on success, 1 on a failure, 2 on bad arguments.
int RunReportCommand(const QStringList &args);
