#include "OrdersScreens.h"
#include "DispFormPos.h"
#include "Screens.h"
#include "ufrmQYJDbillGL.h"
#include "ufrmSQYWbillGL.h"
#include <QLabel>

void RegisterOrdersScreens()
{
    RegisterScreen(QStringLiteral("301"), [](const ScreenCall &call) {
        if (!call.board || !call.board->ReceivingLines())
            return;
        TfrmSQYWbillGL window(call.parent, call.board->ReceivingLines(), call.board);
        window.lblcode->setText(call.orderNo);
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
}
