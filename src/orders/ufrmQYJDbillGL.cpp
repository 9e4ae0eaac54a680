/*
 * Runs the pick-up of the board's current open order, taking its garments still in the shop. The
 * constructor borrows the board's open-order line list, and ticks typed in the grid stay pending
 * changes on that list until a save; if the window closes any other way, Execute cancels them.
 * LoadOrder fills the boxes from the board's current order row and the member's figures.
 * Button3Click takes the payment when OrderStore says it is due, then saves through
 * OrderStore::PickUp and puts the board back on this order. The print and design buttons share
 * m_receipt, a query of their own that holds the order's lines as stored.
 */
#include "ufrmQYJDbillGL.h"
#include "Clock.h"
#include "DBGridEh.h"
#include "DataDm.h"
#include "DateTimePicker.h"
#include "GridOps.h"
#include "InShopLines.h"
#include "Modal.h"
#include "OrderBoxes.h"
#include "PubUnit.h"
#include "Screens.h"
#include "SqlQuote.h"
#include "SupportLib.h"
#include "WidgetSupport.h"
#include "frxReport.h"
#include "uDLGxysfGL.h"
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

namespace {
// The report layout used by both the print and the design button, so a layout edited here is the
// one printed.
const QString ReceiptFile = QStringLiteral("frQYJDbillGL.fr3");

} // namespace

