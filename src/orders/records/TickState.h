#pragma once
#include "Dataset.h"
#include <QString>

// How many of the listed lines the clerk ticked in a window's selection column (F_IFqz over
// the lines still in the shop): the pick-up, re-wash and compensation windows all branch on it.
enum class TickState { None = 0, Some = 1, All = 2 };

inline TickState TickStateFor(int ticked, int listed)
{
    if (ticked <= 0)
        return TickState::None;
    return ticked >= listed ? TickState::All : TickState::Some;
}

// Over the visible rows of a line list; an edit in progress counts as it stands.
inline TickState TickStateOf(const Dataset &lines, const QString &tickField = QStringLiteral("F_IFqz"))
{
    const int col = lines.fieldIndex(tickField);
    if (!lines.active() || col < 0)
        return TickState::None;
    int ticked = 0;
    for (int r = 0; r < lines.recordCount(); ++r)
        if (lines.valueAt(r, col).toBool())
            ++ticked;
    return TickStateFor(ticked, lines.recordCount());
}
