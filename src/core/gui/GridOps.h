#pragma once
#include <QString>

class DBGridEh;
class QComboBox;
class TdmData;

// The data module's operations on widgets: grid layouts in cfg_Grid (through
// GridLayoutStore), the field list, money formats, printing, spreadsheet export and combo
// boxes filled from a query. They report their own failures, as the data module does.
void LoadGridLayout(TdmData &dm, DBGridEh *grid, const QString &name);
void SaveGridLayout(TdmData &dm, DBGridEh *grid, const QString &name);
void ChooseGridColumns(DBGridEh *grid);
void ApplyMoneyFormats(DBGridEh *grid, int kind);
void PrintGrid(DBGridEh *grid, const QString &title, int fitMode, const QString &footerRight,
               const QString &headerLeft);
void ExportGridToExcel(DBGridEh *grid, const QString &sheetName, bool show);

// Refills the combo's items from the first column of a query; the edit text survives.
void FillComboItems(TdmData &dm, const QString &sql, QComboBox *combo);
// Selects the last item equal to the text (trimmed, without regard to case).
void SelectComboItem(const QString &text, QComboBox *combo);
