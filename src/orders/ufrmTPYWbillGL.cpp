/*
 * Runs the compensation window over the board's current open order. The constructor lays out three
 * parts: read-only member and order figures, the grid of the order's lines, and the editable
 * compensation boxes. Execute fills these from the board's order row and the member's record,
 * draws a new compensation number and shows the window modally. Button3Click passes the entry and
 * the board's line list to OrderStore::Compensate. All three steps share the board pointer, and
 * Button3Click reads the order's F_ID from the same board row that Execute loaded. A saved entry
 * shows the order on the board and accepts; any other outcome is explained first.
 */
#include "ufrmTPYWbillGL.h"
#include "Clock.h"
#include "DBGridEh.h"
#include "DataDm.h"
#include "Dataset.h"
#include "DateTimePicker.h"
#include "DocumentCodes.h"
#include "GridOps.h"
#include "InShopLines.h"
#include "MemberStore.h"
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

TfrmTPYWbillGL::TfrmTPYWbillGL(QWidget *parent, BoardHost *board) : TCounterDialog(parent), m_board(board)
{
    setObjectName(QStringLiteral("frmTPYWbillGL"));
    setWindowTitle(QStringLiteral("退赔衣物管理"));

    NAMED(lblIFzf, this);
    QHBoxLayout *head = TitleRow(this, QStringLiteral("退赔衣物"), {{QStringLiteral("状态："), lblIFzf}});

    auto *info = new QGroupBox(QStringLiteral("会员及订单信息"), this);
    NAMED(edtKHcode, info);
    NAMED(edtKHname, info);
    NAMED(edtCode, info);
    NAMED(ceXFprice, info, 8);
    NAMED(rceXFnum, info);
    MakeNumberBox(rceXFnum, 0, -1e9, 1e9);
    NAMED(ceYEprice, info, 8);
    NAMED(ceYSprice, info, 8);
    NAMED(rceYWnum, info);
    MakeNumberBox(rceYWnum, 0, -1e9, 1e9);
    NAMED(ceYHprice, info, 8);
    NAMED(ceSSprice, info, 8);
    // Three rows of four: who, the order's number and what the order came to.
    PlaceLabelled(new QGridLayout(info),
                  {{"会员卡号：", edtKHcode},
                   {"会员名称：", edtKHname},
                   {"交易单号：", edtCode},
                   {"", nullptr},
                   {"消费总额：", ceXFprice},
                   {"消费次数：", rceXFnum},
                   {"卡上余额：", ceYEprice},
                   {"", nullptr},
                   {"应收金额：", ceYSprice},
                   {"衣物数量：", rceYWnum},
                   {"优惠金额：", ceYHprice},
                   {"实收金额：", ceSSprice}},
                  4);
    for (QLineEdit *e : {edtKHcode, edtKHname, edtCode})
        ShowOnly(e);
    for (TMoneyEdit *b : {ceXFprice, ceYEprice, ceYSprice, ceYHprice, ceSSprice})
        b->setDisplayOnly(true);
    ShowOnly(rceXFnum);
    ShowOnly(rceYWnum);

    NAMED(DBGridEh1, this);
    // Without a board the grid is set up with no dataset behind it.
    SetUpInShopGrid(DBGridEh1, m_board ? m_board->OpenOrderLines() : nullptr);

    auto *comp = new QGroupBox(QStringLiteral("退赔信息"), this);
    NAMED(dtpTPdate, comp, false);
    NAMED(edtTPcode, comp);
    ShowOnly(edtTPcode);
    NAMED(ceTPprice, comp, 8);
    // The compensation amount cannot go below zero.
    ceTPprice->setRange(0, 1e12);
    NAMED(cbbTPemp, comp);
    cbbTPemp->setEditable(true);
    NAMED(Memo1, comp);
    Memo1->setTabChangesFocus(true);
    Memo1->setFixedHeight(44);
    auto *cg = new QGridLayout(comp);
    cg->addWidget(new QLabel(QStringLiteral("退赔日期："), comp), 0, 0);
    cg->addWidget(dtpTPdate, 0, 1);
    cg->addWidget(new QLabel(QStringLiteral("退赔单号："), comp), 0, 2);
    cg->addWidget(edtTPcode, 0, 3);
    cg->addWidget(new QLabel(QStringLiteral("退赔金额："), comp), 0, 4);
    cg->addWidget(ceTPprice, 0, 5);
    cg->addWidget(new QLabel(QStringLiteral("经 手 人："), comp), 0, 6);
    cg->addWidget(cbbTPemp, 0, 7);
    cg->addWidget(new QLabel(QStringLiteral("备    注："), comp), 1, 0, Qt::AlignTop);
    cg->addWidget(Memo1, 1, 1, 1, 7);
    // Only the odd columns (1, 3, 5, 7), which hold the boxes, take spare width; the label columns
    // keep their natural width.
    for (int c = 1; c < 8; c += 2)
        cg->setColumnStretch(c, 1);

    NAMED(Button3, QStringLiteral("确定(&O)"), this);
    NAMED(Button4, QStringLiteral("取消(&C)"), this);
    Button3->setAutoDefault(false);
    Button4->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button3);
    buttons->addWidget(Button4);

    auto *lay = new QVBoxLayout(this);
    lay->addLayout(head);
    lay->addWidget(info);
    lay->addWidget(DBGridEh1, 1);
    lay->addWidget(comp);
    lay->addLayout(buttons);

    // Tabbing runs from the grid through the editable compensation boxes to OK, passing over the
    // read-only number box.
    setTabOrder(DBGridEh1, dtpTPdate);
    setTabOrder(dtpTPdate, ceTPprice);
    setTabOrder(ceTPprice, cbbTPemp);
    setTabOrder(cbbTPemp, Memo1);
    setTabOrder(Memo1, Button3);

    // The same staff list as the other order windows offer.
    RefillOnFocus(cbbTPemp, *dmData, OrderStore::EmployeesSql());
    OnClick(Button3, &TfrmTPYWbillGL::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &QDialog::reject);
    resize(900, 620);
}

