#pragma once
#include "Connection.h"
#include "SupportLib.h"
#include <exception>
#include <utility>

// Runs one event handler's work. A failure that the operations leave to "the host" ends
// here: its text is shown as an error and the action is abandoned; nothing crosses the
// event loop. Returns false when the action was abandoned.
template <class F> bool Guarded(F &&work)
{
    try {
        std::forward<F>(work)();
        return true;
    } catch (const DbError &e) {
        ShowMess(e.text(), MessError);
    } catch (const std::exception &e) {
        ShowMess(QString::fromUtf8(e.what()), MessError);
    } catch (...) {
        ShowMess(QStringLiteral("操作失败"), MessError);
    }
    return false;
}
