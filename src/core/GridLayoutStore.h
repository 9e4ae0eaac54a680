#pragma once
#include <QList>
#include <QString>

class TdmData;

// One column as a layout row describes it (cfg_Grid or the built-in defaults).
struct GridColumnDef {
    QString field, caption;
    int width = 64;
    bool visible = true, readOnly = false;
    QString pattern, footerValue; // the pattern serves the cells and the footer
    int footerType = 0;           // 1 fixed text, 2 sum, anything else none
    int alignment = -1;           // 0 left, 1 centre, 2 right, anything else the default
};

// The grid layouts in cfg_Grid. Layout names are stored in lower case and compared
// without regard to case.
class GridLayoutStore {
public:
    explicit GridLayoutStore(TdmData &dm) : m_dm(dm) {}

    // The stored columns of a layout in their order; empty when it has none. Throws DbError.
    QList<GridColumnDef> Load(const QString &name);
    // Updates the stored row of each column (matched by field name), one statement per
    // column: a column that fails does not stop the others. Returns the number that failed.
    int Save(const QString &name, const QList<GridColumnDef> &columns);

    // The designed columns of a built-in layout, as a fresh database stores them.
    static QList<GridColumnDef> Defaults(const QString &name);

private:
    TdmData &m_dm;
};