int TfrmTPYWbillGL::Execute()
{
    // No board, an unopened order list or an empty one means there is no current order, so the
    // window is not shown and the result is Rejected.
    Dataset *q = m_board ? m_board->OpenOrders() : nullptr;
    if (!q || !q->active() || q->isEmpty())
        return QDialog::Rejected;
    setWindowTitle(QStringLiteral("退赔衣物 - 编辑"));
    // If the reads in this block fail, Guarded yields false and the window stays closed.
    const bool read = Guarded([&] {
        lblIFzf->setText(q->asString(QStringLiteral("F_IFzf")));
        edtCode->setText(q->asString(QStringLiteral("F_code")));
        edtKHcode->setText(q->asString(QStringLiteral("F_KHcode")));
        edtKHname->setText(q->asString(QStringLiteral("F_KHname")));
        rceYWnum->setValue(q->asFloat(QStringLiteral("F_YWnum")));
        ceYSprice->setValue(q->asFloat(QStringLiteral("F_YSprice")));
        ceYHprice->setValue(q->asFloat(QStringLiteral("F_YHprice")));
        ceSSprice->setValue(q->asFloat(QStringLiteral("F_SSprice")));
        // The consumption total, count and balance come from the member record found by the
        // trimmed card number, not from the order row.
        const MemberFigures m = MemberStore(*dmData).Find(edtKHcode->text().trimmed());
        ceXFprice->setValue(m.consumption.toDouble());
        rceXFnum->setValue(m.consumptions);
        ceYEprice->setValue(m.balance.toDouble());
        // A new compensation number is drawn on every opening, before anything is saved.
        edtTPcode->setText(NextCompensationCode(*dmData));
    });
    if (!read)
        return QDialog::Rejected;
    // The compensation boxes are reset on every opening, so a previous use of the same window
    // carries nothing over.
    ceTPprice->setValue(0);
    dtpTPdate->setDate(Clock::today());
    cbbTPemp->setCurrentText(QString());
    Memo1->clear();
    DBGridEh1->setFocus();
    return ExecModal(this);
}

void TfrmTPYWbillGL::showEvent(QShowEvent *e)
{
    TCounterDialog::showEvent(e);
    // The grid's money formats are applied after the base class has handled the show, on every
    // show.
    ApplyMoneyFormats(DBGridEh1, 3);
}

void TfrmTPYWbillGL::Button3Click()
{
    // The order id is taken from the board's current order row at the moment of the click.
    const int id = int(m_board->OpenOrders()->asInteger(QStringLiteral("F_ID")));
    OrderStore::CompensationEntry entry;
    entry.code = edtTPcode->text();
    entry.amount = Money::fromDouble(ceTPprice->value());
    entry.date = dtpTPdate->date();
    entry.employee = cbbTPemp->currentText();
    entry.memo = Memo1->toPlainText();
    // The lines to compensate are read from the board's line list as it stands when OK is pressed.
    const auto outcome = OrderStore(*dmData).Compensate(id, *m_board->OpenOrderLines(), entry);
    if (outcome != OrderStore::HandBackOutcome::Saved) {
        // When ExplainUnsaved returns true the window closes rejected; otherwise it stays open so
        // the entry can be changed and tried again.
        if (ExplainUnsaved(outcome, m_board))
            reject();
        return;
    }
    edtTPcode->setText(entry.code);
    // The board moves to the saved order by its id before the window closes as accepted.
    ShowSavedOpenOrder(m_board, id);
    accept();
}
