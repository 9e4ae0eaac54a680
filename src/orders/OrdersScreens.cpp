#include "OrdersScreens.h"
#include "DispFormPos.h"
#include "Screens.h"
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
}
