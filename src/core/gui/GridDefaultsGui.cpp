/*
 * Turns column definitions into grid columns: AddLayoutColumn appends one column and applies each
 * setting of a definition, and BuildDefaultColumns does this for every default definition of a
 * named layout.
 */
#include "GridDefaultsGui.h"
#include "DBGridEh.h"

DBGridColumn *AddLayoutColumn(DBGridEh *grid, const GridColumnDef &def)
{
    DBGridColumn *c = grid->addColumn(def.field, def.caption, def.width);
    c->setVisible(def.visible);
    c->setReadOnly(def.readOnly);
    c->setDisplayFormat(def.pattern);
    c->setFooterDisplayFormat(def.pattern);
    c->setFooterValue(def.footerValue);
    c->setFooterType(def.footerType == 1 || def.footerType == 2 ? def.footerType : 0);
    // An alignment outside 0 to 2 keeps -1, the field's own default.
    if (def.alignment >= 0 && def.alignment <= 2)
        c->setAlignment(def.alignment);
    return c;
}

void BuildDefaultColumns(DBGridEh *grid, const QString &layoutName)
{
    if (!grid)
        return;
    for (const GridColumnDef &d : GridLayoutStore::Defaults(layoutName))
        AddLayoutColumn(grid, d);
}
