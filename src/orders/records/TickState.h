#pragma once
#include "Dataset.h"

// How many of the listed lines the clerk ticked: none, some or all of them.
enum class TickState { None, Some, All };

// Over the visible rows of the lines; a list without rows counts as none ticked.
inline TickState TickStateOf(const Dataset &lines, const QString &tickField = QStringLiteral("F_IFqz"))
{
    const int c = lines.fieldIndex(tickField);
    if (!lines.active() || c < 0)
        return TickState::None;
    int ticked = 0;
    for (int r = 0; r < lines.recordCount(); ++r)
        if (lines.valueAt(r, c).toBool())
            ++ticked;
    if (ticked == 0)
        return TickState::None;
    return ticked == lines.recordCount() ? TickState::All : TickState::Some;
}
