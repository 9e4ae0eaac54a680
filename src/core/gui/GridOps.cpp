// The data module's grid operations: layouts in cfg_Grid, the field list, money formats,
// printing and spreadsheet export.
#include "GridOps.h"
#include "DBGridEh.h"
#include "DataDm.h"
#include "DispFormPos.h"
#include "GridDefaults.h"
#include "GridDefaultsGui.h"
#include "GridExport.h"
#include "GridLayoutStore.h"
#include "GridPrint.h"
#include "Modal.h"
#include "PubUnit.h"
#include "SqlQuote.h"
#include "SupportLib.h"
#include "ufrmDispFieldXZ.h"
#include <QComboBox>
#include <QPrintPreviewDialog>
#include <QPrinter>

void LoadGridLayout(TdmData &dm, DBGridEh *grid, const QString &name)
{
    // Builds the grid from the named layout's stored rows through AddLayoutColumn, the same path
    // the designed defaults take. The load happens before the grid is cleared, so a database error
    // from it shows the generic failure message and leaves the grid as it was.
    if (!grid)
        return;
    try {
        const QList<GridColumnDef> cols = GridLayoutStore(dm).Load(name);
        // A layout without rows leaves the designed columns.
        if (cols.isEmpty())
            return;
        grid->clearColumns();
        for (GridColumnDef c : cols) {
            // Member and document numbers stay whole, whatever narrower width was stored.
            c.width = std::max(c.width, WholeCodeWidth(name, c.field));
            AddLayoutColumn(grid, c);
        }
    } catch (const DbError &) {
        ShowMess(DmText::OperFailed, MessError);
    }
}

void SaveGridLayout(TdmData &dm, DBGridEh *grid, const QString &name)
{
    if (!grid)
        return;
    QList<GridColumnDef> cols;
    // Every column is saved in grid order, hidden ones included, with its effective alignment.
    // Save returns how many rows failed.
    for (int i = 0; i < grid->columnCount(); ++i) {
        const DBGridColumn *c = grid->columnAt(i);
        cols.append({c->fieldName(), c->title(), c->width(), c->visible(), c->readOnly(), c->displayFormat(),
                     c->footerValue(), c->footerType(), c->effectiveAlignment()});
    }
    // One message for the save, however many columns failed.
    if (GridLayoutStore(dm).Save(name, cols) > 0)
        ShowMess(DmText::OperFailed, MessError);
}

void ChooseGridColumns(DBGridEh *grid)
{
    if (!grid)
        return;
    TFrmDispFieldXZ dlg(grid, grid->window());
    // Changes apply only when the dialog is accepted; a cancel leaves the grid untouched.
    if (ExecModal(&dlg) == QDialog::Accepted)
        dlg.Apply();
}

void ApplyMoneyFormats(DBGridEh *grid, int kind)
{
    if (!grid)
        return;
    for (int i = 0; i < grid->columnCount(); ++i) {
        DBGridColumn *c = grid->columnAt(i);
        // Field names are matched lowercased, by substring. In kind 3, a TotalPrice field first
        // gets PriceFormat and then AmountFormat with footer type 2. Footer type is set only where
        // a rule passes true, and kinds other than 1, 2 and 3 change nothing.
        const QString f = c->fieldName().toLower();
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
            if (f.contains(QLatin1String("price")))
                set(PriceFormat, false);
            if (f.contains(QLatin1String("amount")))
                set(QuantityFormat, true);
            if (f.contains(QLatin1String("totalprice")))
                set(AmountFormat, true);
        }
    }
}

void PrintGrid(DBGridEh *grid, const QString &title, int fitMode, const QString &footerRight, const QString &headerLeft)
{
    if (!grid)
        return;
    GridPrintJob job;
    job.title = title;
    job.fitMode = fitMode;
    // Blank texts become empty; a non-blank footer goes through PrintFooterText first.
    job.footerRight = footerRight.trimmed().isEmpty() ? QString() : PrintFooterText(footerRight);
    job.headerLeft = headerLeft.trimmed().isEmpty() ? QString() : headerLeft;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setColorMode(QPrinter::Color);
    QPrintPreviewDialog preview(&printer, grid->window());
    preview.setObjectName(QStringLiteral("pDBGgridPreview"));
    preview.setWindowTitle(title);
    // The whole screen, so its tool bar shows every button, 打印 included, at 1024 wide.
    DispFormPos(&preview, 0);
    // The job is copied into the slot, which paints afresh on each preview request, and the grid
    // pointer must stay valid while the modal preview runs.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [grid, job](QPrinter *p) { PaintGrid(p, grid, job); });
    ExecModal(&preview);
}

// ExportGrid's result is dropped here; it has already reported failures to the user.
void ExportGridToExcel(DBGridEh *grid, const QString &sheetName, bool show) { ExportGrid(grid, sheetName, show); }

void FillComboItems(TdmData &dm, const QString &sql, QComboBox *combo)
{
    if (!combo)
        return;
    // The edit text survives the refill: the clerk may have typed it.
    const QString typed = combo->isEditable() ? combo->currentText() : QString();
    combo->clear();
    combo->addItems(dm.ComboItems(sql));
    if (combo->isEditable())
        combo->setEditText(typed);
}

void SelectComboItem(const QString &text, QComboBox *combo)
{
    if (!combo)
        return;
    // The match is trimmed and case-insensitive; with no match, the current selection stays as it
    // was.
    const QString want = text.trimmed().toLower();
    int hit = -1;
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i).trimmed().toLower() == want)
            hit = i; // the last match wins
    if (hit >= 0)
        combo->setCurrentIndex(hit);
}
