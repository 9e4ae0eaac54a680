#pragma once
#include <QString>
#include <QStringList>

// Display patterns of numbers: up to three sections separated by ";" (positive, negative,
// zero), "0" a digit always shown, "#" a digit shown when not a trailing or leading zero,
// "," thousands grouping, "." the decimal point, '…' or "…" quoted text, other characters
// literal ("￥,0.00##;-￥,0.00##", ",0.##", "0.##", "￥,0."). An empty pattern gives the
// shortest text of the number.
QString FormatFloat(const QString &pattern, double value);

// The shortest decimal text of a number without trailing zeros (48, 47.5).
QString FloatToText(double value);

// The sections of a pattern split at ";" outside quotes (quotes kept).
QStringList NumberPatternSections(const QString &pattern);

// One section read as FormatFloat reads it: the placeholders span from the first to the last
// of 0 # . , outside quotes; the rest is literal text.
struct NumberPatternSection {
    QString prefix, suffix;
    bool grouping = false;
    int minInt = 0;  // "0" before the point
    int minFrac = 0; // fraction digits up to the last "0"
    int maxFrac = 0; // all fraction digits
    bool hasDigits = false;
};
NumberPatternSection ReadNumberSection(const QString &sec);
