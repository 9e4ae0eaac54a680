/*
 * Sends the board's current open order back to be washed again, with a new pick-up date and a
 * reason. Execute fills the header, member and order boxes from the board's open-orders dataset,
 * looking up the member's totals by card code through MemberStore, while the grid shows the
 * board's open order lines. Button3Click passes the order id, those lines, the date and the reason
 * to OrderStore::Rewash; a saved outcome shows the order on the board and accepts, any other goes
 * through ExplainUnsaved.
 */
#include "ufrmFHCXbillGL.h"
#include "DBGridEh.h"
#include "DataDm.h"
#include "Dataset.h"
#include "DateTimePicker.h"
#include "GridOps.h"
#include "InShopLines.h"
#include "MemberStore.h"
#include "Modal.h"
#include "OrderBoxes.h"
#include "OrderStore.h"
#include "Screens.h"
#include "SupportLib.h"
#include "WidgetSupport.h"
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmFHCXbillGL::TfrmFHCXbillGL(QWidget *parent, BoardHost *board) : TCounterDialog(parent), m_board(board)
{
    setObjectName(QStringLiteral("frmFHCXbillGL"));
    setWindowTitle(QStringLiteral("返回重洗管理"));

    NAMED(lblcode, this);
    NAMED(lblIFzf, this);
    // The title row carries the order code and its status label, both filled by Execute.
    QHBoxLayout *head = TitleRow(this, QStringLiteral("返回重洗"),
                                 {{QStringLiteral("NO."), lblcode}, {QStringLiteral("状态："), lblIFzf}});

    auto *member = new QGroupBox(QStringLiteral("会员信息"), this);
    NAMED(edtKHcode, member);
    NAMED(edtKHname, member);
    NAMED(edtKHjibie, member);
    NAMED(edtKHphone, member);
    NAMED(ceXFprice, member, 8);
    NAMED(rceXFnum, member);
    MakeNumberBox(rceXFnum, 0, -1e9, 1e9);
    NAMED(ceYEprice, member, 8);
    NAMED(edtEmpName, member);
    PlaceLabelled(new QGridLayout(member),
                  {{"会员卡号：", edtKHcode},
                   {"会员名称：", edtKHname},
                   {"会员级别：", edtKHjibie},
                   {"联系电话：", edtKHphone},
                   {"消费总额：", ceXFprice},
                   {"消费次数：", rceXFnum},
                   {"卡上余额：", ceYEprice},
                   {"经 手 人：", edtEmpName}},
                  4);

    auto *order = new QGroupBox(QStringLiteral("订单信息"), this);
    NAMED(ceYSprice, order, 8);
    NAMED(rceYWnum, order);
    MakeNumberBox(rceYWnum, 0, -1e9, 1e9);
    NAMED(ceYHprice, order, 8);
    NAMED(ceSSprice, order, 8);
    PlaceLabelled(
        new QGridLayout(order),
        {{"应收金额：", ceYSprice}, {"衣物数量：", rceYWnum}, {"优惠金额：", ceYHprice}, {"实收金额：", ceSSprice}}, 4);
    // Every member and order box is show-only; only the date and the reason take input.
    for (QLineEdit *e : {edtKHcode, edtKHname, edtKHjibie, edtKHphone, edtEmpName})
        ShowOnly(e);
    for (TMoneyEdit *b : {ceXFprice, ceYEprice, ceYSprice, ceYHprice, ceSSprice})
        b->setDisplayOnly(true);
    ShowOnly(rceXFnum);
    ShowOnly(rceYWnum);

    NAMED(DBGridEh1, this);
    // The grid is bound once here to the board's open order lines; with no board it gets no
    // dataset.
    SetUpInShopGrid(DBGridEh1, m_board ? m_board->OpenOrderLines() : nullptr);

    NAMED(dtpEndDate, this, false);
    NAMED(edtMemo3, this);
    NAMED(Button3, QStringLiteral("确定(&O)"), this);
    NAMED(Button4, QStringLiteral("取消(&C)"), this);
    Button3->setAutoDefault(false);
    Button4->setAutoDefault(false);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("重新取衣日期："), this));
    bottom->addWidget(dtpEndDate);
    bottom->addSpacing(12);
    bottom->addWidget(new QLabel(QStringLiteral("原因说明："), this));
    bottom->addWidget(edtMemo3, 1);
    bottom->addSpacing(12);
    bottom->addWidget(Button3);
    bottom->addWidget(Button4);

    auto *lay = new QVBoxLayout(this);
    lay->addLayout(head);
    lay->addWidget(member);
    lay->addWidget(order);
    lay->addWidget(DBGridEh1, 1);
    lay->addLayout(bottom);

    OnClick(Button3, &TfrmFHCXbillGL::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &QDialog::reject);
    resize(900, 600);
}

