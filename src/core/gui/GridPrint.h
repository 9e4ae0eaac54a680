#pragma once
#include <QString>

class DBGridEh;
class QPrinter;

// What the grid printer puts around the rows.
struct GridPrintJob {
    QString title;       // printed between two empty lines above the rows
    int fitMode = 1;     // 0: columns sized to their texts, rows grow to fit; 1: the grid's widths, one line per row
    QString footerRight; // right text of every page footer
    QString headerLeft;  // left text of every page header
};

// Lays the grid's shown rows (visible columns in order, display patterns, colours, footer
// row) out on the printer's pages.
void PaintGrid(QPrinter *printer, DBGridEh *grid, const GridPrintJob &job);

// "date" becomes "打印日期：" and today's date; any other text stays.
QString PrintFooterText(const QString &footerRight);

// 宋体 where installed, otherwise an installed font with Chinese glyphs.
QString PrintFontFamily();
