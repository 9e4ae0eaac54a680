#pragma once
#include "ReportProps.h"
#include <QFont>
#include <QImage>
#include <QLineF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVector>

class QPainter;
class QPrinter;

// One laid-out object on a prepared page; coordinates are 96-dpi pixels from the paper's corner.
struct PreparedItem {
    enum Kind { Text, Line, Shape, Picture, Barcode };
    Kind kind = Text;
    QString name; // the template object it came from
    QRectF rect;
    // Text
    QString text;
    QFont font;
    QColor textColor = Qt::black;
    int hAlign = 0, vAlign = 0;
    bool wordWrap = true;
    double gapX = 2, gapY = 1, lineSpacing = 2;
    // Box of text and shapes
    QColor fill;
    ReportProps::Frame frame;
    // Line
    QLineF line;
    // Shape: 0 rectangle, 1 rounded rectangle, 2 ellipse, 3 triangle, 4 diamond
    int shape = 0;
    // Picture
    QImage image;
    bool stretched = true, keepAspect = true, center = false;
    // Barcode: '1' bar, '0' space (or rows of a QR code); text shown under it
    QString modules;
    QVector<QString> matrix;
    bool showText = true;
    double moduleWidth = 0; // 96-dpi pixels; 0 spreads the modules over the box
    int rotation = 0;       // degrees counter-clockwise: barcodes 0, 90, 180, 270; texts any
};

struct PreparedPage {
    QSizeF sizeMm;
    QSizeF sizePx;
    QVector<PreparedItem> items;
    // Texts of the page in drawing order (tests, searching, text export).
    QStringList texts() const;
};

class PreparedReport {
public:
    QVector<PreparedPage> pages;

    int pageCount() const { return int(pages.size()); }
    void clear() { pages.clear(); }
    // All texts of all pages, page by page.
    QStringList texts() const;

    bool exportPdf(const QString &path, QString *error = nullptr) const;
    // Rows of texts: items whose tops are close form one row, ordered left to right.
    bool exportCsv(const QString &path, QChar separator = QLatin1Char(';')) const;
    bool exportHtml(const QString &path) const;
    bool exportText(const QString &path) const;
    // Every page as a picture (format from the extension: png, jpg, bmp); several pages are
    // written as name_1.png, name_2.png, ... A page that would take more than MaxImagePixels is
    // drawn at a lower resolution.
    static constexpr double MaxImagePixels = 32e6;
    bool exportImages(const QString &path, double dpi = 150) const;
    // Pages from..to (1-based, 0 = all) to a printer already set up by the caller.
    bool print(QPrinter *printer, int fromPage = 0, int toPage = 0) const;
    QVector<QStringList> rows(int page) const;
};

namespace ReportPaint {
// Draws one page; the painter's unit must already be one 96-dpi pixel.
void paintPage(QPainter &p, const PreparedPage &page);
void paintItem(QPainter &p, const PreparedItem &item);
// Lines a text breaks into inside a width (wrapping at word boundaries, anywhere for CJK).
QStringList wrapLines(const QString &text, const QFont &font, double width, bool wordWrap);
double lineHeight(const QFont &font, double lineSpacing);
// Height a memo needs for its text (gaps included).
double textHeight(const PreparedItem &item);
} // namespace ReportPaint