int TfrmFHCXbillGL::Execute()
{
    // With no board, no open orders, or an empty one, the window is never shown.
    Dataset *q = m_board ? m_board->OpenOrders() : nullptr;
    if (!q || !q->active() || q->isEmpty())
        return QDialog::Rejected;
    const bool read = Guarded([&] {
        lblIFzf->setText(q->asString(QStringLiteral("F_IFzf")));
        lblcode->setText(q->asString(QStringLiteral("F_code")));
        edtKHcode->setText(q->asString(QStringLiteral("F_KHcode")));
        edtKHname->setText(q->asString(QStringLiteral("F_KHname")));
        edtKHjibie->setText(q->asString(QStringLiteral("F_KHjibie")));
        edtKHphone->setText(q->asString(QStringLiteral("F_KHphone")));
        edtEmpName->setText(q->asString(QStringLiteral("F_empName")));
        rceYWnum->setValue(q->asFloat(QStringLiteral("F_YWnum")));
        ceYSprice->setValue(q->asFloat(QStringLiteral("F_YSprice")));
        ceYHprice->setValue(q->asFloat(QStringLiteral("F_YHprice")));
        ceSSprice->setValue(q->asFloat(QStringLiteral("F_SSprice")));
        // The lookup uses the trimmed card code just put in the box, so it matches the code on
        // display.
        const MemberFigures m = MemberStore(*dmData).Find(edtKHcode->text().trimmed());
        ceXFprice->setValue(m.consumption.toDouble());
        rceXFnum->setValue(m.consumptions);
        ceYEprice->setValue(m.balance.toDouble());
        // Date and reason start from the order's stored values, so confirming without edits keeps
        // them.
        dtpEndDate->setDate(q->asDate(QStringLiteral("F_endDate")));
        edtMemo3->setText(q->asString(QStringLiteral("F_memo3")));
    });
    // A failure in any read above leaves the window unshown.
    if (!read)
        return QDialog::Rejected;
    DBGridEh1->setFocus();
    return ExecModal(this);
}

void TfrmFHCXbillGL::showEvent(QShowEvent *e)
{
    // Money formats are applied after the base show, on every show, once the grid is on screen.
    TCounterDialog::showEvent(e);
    ApplyMoneyFormats(DBGridEh1, 3);
}

void TfrmFHCXbillGL::Button3Click()
{
    // As in Execute, the board is taken to exist with a current order, since the button lives only
    // in the shown window.
    const int id = int(m_board->OpenOrders()->asInteger(QStringLiteral("F_ID")));
    // The whole open-lines dataset goes to the store along with the order id.
    const auto outcome =
        OrderStore(*dmData).Rewash(id, *m_board->OpenOrderLines(), dtpEndDate->date(), edtMemo3->text());
    if (outcome != OrderStore::HandBackOutcome::Saved) {
        // No special text here; ExplainUnsaved alone decides whether the window closes.
        if (ExplainUnsaved(outcome, m_board))
            reject();
        return;
    }
    // The board is told which id was saved so that order is shown after the save.
    ShowSavedOpenOrder(m_board, id);
    accept();
}