// With no board, m_lines stays null and Execute refuses to open rather than load anything.
TfrmQYJDbillGL::TfrmQYJDbillGL(QWidget *parent, BoardHost *board)
    : TCounterDialog(parent), m_board(board), m_lines(board ? board->OpenOrderLines() : nullptr)
{
    setObjectName(QStringLiteral("frmQYJDbillGL"));
    setWindowTitle(QStringLiteral("取衣结单管理"));
    // m_receipt is a separate query on the shared connection, so rows it drops for a receipt never
    // touch the board's line list.
    m_receipt.setObjectName(QStringLiteral("QryPrint"));
    m_receipt.setConnection(&dmData->ADOcnn);

    NAMED(lblcode, this);
    NAMED(lblIFzf, this);

    auto *member = new QGroupBox(QStringLiteral("会员信息"), this);
    NAMED(edtKHcode, member);
    NAMED(edtKHname, member);
    NAMED(edtKHjibie, member);
    NAMED(ceXFprice, member, 8);
    NAMED(rceXFnum, member);
    MakeNumberBox(rceXFnum, 0, -1e9, 1e9);
    NAMED(ceYEprice, member, 8);
    NAMED(edtKHphone, member);
    NAMED(edtEmpName, member);
    for (QWidget *w : std::initializer_list<QWidget *>{edtKHcode, edtKHname, edtKHjibie, ceXFprice, rceXFnum, ceYEprice,
                                                       edtKHphone, edtEmpName})
        ShowOnly(w);
    // Two rows of four, so the lines keep the room on a small screen.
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

    auto *order = new QGroupBox(QStringLiteral("交易信息"), this);
    NAMED(dtpEndDate, order, false);
    NAMED(ceYSprice, order, 8);
    NAMED(rceJifen, order);
    MakeNumberBox(rceJifen, 0, -1e12, 1e12);
    NAMED(rceYWnum, order);
    MakeNumberBox(rceYWnum, 0, -1e9, 1e9);
    NAMED(ceYHprice, order, 8);
    NAMED(edtIFcx, order);
    NAMED(ceSSprice, order, 8);
    for (QWidget *w : std::initializer_list<QWidget *>{ceYSprice, rceJifen, rceYWnum, ceYHprice, edtIFcx, ceSSprice})
        ShowOnly(w);
    PlaceLabelled(new QGridLayout(order),
                  {{"取衣日期：", dtpEndDate},
                   {"应收金额：", ceYSprice},
                   {"优惠金额：", ceYHprice},
                   {"实收金额：", ceSSprice},
                   {"衣物数量：", rceYWnum},
                   {"可得积分：", rceJifen},
                   {"重 洗 否：", edtIFcx}},
                  4);
    // The payment's parts, kept for the save.
    NAMED(ceXJ, this, 8);
    NAMED(ceK, this, 8);
    // Cash and card stay hidden; their sum drives the shown received amount through receivedChange
    // below.
    ceXJ->hide();
    ceK->hide();

    NAMED(DBGridEh1, this);
    // The grid edits the board's own line list, so a tick typed here is a pending change on that
    // list until the save or the cancel in Execute.
    SetUpInShopGrid(DBGridEh1, m_lines);

    NAMED(Memo2, this);
    Memo2->setTabChangesFocus(true);
    Memo2->setFixedHeight(44);
    NAMED(cbBFzfFlag, QStringLiteral("先领取部分衣物，最后结帐"), this);
    auto *more = new QHBoxLayout;
    more->addWidget(new QLabel(QStringLiteral("备    注："), this), 0, Qt::AlignTop);
    more->addWidget(Memo2, 1);
    more->addWidget(cbBFzfFlag, 0, Qt::AlignTop);

    NAMED(Button5, QStringLiteral("单据打印"), this);
    NAMED(Button6, QStringLiteral("单据设置"), this);
    NAMED(Button3, QStringLiteral("保存(&S)"), this);
    NAMED(Button4, QStringLiteral("取消(&C)"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Button5);
    buttons->addWidget(Button6);
    buttons->addStretch(1);
    buttons->addWidget(Button3);
    buttons->addWidget(Button4);
    // With auto-default off, Enter in the grid or the memo does not trigger the focused button.
    for (QPushButton *b : {Button3, Button4, Button5, Button6})
        b->setAutoDefault(false);

    QHBoxLayout *head = TitleRow(this, QStringLiteral("取衣结单"),
                                 {{QStringLiteral("状态："), lblIFzf}, {QStringLiteral("NO."), lblcode}});
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(head);
    lay->addWidget(member);
    lay->addWidget(order);
    lay->addWidget(DBGridEh1, 1);
    lay->addLayout(more);
    lay->addLayout(buttons);

    setTabOrder(dtpEndDate, DBGridEh1);
    setTabOrder(DBGridEh1, Memo2);
    setTabOrder(Memo2, cbBFzfFlag);
    setTabOrder(cbBFzfFlag, Button3);

    // Keeps received equal to cash plus card; for example, 30 cash and 20 card show 50 received.
    auto receivedChange = [this] { ceSSprice->setValue(ceXJ->value() + ceK->value()); };
    connect(ceXJ, &QDoubleSpinBox::valueChanged, this, receivedChange);
    connect(ceK, &QDoubleSpinBox::valueChanged, this, receivedChange);
    OnClick(Button3, &TfrmQYJDbillGL::Button3Click);
    OnClick(Button5, &TfrmQYJDbillGL::Button5Click);
    OnClick(Button6, &TfrmQYJDbillGL::Button6Click);
    connect(Button4, &QPushButton::clicked, this, &QDialog::reject);
    resize(900, 640);
}

// Returns Rejected without showing the window when the board, its line list or its open-order list
// is missing, or when loading throws, since Guarded then returns false.
int TfrmQYJDbillGL::Execute(int)
{
    if (!m_board || !m_lines || !m_board->OpenOrders())
        return QDialog::Rejected;
    if (!Guarded([this] { LoadOrder(); }))
        return QDialog::Rejected;
    setWindowTitle(QStringLiteral("取衣结单 - 编辑"));
    DBGridEh1->setFocus();
    const int result = ExecModal(this);
    // Ticks not saved are thrown away.
    if (result != QDialog::Accepted && m_lines->hasPendingChanges())
        m_lines->cancelUpdates();
    return result;
}

void TfrmQYJDbillGL::LoadOrder()
{
    // Reads whichever row is current in the board's open-order list, so the caller must position
    // it first.
    const Dataset &h = *m_board->OpenOrders();
    m_id = h.asInteger(QStringLiteral("F_ID"));
    lblIFzf->setText(h.asString(QStringLiteral("F_IFzf")));
    lblcode->setText(h.asString(QStringLiteral("F_code")));
    const QString code = h.asString(QStringLiteral("F_KHcode"));
    edtKHcode->setText(code);
    edtKHname->setText(h.asString(QStringLiteral("F_KHname")));
    edtKHjibie->setText(h.asString(QStringLiteral("F_KHjibie")));
    edtKHphone->setText(h.asString(QStringLiteral("F_KHphone")));
    edtEmpName->setText(CurOperName);
    // The pick-up date always starts at today, not the stored date.
    dtpEndDate->setDate(Clock::today());
    rceYWnum->setValue(double(h.asInteger(QStringLiteral("F_YWnum"))));
    ceYSprice->setValue(h.asFloat(QStringLiteral("F_YSprice")));
    rceJifen->setValue(double(h.asInteger(QStringLiteral("F_Jifen"))));
    // The stored payment is kept apart from the boxes so the save can restore it before asking
    // again.
    m_discount = h.asFloat(QStringLiteral("F_YHprice"));
    m_cash = h.asFloat(QStringLiteral("F_XJ"));
    m_card = h.asFloat(QStringLiteral("F_K"));
    m_received = h.asFloat(QStringLiteral("F_SSprice"));
    ceYHprice->setValue(m_discount);
    ceXJ->setValue(m_cash);
    ceK->setValue(m_card);
    // Set last because setting cash and card each rewrites the received box through
    // receivedChange; this puts back the stored figure even when it differs from their sum.
    ceSSprice->setValue(m_received);
    edtIFcx->setText(h.asString(QStringLiteral("F_IFcx")));
    cbBFzfFlag->setChecked(h.asBoolean(QStringLiteral("F_BFzfFlag")));
    Memo2->setPlainText(h.asString(QStringLiteral("F_memo2")));

    Dataset q(&dmData->ADOcnn, QStringLiteral("QryClient"));
    // Member totals come from the member table by the trimmed, quoted code; when no member row
    // matches, all three show 0.
    dmData->Open(q, QStringLiteral("select F_XFprice,F_XFnum,F_YEprice from t_client where F_code = '") +
                        QuoteSql(code.trimmed()) + QStringLiteral("' "));
    ceXFprice->setValue(q.isEmpty() ? 0.0 : q.asFloat(QStringLiteral("F_XFprice")));
    rceXFnum->setValue(q.isEmpty() ? 0.0 : q.asFloat(QStringLiteral("F_XFnum")));
    ceYEprice->setValue(q.isEmpty() ? 0.0 : q.asFloat(QStringLiteral("F_YEprice")));

    // A paid order has nothing to settle at the end.
    if (lblIFzf->text() == OrderStore::Paid) {
        cbBFzfFlag->setChecked(false);
        cbBFzfFlag->hide();
    }
}

void TfrmQYJDbillGL::showEvent(QShowEvent *e)
{
    TCounterDialog::showEvent(e);
    ApplyMoneyFormats(DBGridEh1, 3);
}

void TfrmQYJDbillGL::EscapePressed() { Button4->click(); }

// Builds the save request from what the boxes show now, including a payment just taken, not from
// the loaded row.
OrderStore::PickUpOrder TfrmQYJDbillGL::CurrentPickUp() const
{
    OrderStore::PickUpOrder o;
    o.id = m_id;
    o.memberCode = edtKHcode->text();
    o.paid = lblIFzf->text() == OrderStore::Paid;
    o.settleAtEnd = cbBFzfFlag->isChecked();
    o.endDate = dtpEndDate->date();
    o.memo = Memo2->toPlainText();
    o.empName = edtEmpName->text();
    o.amountDue = ceYSprice->value();
    o.discount = ceYHprice->value();
    o.cash = ceXJ->value();
    o.card = ceK->value();
    o.received = ceSSprice->value();
    o.points = int(rceJifen->value());
    return o;
}

void TfrmQYJDbillGL::Button3Click()
{
    // Posting first commits a tick still being edited, so it is counted.
    if (m_lines->state() == Dataset::State::Edit || m_lines->state() == Dataset::State::Insert)
        m_lines->post();
    const TickState ticks = TickStateOf(*m_lines);
    // With no garment ticked there is nothing to take, and the click does nothing.
    if (ticks == TickState::None)
        return;
    // A payment confirmed for a save that failed is not kept for the next try.
    ceYHprice->setValue(m_discount);
    ceXJ->setValue(m_cash);
    ceK->setValue(m_card);
    ceSSprice->setValue(m_received);
    // OrderStore decides from the paid status, the ticks and the settle-at-end box whether this
    // pick-up collects money.
    if (OrderStore::PaymentDue(lblIFzf->text() == OrderStore::Paid, ticks, cbBFzfFlag->isChecked())) {
        PaymentFigures pay;
        pay.memberCode = edtKHcode->text().trimmed();
        pay.due = ceYSprice->value();
        pay.discount = ceYHprice->value();
        pay.balance = ceYEprice->value();
        TDLGxysfGL payment(this);
        // Cancelling the payment leaves the window open with the ticks still pending and nothing
        // saved.
        if (!payment.Execute(TDLGxysfGL::PickUpMode, pay))
            return;
        ceYHprice->setValue(pay.discount);
        ceXJ->setValue(pay.cash);
        ceK->setValue(pay.card);
        ceSSprice->setValue(pay.received);
    }
    // On a failed save the window stays open with the ticks pending, so the user can try again.
    switch (OrderStore(*dmData).PickUp(CurrentPickUp(), *m_lines)) {
    case OrderStore::PickUpOutcome::NothingTicked: return;
    case OrderStore::PickUpOutcome::Failed: ShowMess(SaveFailureText(), MessError); return;
    case OrderStore::PickUpOutcome::Saved: break;
    }
    m_board->RefreshAfterSave();
    // RefreshAfterSave may rebuild the board's lists, so the order is found again by its id; a
    // failing locate does not stop the accept.
    if (Dataset *orders = m_board->OpenOrders())
        Guarded([&] { orders->locate(QStringLiteral("F_ID"), m_id); });
    accept();
}

void TfrmQYJDbillGL::OpenReceiptLines()
{
    // Closing and clearing first makes each opening start from the stored rows, since an earlier
    // print deleted some of them from this query.
    m_receipt.close();
    m_receipt.clearParams();
    m_receipt.setParam(QStringLiteral("F_code"), lblcode->text());
    dmData->Open(m_receipt, m_lines->sql());
}

void TfrmQYJDbillGL::Button5Click()
{
    if (m_lines->state() == Dataset::State::Edit || m_lines->state() == Dataset::State::Insert)
        m_lines->post();
    // The garments being taken now, as stored: the ticks are copied over by line, the rest
    // dropped (nothing of it is written).
    QSet<qint64> ticked;
    // The ids are read by row index from the board's lines, so the ticks are gathered without
    // moving that list's current row.
    const int id = m_lines->fieldIndex(QStringLiteral("F_ID")), tick = m_lines->fieldIndex(QStringLiteral("F_IFqz"));
    for (int r = 0; r < m_lines->recordCount(); ++r)
        if (m_lines->valueAt(r, tick).toBool())
            ticked.insert(m_lines->valueAt(r, id).toLongLong());
    OpenReceiptLines();
    // Walking from the last row down means a deleted row never shifts a row not yet visited.
    for (int r = m_receipt.recordCount() - 1; r >= 0; --r) {
        m_receipt.setRecNo(r);
        if (ticked.contains(m_receipt.asInteger(QStringLiteral("F_ID")))) {
            m_receipt.setValue(QStringLiteral("F_IFqz"), true);
            m_receipt.post();
        } else {
            m_receipt.deleteRecord();
        }
    }
    // With nothing ticked there is no receipt to print.
    if (m_receipt.isEmpty())
        return;
    m_receipt.first();
    // The header is the board's current open order, printed as its current row only.
    PrintReportFile(ReceiptFile, m_board->OpenOrders(), &m_receipt, {}, ReportRange::CurrentRow, this);
}

void TfrmQYJDbillGL::Button6Click()
{
    // Design keeps the rows the last print left; otherwise it opens every in-shop line of the
    // order as stored.
    if (!m_receipt.active())
        OpenReceiptLines();
    DesignReportFile(ReceiptFile, m_board->OpenOrders(), &m_receipt, ReportRange::CurrentRow, this);
}
