#include "GridDefaultsGui.h"
#include "DBGridEh.h"
#include "GridDefaults.h"

DBGridColumn *AddLayoutColumn(DBGridEh *grid, const GridColumnSpec &s)
{
    DBGridColumn *c = grid->addColumn(s.field, s.caption, s.width);
    c->setVisible(s.visible);
    c->setReadOnly(s.readOnly);
    c->setDisplayFormat(s.pattern);
    c->setFooterDisplayFormat(s.pattern);
    c->setFooterValue(s.footerValue);
    c->setFooterType(s.footerType == 1 || s.footerType == 2 ? s.footerType : 0);
    if (s.alignment >= 0 && s.alignment <= 2)
        c->setAlignment(s.alignment);
    return c;
}

void BuildDefaultColumns(DBGridEh *grid, const QString &layoutName)
{
    if (!grid)
        return;
    for (const GridDefaultColumn &d : DefaultGridColumns(layoutName))
        AddLayoutColumn(grid, {QString::fromUtf8(d.field), QString::fromUtf8(d.caption), d.width, d.visible,
                               d.readOnly, QString::fromUtf8(d.displayFormat), QString::fromUtf8(d.footerValue),
                               d.footerType, d.alignment});
}
