/*
 * Runs the cancellation window for the board's current open order. Execute copies the order's
 * figures from the board's open-orders dataset into show-only boxes and clears the reason,
 * employee and date; Button3Click passes the order id and those three entries to
 * OrderStore::Cancel. On success the store's message is shown, the board refreshed and the window
 * accepted; any other outcome goes through ExplainUnsaved, whose answer decides whether the window
 * closes.
 */
#include "ufrmCXDDbillGL.h"
#include "Clock.h"
#include "DataDm.h"
#include "Dataset.h"
#include "DateTimePicker.h"
#include "InShopLines.h"
#include "Modal.h"
#include "OrderBoxes.h"
#include "OrderStore.h"
#include "Screens.h"
#include "SupportLib.h"
#include "WidgetSupport.h"
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmCXDDbillGL::TfrmCXDDbillGL(QWidget *parent, BoardHost *board) : TCounterDialog(parent), m_board(board)
{
    setObjectName(QStringLiteral("frmCXDDbillGL"));
    setWindowTitle(QStringLiteral("撤消订单管理"));

    auto *title = new QLabel(QStringLiteral("撤消订单"), this);
    SetTitleFont(title);

    auto *order = new QGroupBox(QStringLiteral("订单信息"), this);
    NAMED(edtKHcode, order);
    NAMED(edtKHname, order);
    NAMED(edtCode, order);
    NAMED(rceYWnum, order);
    // Item count and points are show-only number boxes with wide ranges, so any stored value
    // displays.
    MakeNumberBox(rceYWnum, 0, -1e9, 1e9);
    NAMED(ceSSprice, order, 8);
    NAMED(rceJiFen, order);
    MakeNumberBox(rceJiFen, 0, -1e12, 1e12);
    for (QLineEdit *e : {edtKHcode, edtKHname, edtCode})
        ShowOnly(e);
    ShowOnly(rceYWnum);
    ShowOnly(rceJiFen);
    ceSSprice->setDisplayOnly(true);
    PlaceLabelled(new QGridLayout(order),
                  {{"会员卡号：", edtKHcode},
                   {"会员名称：", edtKHname},
                   {"交易单号：", edtCode},
                   {"衣物数量：", rceYWnum},
                   {"实收金额：", ceSSprice},
                   {"增加积分：", rceJiFen}},
                  2);

    auto *cancel = new QGroupBox(QStringLiteral("撤消信息"), this);
    NAMED(memCXmem, cancel);
    // Tab leaves the reason box instead of typing a tab into it.
    memCXmem->setTabChangesFocus(true);
    memCXmem->setFixedHeight(64);
    NAMED(cbbCXemp, cancel);
    // Editable so a name not in the list can still be typed.
    cbbCXemp->setEditable(true);
    NAMED(dtpCXdate, cancel, false);
    auto *cg = new QGridLayout(cancel);
    cg->addWidget(new QLabel(QStringLiteral("撤消理由："), cancel), 0, 0, Qt::AlignTop);
    cg->addWidget(memCXmem, 0, 1, 1, 3);
    cg->addWidget(new QLabel(QStringLiteral("经 手 人："), cancel), 1, 0);
    cg->addWidget(cbbCXemp, 1, 1);
    cg->addWidget(new QLabel(QStringLiteral("撤消日期："), cancel), 1, 2);
    cg->addWidget(dtpCXdate, 1, 3);
    cg->setColumnStretch(1, 1);
    cg->setColumnStretch(3, 1);

    NAMED(Button3, QStringLiteral("确定(&O)"), this);
    NAMED(Button4, QStringLiteral("取消(&C)"), this);
    Button3->setAutoDefault(false);
    Button4->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button3);
    buttons->addWidget(Button4);

    auto *lay = new QVBoxLayout(this);
    lay->addWidget(title);
    lay->addWidget(order);
    lay->addWidget(cancel);
    lay->addStretch(1);
    lay->addLayout(buttons);

    setTabOrder(memCXmem, cbbCXemp);
    setTabOrder(cbbCXemp, dtpCXdate);
    setTabOrder(dtpCXdate, Button3);

    // The employee list is read again from the store whenever the box takes focus.
    RefillOnFocus(cbbCXemp, *dmData, OrderStore::EmployeesSql());
    OnClick(Button3, &TfrmCXDDbillGL::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &QDialog::reject);
    resize(520, 340);
}

int TfrmCXDDbillGL::Execute()
{
    // With no board, no open orders, or an empty one, the window is never shown.
    Dataset *q = m_board ? m_board->OpenOrders() : nullptr;
    if (!q || !q->active() || q->isEmpty())
        return QDialog::Rejected;
    setWindowTitle(QStringLiteral("撤消订单 - 编辑"));
    // If reading any field fails, Guarded yields false and the window stays unshown.
    const bool read = Guarded([&] {
        edtCode->setText(q->asString(QStringLiteral("F_code")));
        edtKHcode->setText(q->asString(QStringLiteral("F_KHcode")));
        edtKHname->setText(q->asString(QStringLiteral("F_KHname")));
        rceYWnum->setValue(q->asFloat(QStringLiteral("F_YWnum")));
        ceSSprice->setValue(q->asFloat(QStringLiteral("F_SSprice")));
        rceJiFen->setValue(q->asFloat(QStringLiteral("F_Jifen")));
    });
    if (!read)
        return QDialog::Rejected;
    // The cancellation inputs are reset on every run; the date starts as today from Clock.
    memCXmem->clear();
    cbbCXemp->setCurrentText(QString());
    dtpCXdate->setDate(Clock::today());
    memCXmem->setFocus();
    return ExecModal(this);
}

void TfrmCXDDbillGL::Button3Click()
{
    // m_board is not checked here; the button is reached only from the window Execute shows, which
    // already required a board with a current order.
    const int id = int(m_board->OpenOrders()->asInteger(QStringLiteral("F_ID")));
    OrderStore::CancelEntry entry;
    entry.date = dtpCXdate->date();
    entry.employee = cbbCXemp->currentText();
    entry.reason = memCXmem->toPlainText();
    OrderStore::CancelResult result;
    const auto outcome = OrderStore(*dmData).Cancel(id, entry, result);
    if (outcome != OrderStore::HandBackOutcome::Saved) {
        // The text given covers an order already collected; ExplainUnsaved returning true closes
        // the window, false leaves it open for another try.
        if (ExplainUnsaved(outcome, m_board, QStringLiteral("此订单已经取走，不能撤消！")))
            reject();
        return;
    }
    // Told once it is stored.
    ShowMess(OrderStore::CancelMessage(result), MessInfo);
    // The board is refreshed only after the message, once the cancellation is stored.
    m_board->RefreshAfterSave();
    accept();
}
