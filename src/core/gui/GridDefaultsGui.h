#pragma once
#include <QString>

class DBGridEh;
class DBGridColumn;

// One column as a layout row describes it (cfg_Grid or the built-in defaults).
struct GridColumnSpec {
    QString field, caption;
    int width = 64;
    bool visible = true, readOnly = false;
    QString pattern, footerValue; // the pattern serves the cells and the footer
    int footerType = 0;           // 1 fixed text, 2 sum, anything else none
    int alignment = -1;           // 0 left, 1 centre, 2 right, anything else the default
};

// Adds a column built from a layout row; stored rows and defaults go through here alike.
DBGridColumn *AddLayoutColumn(DBGridEh *grid, const GridColumnSpec &spec);

// Adds the designed columns of a layout to a grid, exactly as LoadGridLayout would build
// them from the seeded rows, so a screen looks the same with or without stored rows.
void BuildDefaultColumns(DBGridEh *grid, const QString &layoutName);
