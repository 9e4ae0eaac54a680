#pragma once
#include "Connection.h"
#include "SupportLib.h"
#include <QObject>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

// The text of a fault that reached a guard.
inline QString FaultText(std::exception_ptr p)
{
    try {
        std::rethrow_exception(p);
    } catch (const DbError &e) {
        return e.text();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("操作失败");
}

// Runs one event handler's work. A failure that the operations leave to "the host" ends
// here: its text is shown as an error and the action is abandoned; nothing crosses the
// event loop. Returns false when the action was abandoned.
template <class F> bool Guarded(F &&work)
{
    try {
        std::forward<F>(work)();
        return true;
    } catch (const DbError &e) {
        ShowMess(e.text(), e.kind());
    } catch (...) {
        ShowMess(FaultText(std::current_exception()), MessError);
    }
    return false;
}

// connect() for handlers that may run a statement: the handler runs inside Guarded. The
// handler is a member function of the context (or any callable) taking the signal's
// arguments or none.
template <class Sender, class SignalOwner, class... SigArgs, class Context, class Handler>
QMetaObject::Connection ConnectGuarded(Sender *sender, void (SignalOwner::*signal)(SigArgs...), Context *context,
                                       Handler handler)
{
    return QObject::connect(sender, signal, context, [context, handler](SigArgs... args) {
        Guarded([&] {
            if constexpr (std::is_member_function_pointer_v<Handler>) {
                if constexpr (std::is_invocable_v<Handler, Context *, SigArgs...>)
                    std::invoke(handler, context, args...);
                else
                    std::invoke(handler, context);
            } else {
                (void)context;
                if constexpr (std::is_invocable_v<Handler, SigArgs...>)
                    std::invoke(handler, args...);
                else
                    std::invoke(handler);
            }
        });
    });
}
