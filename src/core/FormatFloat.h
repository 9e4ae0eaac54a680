#pragma once
#include <QString>

// Display patterns of numbers: up to three sections separated by ";" (positive, negative,
// zero), "0" a digit always shown, "#" a digit shown when not a trailing or leading zero,
// "," thousands grouping, "." the decimal point, '…' or "…" quoted text, other characters
// literal ("￥,0.00##;-￥,0.00##", ",0.##", "0.##", "￥,0."). An empty pattern gives the
// shortest text of the number.
QString FormatFloat(const QString &pattern, double value);

// The shortest decimal text of a number without trailing zeros (48, 47.5).
QString FloatToText(double value);
