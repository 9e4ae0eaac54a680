/*
 * Moves a layout's columns between cfg_Grid rows and GridColumnDef lists, and gives the built-in
 * layouts in the same form. Load reads the rows that have a field name, in F_Order order; Save
 * writes each column's list position into F_Order, so the next Load returns the columns in the
 * order they were saved.
 */
#include "GridLayoutStore.h"
#include "DataDm.h"
#include "GridDefaults.h"
#include "SqlQuote.h"

QList<GridColumnDef> GridLayoutStore::Load(const QString &name)
{
    Dataset q(&m_dm.ADOcnn, QStringLiteral("QryTemp"));
    m_dm.Open(q, QStringLiteral("Select * from cfg_Grid Where (F_name = '") + QuoteSql(name) +
                     QStringLiteral("' and F_fieldname <> '') order by F_Order"));
    QList<GridColumnDef> cols;
    for (q.first(); !q.eof(); q.next()) {
        // Each row fills the struct in its field order, where the footer value comes before the
        // footer type.
        cols.append({q.asString(QStringLiteral("F_FieldName")), q.asString(QStringLiteral("F_Caption")),
                     int(q.asInteger(QStringLiteral("F_Width"))), q.asBoolean(QStringLiteral("F_Visible")),
                     q.asBoolean(QStringLiteral("F_ReadOnly")), q.asString(QStringLiteral("F_DisplayFormat")),
                     q.asString(QStringLiteral("F_FooterValue")), int(q.asInteger(QStringLiteral("F_FooterType"))),
                     int(q.asInteger(QStringLiteral("F_Alignment")))});
    }
    return cols;
}

int GridLayoutStore::Save(const QString &name, const QList<GridColumnDef> &columns)
{
    // Stored names are lower case, so the name is lowered before it goes into the statement.
    const QString layout = QuoteSql(name.toLower());
    int failed = 0;
    for (int i = 0; i < columns.size(); ++i) {
        const GridColumnDef &c = columns[i];
        // Only 1 and 2 are stored as such; every other footer type is written as 0.
        const int footer = c.footerType == 1 || c.footerType == 2 ? c.footerType : 0;
        // One update per column, each in its own try, so a failing statement is counted and the
        // rest still run. The statement only updates: a column without a stored row is not added.
        try {
            m_dm.Exec(QStringLiteral("update cfg_grid set F_caption = '") + QuoteSql(c.caption) +
                      QStringLiteral("',F_width = ") + QString::number(c.width) + QStringLiteral(",F_readonly = ") +
                      (c.readOnly ? QStringLiteral("1") : QStringLiteral("0")) + QStringLiteral(",F_visible = ") +
                      (c.visible ? QStringLiteral("1") : QStringLiteral("0")) + QStringLiteral(",F_order = ") +
                      QString::number(i) + QStringLiteral(",F_alignMent = ") + QString::number(c.alignment) +
                      QStringLiteral(",F_displayFormat = '") + QuoteSql(c.pattern) +
                      QStringLiteral("',F_footerValue = '") + QuoteSql(c.footerValue) +
                      QStringLiteral("',F_footerType = ") + QString::number(footer) +
                      QStringLiteral(" where (F_name = '") + layout + QStringLiteral("' and F_fieldname = '") +
                      QuoteSql(c.field) + QStringLiteral("') "));
        } catch (const DbError &) {
            ++failed;
        }
    }
    return failed;
}

QList<GridColumnDef> GridLayoutStore::Defaults(const QString &name)
{
    QList<GridColumnDef> cols;
    // Converts each designed column from its UTF-8 literals, in the layout's order; wholeCode has
    // no place in GridColumnDef and is dropped.
    for (const GridDefaultColumn &d : DefaultGridColumns(name))
        cols.append({QString::fromUtf8(d.field), QString::fromUtf8(d.caption), d.width, d.visible, d.readOnly,
                     QString::fromUtf8(d.displayFormat), QString::fromUtf8(d.footerValue), d.footerType, d.alignment});
    return cols;
}
