#pragma once
#include <QString>
#include <QVector>

// Bar patterns of the barcode kinds templates use, as a string of modules ('1' bar, '0' space)
// without quiet zones. An empty result means the value cannot be encoded in that kind.
namespace Barcode {

// Code 128 symbol values (start, data, check, stop) for a text. set: 0 automatic (shortest,
// switching between B and C, A for control characters), 'A', 'B' or 'C' to force one set.
QVector<int> code128Values(const QString &text, char set = 0);
QString code128(const QString &text, char set = 0);
// Widths (bar, space, ...) of a Code 128 symbol value 0..106.
QString code128Widths(int value);

QString code39(const QString &text); // adds the * start/stop characters
QString ean13(const QString &digits); // 12 digits (check digit added) or 13

// Modules for a template BarType name (bcCode128, bcCode128A/B/C, bcCode39, bcCodeEAN13);
// the text shown under the bars goes to humanText.
QString encode(const QString &barType, const QString &text, QString *humanText = nullptr);

} // namespace Barcode
