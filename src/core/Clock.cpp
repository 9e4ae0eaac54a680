/*
 * Gives the current date and time, or the moment pinned by setFixed.
 */
#include "Clock.h"

namespace {
QDateTime g_fixed;
}

namespace Clock {
QDateTime now()
{
    if (g_fixed.isValid())
        return g_fixed;
    QDateTime n = QDateTime::currentDateTime();
    // Milliseconds dropped: 10:15:30.742 becomes 10:15:30.
    n.setTime(QTime(n.time().hour(), n.time().minute(), n.time().second()));
    return n;
}
QDate today() { return now().date(); }
QTime time() { return now().time(); }
void setFixed(const QDateTime &moment) { g_fixed = moment; }
} // namespace Clock
