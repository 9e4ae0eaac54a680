#pragma once
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVector>

class TempDb;
class PreparedReport;

namespace ReportTest {
// The text pdftotext reads back from a PDF (empty when it cannot).
QString pdfText(const QString &pdfPath);
// The words pdftotext reads from a PDF, with their boxes in 96-dpi pixels from the page's corner.
struct PdfWord {
    int page = 0; // from 0
    QString text;
    QRectF box;
};
QVector<PdfWord> pdfWords(const QString &pdfPath);
// The first page of a PDF drawn by pdftoppm, at 96 dpi times `scale` (null when it cannot).
QImage pdfImage(const QString &pdfPath, int scale = 2);
// The shipped default templates.
QString templatesDir();
// Copies the default templates to the fixture's Qr folder, where the screens look for them.
void installTemplates(TempDb &db);
// Writes a template text to a file.
void writeFile(const QString &path, const QByteArray &bytes);
// Two orders of one member: XY20240105001 (衬衫 2 × 30 × 0.8 = 48, 羽绒服 1 × 50 = 50) and
// XY20240105002 (西裤 1 × 25 = 25).
void seedOrders(TempDb &db);
} // namespace ReportTest
