#pragma once
#include <QString>
#include <QVector>

// Bar patterns of the barcode kinds templates use, as a string of modules ('1' bar, '0' space)
// without quiet zones; QR codes as rows of modules. An empty pattern means the value cannot be
// encoded in that kind.
namespace Barcode {

// Code 128 symbol values (start, data, check, stop) for a text. set: 0 automatic (shortest,
// switching between B and C, A for control characters), 'A', 'B' or 'C' to force one set.
QVector<int> code128Values(const QString &text, char set = 0);
QString code128(const QString &text, char set = 0);
// Widths (bar, space, ...) of a Code 128 symbol value 0..106.
QString code128Widths(int value);

QString code39(const QString &text); // adds the * start/stop characters; wide bars 3 narrow ones
QString ean13(const QString &digits); // 12 digits (check digit added) or 13

struct Options {
    bool checkDigit = false; // the template's CalcCheckSum: Code 39 and 2 of 5 add one, EAN/UPC recompute it
    double wideRatio = 2;    // WideBarRatio of Code 39 and 2 of 5
    QChar qrLevel = QLatin1Char('L');
};

struct Symbol {
    bool supported = false;   // a kind this engine draws
    QString modules;          // linear codes
    QVector<QString> matrix;  // QR codes, row by row
    QString human;            // the text printed under the bars
    int modulesPerNarrow = 1; // 2 when wide bars are 2.5 narrow ones
    bool valid() const { return !modules.isEmpty() || !matrix.isEmpty(); }
};

// The symbol for a template BarType: bcCode128, bcCode128A/B/C, bcCode39, bcCode39Extended,
// bcCodeEAN13, bcCodeEAN8, bcCodeUPC_A, bcCode_2_5_interleaved, bcCodeQR. Any other kind is not
// supported: it is never drawn as another one.
Symbol make(const QString &barType, const QString &text, const Options &options = {});
bool isSupported(const QString &barType);
bool is2D(const QString &barType);
// The modules of make(), with the text under the bars.
QString encode(const QString &barType, const QString &text, QString *humanText = nullptr);

} // namespace Barcode
