/*
 * Registers the order screens in the screen table under their codes. Each handler builds its
 * window on the board that the call carries, places it when a placement is given, and runs it.
 * Every handler returns without showing anything when the board, or a dataset that its window
 * needs, is missing.
 */
#include "OrdersScreens.h"
#include "DispFormPos.h"
#include "Screens.h"
#include "ufrmQYJDbillGL.h"
#include "ufrmCXDDbillGL.h"
#include "ufrmFHCXbillGL.h"
#include "ufrmSQYWbillGL.h"
#include "ufrmTPYWbillGL.h"
#include <QLabel>
#include <memory>

void RegisterOrdersScreens()
{
    RegisterScreen(QStringLiteral("301"), [](const ScreenCall &call) {
        // Receiving needs the board's receiving lines; the order number from the call goes into
        // the window's code label before the window shows.
        if (!call.board || !call.board->ReceivingLines())
            return;
        TfrmSQYWbillGL window(call.parent, call.board->ReceivingLines(), call.board);
        window.lblcode->setText(call.orderNo);
        // A negative placement leaves the window where Qt puts it.
        if (call.placement >= 0)
            DispFormPos(&window, call.placement);
        window.ShowForCustomer(call.board->MemberCode());
    });
    // Pick-up: the board has opened the order's lines still in the shop.
    RegisterScreen(QStringLiteral("302"), [](const ScreenCall &call) {
        if (!call.board || !call.board->OpenOrderLines() || !call.board->OpenOrders())
            return;
        TfrmQYJDbillGL window(call.parent, call.board);
        if (call.placement >= 0)
            DispFormPos(&window, call.placement);
        window.Execute(1);
    });
    // Re-wash, compensation and cancellation work on the board's current open order.
    auto onOpenOrder = [](auto makeWindow) {
        return [makeWindow](const ScreenCall &call) {
            if (!call.board || !call.board->OpenOrders() || !call.board->OpenOrderLines())
                return;
            // The window is held in a unique_ptr and destroyed when the handler returns.
            auto window = makeWindow(call);
            if (call.placement >= 0)
                DispFormPos(window.get(), call.placement);
            window->Execute();
        };
    };
    RegisterScreen(QStringLiteral("307"), onOpenOrder([](const ScreenCall &call) {
                       return std::make_unique<TfrmFHCXbillGL>(call.parent, call.board);
                   }));
    RegisterScreen(QStringLiteral("308"), onOpenOrder([](const ScreenCall &call) {
                       return std::make_unique<TfrmTPYWbillGL>(call.parent, call.board);
                   }));
    RegisterScreen(QStringLiteral("309"), onOpenOrder([](const ScreenCall &call) {
                       return std::make_unique<TfrmCXDDbillGL>(call.parent, call.board);
                   }));
}
