#pragma once
#include "GridLayoutStore.h"
#include <QString>

class DBGridEh;
class DBGridColumn;

// Adds a column built from a layout row; stored rows and defaults go through here alike.
DBGridColumn *AddLayoutColumn(DBGridEh *grid, const GridColumnDef &def);

// Adds the designed columns of a layout to a grid, exactly as LoadGridLayout would build
// them from the seeded rows, so a screen looks the same with or without stored rows.
void BuildDefaultColumns(DBGridEh *grid, const QString &layoutName);
