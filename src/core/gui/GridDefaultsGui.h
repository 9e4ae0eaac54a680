#pragma once
#include <QString>

class DBGridEh;

// Adds the designed columns of a layout to a grid, exactly as LoadGridLayout would build
// them from the seeded rows, so a screen looks the same with or without stored rows.
void BuildDefaultColumns(DBGridEh *grid, const QString &layoutName);
