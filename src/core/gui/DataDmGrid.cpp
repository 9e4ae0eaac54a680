// The data module's grid operations: layouts in cfg_Grid, the field list, money formats,
// printing and spreadsheet export.
#include "DBGridEh.h"
#include "DataDm.h"
#include "GridDefaultsGui.h"
#include "GridExport.h"
#include "GridPrint.h"
#include "Modal.h"
#include "PubUnit.h"
#include "SqlQuote.h"
#include "SupportLib.h"
#include "ufrmDispFieldXZ.h"
#include <QPrintPreviewDialog>
#include <QPrinter>

void TdmData::LoadGridLayout(DBGridEh *grid, const QString &name)
{
    if (!grid)
        return;
    // The temporary query may still be open or hold parameters from earlier use; closing and
    // clearing it lets the new SQL run alone.
    QryTemp->close();
    QryTemp->clearParams();
    // Rows with an empty field name are skipped, and F_Order gives the left-to-right order of the
    // columns.
    QryTemp->setSql(QStringLiteral("Select * from cfg_Grid Where (F_name = '") + QuoteSql(name) +
                    QStringLiteral("' and F_fieldname <> '') order by F_Order"));
    try {
        QryTemp->open();
        // A layout without rows leaves the designed columns.
        if (QryTemp->isEmpty())
            return;
        // Reached only when rows exist. If open() throws, the columns stay untouched; an error
        // while reading rows keeps only the columns added so far.
        grid->clearColumns();
        for (QryTemp->first(); !QryTemp->eof(); QryTemp->next()) {
            AddLayoutColumn(grid, {QryTemp->asString(QStringLiteral("F_FieldName")),
                                   QryTemp->asString(QStringLiteral("F_Caption")),
                                   int(QryTemp->asInteger(QStringLiteral("F_Width"))),
                                   QryTemp->asBoolean(QStringLiteral("F_Visible")),
                                   QryTemp->asBoolean(QStringLiteral("F_ReadOnly")),
                                   QryTemp->asString(QStringLiteral("F_DisplayFormat")),
                                   QryTemp->asString(QStringLiteral("F_FooterValue")),
                                   int(QryTemp->asInteger(QStringLiteral("F_FooterType"))),
                                   int(QryTemp->asInteger(QStringLiteral("F_Alignment")))});
        }
    } catch (const DbError &) {
        // Database errors are shown to the user and not passed on to the caller.
        ShowMess(DmText::OperFailed, MessError);
    }
}

void TdmData::SaveGridLayout(DBGridEh *grid, const QString &name)
{
    if (!grid)
        return;
    // The layout name is lower-cased and quoted once, then used in every column's where clause.
    const QString layout = QuoteSql(name.toLower());
    // One statement per column, no transaction: a failing column reports and the rest go on.
    for (int i = 0; i < grid->columnCount(); ++i) {
        const DBGridColumn *c = grid->columnAt(i);
        // Footer types other than 1 (fixed text) and 2 (sum) are stored as 0.
        const int footer = c->footerType() == 1 || c->footerType() == 2 ? c->footerType() : 0;
        // Only an update: a column with no cfg_grid row for this layout and field is not stored.
        // F_order takes the grid position, so LoadGridLayout's order by F_Order brings back
        // today's order. The alignment is the effective one, so a -1 default is stored as 0, 1 or
        // 2.
        ExecStatement(QStringLiteral("update cfg_grid set F_caption = '") + QuoteSql(c->title()) +
                      QStringLiteral("',F_width = ") + QString::number(c->width()) + QStringLiteral(",F_readonly = ") +
                      (c->readOnly() ? QStringLiteral("1") : QStringLiteral("0")) + QStringLiteral(",F_visible = ") +
                      (c->visible() ? QStringLiteral("1") : QStringLiteral("0")) + QStringLiteral(",F_order = ") +
                      QString::number(i) + QStringLiteral(",F_alignMent = ") +
                      QString::number(c->effectiveAlignment()) + QStringLiteral(",F_displayFormat = '") +
                      QuoteSql(c->displayFormat()) + QStringLiteral("',F_footerValue = '") +
                      QuoteSql(c->footerValue()) + QStringLiteral("',F_footerType = ") + QString::number(footer) +
                      QStringLiteral(" where (F_name = '") + layout + QStringLiteral("' and F_fieldname = '") +
                      QuoteSql(c->fieldName()) + QStringLiteral("') "));
    }
}

void TdmData::ChooseGridColumns(DBGridEh *grid)
{
    if (!grid)
        return;
    // Apply runs only when the dialog is accepted; cancelling leaves the columns as they were.
    TFrmDispFieldXZ dlg(grid, grid->window());
    if (ExecModal(&dlg) == QDialog::Accepted)
        dlg.Apply();
}

void TdmData::ApplyMoneyFormats(DBGridEh *grid, int kind)
{
    if (!grid)
        return;
    // kind picks the rule set by field-name substrings: 1 prices and rates, 2 every "price" field
    // as an amount with a sum, 3 a mixed set; any other kind changes nothing.
    for (int i = 0; i < grid->columnCount(); ++i) {
        DBGridColumn *c = grid->columnAt(i);
        const QString f = c->fieldName().toLower();
        // The same pattern goes to cells and footer; a false sum keeps whatever footer type the
        // column already has.
        auto set = [c](const QString &pattern, bool sum) {
            c->setDisplayFormat(pattern);
            c->setFooterDisplayFormat(pattern);
            if (sum)
                c->setFooterType(2);
        };
        // Later rules override earlier ones for the same column.
        if (kind == 1) {
            if (f.contains(QLatin1String("_price")))
                set(PriceFormat, false);
            if (f.contains(QLatin1String("rate")))
                set(QuantityFormat, false);
        } else if (kind == 2) {
            if (f.contains(QLatin1String("price")))
                set(AmountFormat, true);
        } else if (kind == 3) {
            // Example: "totalprice" first gets PriceFormat, skips the "amount" rule, then gets
            // AmountFormat with a summing footer, which is the result that stays.
            if (f.contains(QLatin1String("price")))
                set(PriceFormat, false);
            if (f.contains(QLatin1String("amount")))
                set(QuantityFormat, true);
            if (f.contains(QLatin1String("totalprice")))
                set(AmountFormat, true);
        }
    }
}

void TdmData::PrintGrid(DBGridEh *grid, const QString &title, int fitMode, const QString &footerRight,
                        const QString &headerLeft)
{
    if (!grid)
        return;
    GridPrintJob job;
    job.title = title;
    job.fitMode = fitMode;
    // Whitespace-only texts become empty; a footer text with content is passed through
    // PrintFooterText first.
    job.footerRight = footerRight.trimmed().isEmpty() ? QString() : PrintFooterText(footerRight);
    job.headerLeft = headerLeft.trimmed().isEmpty() ? QString() : headerLeft;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setColorMode(QPrinter::Color);
    QPrintPreviewDialog preview(&printer, grid->window());
    preview.setObjectName(QStringLiteral("pDBGgridPreview"));
    preview.setWindowTitle(title);
    // The job is captured by value and the grid by pointer; both are used only while the modal
    // preview below is running.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [grid, job](QPrinter *p) { PaintGrid(p, grid, job); });
    ExecModal(&preview);
}

void TdmData::ExportGridToExcel(DBGridEh *grid, const QString &sheetName, bool show)
{
    // A plain pass-through to ExportGrid, with no null check here.
    ExportGrid(grid, sheetName, show);
}
