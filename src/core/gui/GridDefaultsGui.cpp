#include "GridDefaultsGui.h"
#include "DBGridEh.h"
#include "GridDefaults.h"

void BuildDefaultColumns(DBGridEh *grid, const QString &layoutName)
{
    if (!grid)
        return;
    for (const GridDefaultColumn &d : DefaultGridColumns(layoutName)) {
        DBGridColumn *c = grid->addColumn(QString::fromUtf8(d.field), QString::fromUtf8(d.caption), d.width);
        c->setVisible(d.visible);
        c->setReadOnly(d.readOnly);
        const QString pattern = QString::fromUtf8(d.displayFormat);
        c->setDisplayFormat(pattern);
        c->setFooterDisplayFormat(pattern);
        c->setFooterValue(QString::fromUtf8(d.footerValue));
        c->setFooterType(d.footerType);
        c->setAlignment(d.alignment);
    }
}
