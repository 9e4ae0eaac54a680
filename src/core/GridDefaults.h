#pragma once
#include <QList>
#include <QString>
#include <QStringList>

class Connection;

// One designed column of a named grid layout, as the screen shows it before any saved
// change. The same table seeds cfg_Grid and builds the screens' designed columns, so a
// fresh database and a screen without stored rows look alike.
struct GridDefaultColumn {
    const char *field;
    const char *caption;
    int width;
    bool visible;
    bool readOnly;
    const char *displayFormat; // cells and footer; empty where the screen applies money formats
    int footerType;            // 0 none, 1 fixed text, 2 sum
    const char *footerValue;   // footer text when footerType is 1
    int alignment;             // 0 left, 1 centre, 2 right
    // A member or document number: shown whole, never narrower than designed.
    bool wholeCode = false;
};

// The designed columns of a layout (name compared without regard to case); empty for an
// unknown name.
const QList<GridDefaultColumn> &DefaultGridColumns(const QString &layoutName);
// Every layout name the screens load or save, spelled as the screens spell them.
QStringList DefaultGridLayoutNames();
// The designed width of a layout's column that holds member or document numbers (a stored
// narrower width would cut them); 0 for any other column.
int WholeCodeWidth(const QString &layoutName, const QString &field);
