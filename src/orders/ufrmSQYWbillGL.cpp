/*
 * Receives garments at the counter as a new order for one member code. ShowForCustomer loads the
 * member's record, resets the boxes and runs the window modally over a line list the caller passes
 * in; lines added but not saved are cancelled when the window closes without a save. The add, edit
 * and delete actions change that list, and each one recomputes the garment count, the amount due
 * and then the points. The save checks the name, takes a fresh order number if the current one is
 * taken, asks for the payment unless it is deferred, and stores everything through
 * OrderStore::Receive. After a save the board is refreshed and the stored receipt can be printed.
 */
#include "ufrmSQYWbillGL.h"
#include "Clock.h"
#include "DBGridEh.h"
#include "DataDm.h"
#include "Dataset.h"
#include "DateTimePicker.h"
#include "DocumentCodes.h"
#include "GridOps.h"
#include "MemberStore.h"
#include "Modal.h"
#include "OrderBoxes.h"
#include "OrderStore.h"
#include "ReceiptData.h"
#include "Screens.h"
#include "SupportLib.h"
#include "WidgetSupport.h"
#include "frxReport.h"
#include "uDLGaddYWinfo.h"
#include "uDLGxysfGL.h"
#include "uDLGyiwuXZ.h"
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The receipt layout shared by the print, the design and the after-save print.
const QString ReceiptFile = QStringLiteral("frSQYWbillGL.fr3");

// Marks a box as filled in by the program: read-only, skipped by Tab and shown with a cyan
// background; the spin box overload below does the same.
void displayOnly(QLineEdit *e)
{
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    QPalette p = e->palette();
    p.setColor(QPalette::Base, QColor(0, 255, 255));
    e->setPalette(p);
}
void displayOnly(QDoubleSpinBox *b)
{
    b->setReadOnly(true);
    b->setFocusPolicy(Qt::NoFocus);
    QPalette p = b->palette();
    p.setColor(QPalette::Base, QColor(0, 255, 255));
    b->setPalette(p);
}
} // namespace

// The line list belongs to the caller; the board may be null, and the save checks for that.
TfrmSQYWbillGL::TfrmSQYWbillGL(QWidget *parent, Dataset *lines, BoardHost *board)
    : TCounterDialog(parent), m_lines(lines), m_board(board)
{
    setObjectName(QStringLiteral("frmSQYWbillGL"));
    setWindowTitle(QStringLiteral("收取衣物管理"));

    NAMED(lblcode, this);
    QFont headFont = font();
    headFont.setPointSizeF(headFont.pointSizeF() * 1.3);
    headFont.setBold(true);
    lblcode->setFont(headFont);
    lblcode->setStyleSheet(QStringLiteral("color: #c00000"));
    auto *title = new QLabel(QStringLiteral("收取衣物"), this);
    title->setFont(headFont);

    auto *box = new QGroupBox(QStringLiteral("会员信息"), this);
    NAMED(edtKHcode, box);
    NAMED(edtKHname, box);
    NAMED(dtpEndDate, box, false);
    NAMED(edtKHjibie, box);
    NAMED(rceKHzheKou, box);
    MakeNumberBox(rceKHzheKou, 2, -1e9, 1e9);
    NAMED(ceXFprice, box, 8);
    NAMED(rceXFnum, box);
    MakeNumberBox(rceXFnum, 0, -1e9, 1e9);
    NAMED(ceYEprice, box, 8);
    NAMED(edtKHphone, box);
    displayOnly(edtKHcode);
    displayOnly(edtKHjibie);
    displayOnly(rceKHzheKou);
    displayOnly(rceXFnum);
    ceXFprice->setDisplayOnly(true);
    ceYEprice->setDisplayOnly(true);
    auto *level = new QHBoxLayout;
    level->setSpacing(2);
    level->addWidget(edtKHjibie, 1);
    level->addWidget(rceKHzheKou);
    rceKHzheKou->setFixedWidth(56);
    level->addWidget(new QLabel(QStringLiteral("折"), box));
    auto *g = new QGridLayout(box);
    // Each caption goes in grid column col*2 and its field in col*2+1, so column 2 uses grid
    // columns 4 and 5; with a null widget the layout is placed instead.
    auto put = [&](int row, int col, const QString &caption, QWidget *w, QLayout *l = nullptr) {
        g->addWidget(new QLabel(caption, box), row, col * 2);
        if (w)
            g->addWidget(w, row, col * 2 + 1);
        else
            g->addLayout(l, row, col * 2 + 1);
    };
    put(0, 0, QStringLiteral("会员卡号："), edtKHcode);
    put(0, 1, QStringLiteral("会员名称："), edtKHname);
    put(0, 2, QStringLiteral("取衣日期："), dtpEndDate);
    put(1, 0, QStringLiteral("会员级别："), nullptr, level);
    put(1, 1, QStringLiteral("消费金额："), ceXFprice);
    put(1, 2, QStringLiteral("消费次数："), rceXFnum);
    put(2, 0, QStringLiteral("卡上余额："), ceYEprice);
    put(2, 1, QStringLiteral("联系电话："), edtKHphone);
    // Only the field columns stretch, so the captions keep their own width.
    for (int c : {1, 3, 5})
        g->setColumnStretch(c, 1);

    NAMED(DBGridEh1, this);
    DBGridEh1->setDataset(m_lines);
    const QList<QPair<QString, QString>> columns{
        {"F_YWcode", "编号"}, {"F_YWname", "名称"}, {"F_FWtype", "类型"}, {"F_YWguahao", "洗衣挂号"},
        {"F_pinPai", "品牌"}, {"F_fujian", "附件"}, {"F_xiaci", "瑕疵"},  {"F_yanse", "颜色"},
        {"F_amount", "数量"}, {"F_price", "单价"},  {"F_rate", "折扣"},   {"F_totalprice", "金额"},
        {"F_memo1", "备注"}};
    // Narrow enough that the amount stays in sight on a small screen.
    const QList<int> widths{55, 65, 45, 60, 50, 60, 60, 45, 40, 60, 40, 65, 90};
    // widths is read by the same index as columns, so both lists must keep one entry per column,
    // 13 each now.
    for (int i = 0; i < columns.size(); ++i)
        DBGridEh1->addColumn(columns[i].first, columns[i].second, widths[i]);
    // The grid itself cannot be edited; lines change only through the add, edit and delete
    // actions.
    DBGridEh1->setReadOnly(true);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridEh1->setFooterRowCount(1);
    DBGridEh1->column(QStringLiteral("F_YWcode"))->setFooterType(1);
    DBGridEh1->column(QStringLiteral("F_YWcode"))->setFooterValue(QStringLiteral("合  计"));
    DBGridEh1->column(QStringLiteral("F_amount"))->setFooterType(2);
    DBGridEh1->column(QStringLiteral("F_totalprice"))->setFooterType(2);

    Action1 = new QAction(QStringLiteral("添加衣物"), this);
    Action2 = new QAction(QStringLiteral("修改衣物"), this);
    Action3 = new QAction(QStringLiteral("删除衣物"), this);
    Action1->setObjectName(QStringLiteral("Action1"));
    Action2->setObjectName(QStringLiteral("Action2"));
    Action3->setObjectName(QStringLiteral("Action3"));
    // The grid's own menu keeps its layout items; the line actions go first.
    QMenu *menu = DBGridEh1->popupMenu();
    // With an empty menu, value(0) is null and both inserts append to the end.
    if (menu) {
        QAction *first = menu->actions().value(0);
        menu->insertActions(first, {Action1, Action2, Action3});
        menu->insertSeparator(first);
    }

    auto *sums = new QGroupBox(this);
    NAMED(rceYWnum, sums);
    MakeNumberBox(rceYWnum, 0, -1e9, 1e9);
    NAMED(ceYSprice, sums, 8);
    NAMED(rceJifen, sums);
    MakeNumberBox(rceJifen, 0, -1e12, 1e12);
    displayOnly(rceYWnum);
    displayOnly(rceJifen);
    ceYSprice->setDisplayOnly(true);
    QFont sumFont = font();
    sumFont.setBold(true);
    sumFont.setPointSizeF(sumFont.pointSizeF() * 1.2);
    for (QWidget *w : std::initializer_list<QWidget *>{rceYWnum, ceYSprice, rceJifen})
        w->setFont(sumFont);
    // When ticked, the save skips the payment dialog and stores zero cash, card and discount.
    NAMED(cbZFflag, QStringLiteral("取衣时再支付"), sums);
    auto *sumRow = new QHBoxLayout(sums);
    sumRow->addWidget(new QLabel(QStringLiteral("衣物共"), sums));
    sumRow->addWidget(rceYWnum);
    sumRow->addWidget(new QLabel(QStringLiteral("件，应收金额共"), sums));
    sumRow->addWidget(ceYSprice, 1);
    sumRow->addWidget(new QLabel(QStringLiteral("元，可得积分"), sums));
    sumRow->addWidget(rceJifen);
    sumRow->addWidget(new QLabel(QStringLiteral("分"), sums));
    sumRow->addSpacing(16);
    sumRow->addWidget(cbZFflag);
    rceYWnum->setMinimumWidth(60);
    rceJifen->setMinimumWidth(60);

    auto *more = new QGroupBox(this);
    NAMED(cbbJFtype, more);
    NAMED(cbbEmpName, more);
    cbbEmpName->setEditable(true);
    NAMED(Memo1, more);
    Memo1->setTabChangesFocus(true);
    Memo1->setFixedHeight(44);
    auto *m = new QGridLayout(more);
    auto *rate = new QHBoxLayout;
    rate->addWidget(cbbJFtype, 1);
    rate->addWidget(new QLabel(QStringLiteral("元积1分"), more));
    m->addWidget(new QLabel(QStringLiteral("消    费："), more), 0, 0);
    m->addLayout(rate, 0, 1);
    m->addWidget(new QLabel(QStringLiteral("经 手 人："), more), 0, 2);
    m->addWidget(cbbEmpName, 0, 3);
    m->addWidget(new QLabel(QStringLiteral("备    注："), more), 1, 0, Qt::AlignTop);
    m->addWidget(Memo1, 1, 1, 1, 3);
    m->setColumnStretch(1, 1);
    m->setColumnStretch(3, 1);

    // The payment's result, kept for the save.
    NAMED(ceXJ, this, 8);
    NAMED(ceK, this, 8);
    NAMED(ceYHprice, this, 8);
    NAMED(ceSSprice, this, 8);
    for (TMoneyEdit *b : {ceXJ, ceK, ceYHprice, ceSSprice})
        b->hide();

    NAMED(btnAdd, QStringLiteral("添加衣物"), this);
    NAMED(btnEdit, QStringLiteral("修改衣物"), this);
    NAMED(btnDel, QStringLiteral("删除衣物"), this);
    NAMED(btnPrint, QStringLiteral("单据打印"), this);
    NAMED(btnSet, QStringLiteral("单据设置"), this);
    NAMED(Button3, QStringLiteral("保存(&S)"), this);
    NAMED(Button4, QStringLiteral("取消(&C)"), this);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {btnAdd, btnEdit, btnDel})
        buttons->addWidget(b);
    buttons->addSpacing(12);
    buttons->addWidget(btnPrint);
    buttons->addWidget(btnSet);
    buttons->addStretch(1);
    buttons->addWidget(Button3);
    buttons->addWidget(Button4);
    for (QPushButton *b : {btnAdd, btnEdit, btnDel, btnPrint, btnSet, Button3, Button4})
        b->setAutoDefault(false);

    auto *head = new QHBoxLayout;
    head->addWidget(title);
    head->addStretch(1);
    head->addWidget(new QLabel(QStringLiteral("NO."), this));
    head->addWidget(lblcode);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(head);
    lay->addWidget(box);
    lay->addWidget(DBGridEh1, 1);
    lay->addWidget(sums);
    lay->addWidget(more);
    lay->addLayout(buttons);

    setTabOrder(edtKHname, dtpEndDate);
    setTabOrder(dtpEndDate, edtKHphone);
    setTabOrder(edtKHphone, cbZFflag);
    setTabOrder(cbZFflag, cbbJFtype);
    setTabOrder(cbbJFtype, cbbEmpName);
    setTabOrder(cbbEmpName, Memo1);
    setTabOrder(Memo1, btnAdd);

    RefillOnFocus(cbbEmpName, *dmData, OrderStore::EmployeesSql());
    // The points are recomputed whenever the rate text or the amount due changes.
    connect(cbbJFtype, &QComboBox::currentTextChanged, this, [this] { cbbJFtypeChange(); });
    connect(ceYSprice, &QDoubleSpinBox::valueChanged, this, [this] { cbbJFtypeChange(); });
    auto receivedChange = [this] { ceSSprice->setValue(ceXJ->value() + ceK->value()); };
    connect(ceXJ, &QDoubleSpinBox::valueChanged, this, receivedChange);
    connect(ceK, &QDoubleSpinBox::valueChanged, this, receivedChange);
    ConnectGuarded(Action1, &QAction::triggered, this, &TfrmSQYWbillGL::Action1Execute);
    ConnectGuarded(Action2, &QAction::triggered, this, &TfrmSQYWbillGL::Action2Execute);
    ConnectGuarded(Action3, &QAction::triggered, this, &TfrmSQYWbillGL::Action3Execute);
    // The buttons trigger the same actions as the menu, so both paths run the guarded handlers.
    connect(btnAdd, &QPushButton::clicked, Action1, &QAction::trigger);
    connect(btnEdit, &QPushButton::clicked, Action2, &QAction::trigger);
    connect(btnDel, &QPushButton::clicked, Action3, &QAction::trigger);
    ConnectGuarded(DBGridEh1, &QAbstractItemView::doubleClicked, this, [this] { Action2->trigger(); });
    OnClick(btnPrint, &TfrmSQYWbillGL::btnPrintClick);
    OnClick(btnSet, &TfrmSQYWbillGL::btnSetClick);
    OnClick(Button3, &TfrmSQYWbillGL::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &QDialog::reject);
    resize(900, 640);
}

int TfrmSQYWbillGL::ShowForCustomer(const QString &code)
{
    // If any read throws, Guarded returns false and the window is not shown.
    bool read = Guarded([&] {
        FillComboItems(*dmData, OrderStore::PointsRatesSql(), cbbJFtype);
        Dataset q(&dmData->ADOcnn, QStringLiteral("QryClient"));
        dmData->Open(q, OrderStore::MemberSql(code));
        // With no member row found, text fields show empty, numbers show 0 and m_memberId is 0.
        auto text = [&q](const char *f) { return q.isEmpty() ? QString() : q.asString(QLatin1String(f)); };
        auto number = [&q](const char *f) { return q.isEmpty() ? 0.0 : q.asFloat(QLatin1String(f)); };
        m_memberId = q.isEmpty() ? 0 : q.asInteger(QStringLiteral("F_ID"));
        edtKHcode->setText(code);
        edtKHname->setText(text("F_name"));
        edtKHjibie->setText(text("F_HYjibie"));
        rceKHzheKou->setValue(number("F_HYzhekou"));
        ceXFprice->setValue(number("F_XFprice"));
        rceXFnum->setValue(number("F_XFnum"));
        ceYEprice->setValue(number("F_YEprice"));
        edtKHphone->setText(text("F_phone"));
    });
    if (!read)
        return QDialog::Rejected;
    // Only the walk-in customer's name is typed at the counter.
    const bool walkIn = code.trimmed() == QLatin1String("000000");
    edtKHname->setReadOnly(!walkIn);
    edtKHname->setFocusPolicy(walkIn ? Qt::StrongFocus : Qt::NoFocus);
    QPalette p = edtKHname->palette();
    p.setColor(QPalette::Base, walkIn ? QColor(Qt::white) : QColor(0, 255, 255));
    edtKHname->setPalette(p);
    // The pick-up date defaults to tomorrow.
    dtpEndDate->setDate(Clock::today().addDays(1));
    rceYWnum->setValue(0);
    ceYSprice->setValue(0);
    rceJifen->setValue(0);
    cbZFflag->setChecked(false);
    if (cbbJFtype->count() > 0)
        cbbJFtype->setCurrentIndex(0);
    Memo1->clear();
    cbbEmpName->setCurrentText(QString());
    // The hidden payment boxes are zeroed so a reused window carries no earlier payment.
    for (TMoneyEdit *b : {ceXJ, ceK, ceYHprice, ceSSprice})
        b->setValue(0);
    // Totals come from whatever rows the passed line list already holds, not from zero.
    RecomputeTotals();
    (walkIn ? static_cast<QWidget *>(edtKHname) : btnAdd)->setFocus();
    const int result = ExecModal(this);
    // Lines added and not saved are thrown away; the board shows its own lines again.
    if (result != QDialog::Accepted && m_lines->hasPendingChanges())
        m_lines->cancelUpdates();
    return result;
}

void TfrmSQYWbillGL::showEvent(QShowEvent *e)
{
    TCounterDialog::showEvent(e);
    ApplyMoneyFormats(DBGridEh1, 3);
}

void TfrmSQYWbillGL::EscapePressed() { Button4->click(); }

void TfrmSQYWbillGL::cbbJFtypeChange()
{
    // When PointsFor gives no value, the points box keeps its previous figure.
    const std::optional<int> points = OrderStore::PointsFor(ceYSprice->value(), cbbJFtype->currentText());
    if (points)
        rceJifen->setValue(*points);
}

void TfrmSQYWbillGL::RecomputeTotals()
{
    // The garment count goes through OrderStore::WholeNumber before it is shown.
    const OrderStore::Totals t = OrderStore::TotalsOf(*m_lines);
    rceYWnum->setValue(OrderStore::WholeNumber(t.garments));
    ceYSprice->setValue(t.amountDue.toDouble());
    cbbJFtypeChange();
}

// Money boxes are converted with Money::fromDouble; the number comes from the label, trimmed.
ReceiptOrder TfrmSQYWbillGL::CurrentOrder() const
{
    ReceiptOrder o;
    o.orderNo = lblcode->text().trimmed();
    o.memberId = m_memberId;
    o.memberCode = edtKHcode->text();
    o.name = edtKHname->text();
    o.phone = edtKHphone->text();
    o.level = edtKHjibie->text();
    o.discountFigure = rceKHzheKou->value();
    o.pointsRate = cbbJFtype->currentText();
    o.empName = cbbEmpName->currentText();
    o.memo = Memo1->toPlainText();
    o.endDate = dtpEndDate->date();
    o.amountDue = Money::fromDouble(ceYSprice->value());
    o.discount = Money::fromDouble(ceYHprice->value());
    o.cash = Money::fromDouble(ceXJ->value());
    o.card = Money::fromDouble(ceK->value());
    o.received = Money::fromDouble(ceSSprice->value());
    o.garments = int(rceYWnum->value());
    o.points = int(rceJifen->value());
    o.payLater = cbZFflag->isChecked();
    return o;
}

void TfrmSQYWbillGL::Action1Execute()
{
    // New lines are added to the shared list under the order number shown now.
    TDLGyiwuXZ picker(this, m_lines, lblcode->text().trimmed());
    picker.Execute();
    RecomputeTotals();
}

void TfrmSQYWbillGL::Action2Execute()
{
    // With no current line there is nothing to edit; Action3 checks the same.
    if (!m_lines->active() || m_lines->isEmpty())
        return;
    TDLGaddYWinfo dialog(this);
    // The current line of the list is both the source and the target of the edit.
    dialog.Execute(TDLGaddYWinfo::EditOrderLine, m_lines, m_lines);
    RecomputeTotals();
}

void TfrmSQYWbillGL::Action3Execute()
{
    if (!m_lines->active() || m_lines->isEmpty())
        return;
    // Only answer 1 deletes; any other answer keeps the line.
    if (ShowMess(QStringLiteral("真的要删除名称为 “") + m_lines->asString(QStringLiteral("F_YWname")) +
                     QStringLiteral("” 的衣物吗？"),
                 MessQuestion) != 1)
        return;
    // The deletion stays pending in the list until a save, or is undone when the window closes
    // unsaved.
    m_lines->deleteRecord();
    RecomputeTotals();
}

void TfrmSQYWbillGL::Button3Click()
{
    // Checked before the renumbering and the payment, so a missing name costs no payment dialog.
    if (edtKHname->text().trimmed().isEmpty()) {
        ShowMess(QStringLiteral("当前会员名称不能为空！"), MessInfo);
        edtKHname->setFocus();
        return;
    }
    OrderStore store(*dmData);
    // Another counter may have stored this number meanwhile: show the next free one.
    if (store.NumberTaken(lblcode->text()))
        lblcode->setText(NextOrderCode(*dmData));
    // Zeroing cash and card also sets received to 0 through receivedChange, which is what a
    // deferred payment saves.
    ceXJ->setValue(0);
    ceK->setValue(0);
    ceYHprice->setValue(0);
    if (!cbZFflag->isChecked()) {
        PaymentFigures pay;
        pay.memberCode = edtKHcode->text().trimmed();
        pay.due = Money::fromDouble(ceYSprice->value());
        pay.balance = Money::fromDouble(ceYEprice->value());
        TDLGxysfGL payment(this);
        // Cancelling the payment saves nothing and leaves the window open.
        if (!payment.Execute(TDLGxysfGL::ReceiptMode, pay))
            return;
        ceYHprice->setValue(pay.discount.toDouble());
        ceXJ->setValue(pay.cash.toDouble());
        // Received is not read back from the dialog; it follows as cash plus card, for example 40
        // cash and 60 card give 100.
        ceK->setValue(pay.card.toDouble());
    }
    ReceiptOrder order = CurrentOrder();
    // Every outcome except Saved returns with the window open and the lines still pending.
    switch (store.Receive(order, *m_lines)) {
    case OrderStore::ReceiveOutcome::EmptyName:
        ShowMess(QStringLiteral("当前会员名称不能为空！"), MessInfo);
        edtKHname->setFocus();
        return;
    case OrderStore::ReceiveOutcome::NegativeAmount: ShowMess(OrderStore::NegativeAmountText, MessWarning); return;
    case OrderStore::ReceiveOutcome::CardShort:
        // Shown with the balance the save found, so the next payment offers what is there.
        ShowMess(MemberStore::CardShortText, MessWarning);
        Guarded(
            [&] { ceYEprice->setValue(MemberStore(*dmData).Find(edtKHcode->text().trimmed()).balance.toDouble()); });
        return;
    case OrderStore::ReceiveOutcome::Failed: ShowMess(SaveFailureText(), MessError); return;
    case OrderStore::ReceiveOutcome::Saved: break;
    }
    // The order number is taken as Receive leaves it, so the board lookup and the print use the
    // stored number.
    m_savedCode = order.orderNo;
    lblcode->setText(order.orderNo);
    // Without a board the save still completes and only the refresh is skipped.
    if (m_board) {
        m_board->RefreshAfterSave();
        if (Dataset *orders = m_board->ReceivingOrders())
            Guarded([&] { orders->locate(QStringLiteral("F_code"), order.orderNo); });
    }
    // The customer takes the receipt of the order as stored; a failing print leaves the order
    // saved and the window closes all the same.
    if (ShowMess(QStringLiteral("是否打印收衣单据？"), MessQuestion) == 1)
        Guarded([this] { PrintSavedReceipt(m_savedCode); });
    accept();
}

void TfrmSQYWbillGL::PrintSavedReceipt(const QString &code)
{
    // The header and lines are read back by order number; if either comes back empty, nothing is
    // printed.
    Dataset header(&dmData->ADOcnn, QStringLiteral("QryReceipt"));
    Dataset lines(&dmData->ADOcnn, QStringLiteral("QryReceiptLines"));
    ReceiptData::OpenSavedHeader(*dmData, header, code);
    ReceiptData::OpenSavedLines(*dmData, lines, code);
    if (header.isEmpty() || lines.isEmpty())
        return;
    PrintReportFile(ReceiptFile, &header, &lines, {}, ReportRange::CurrentRow, this);
}

void TfrmSQYWbillGL::btnPrintClick()
{
    // With no lines there is no receipt to print.
    if (!m_lines->active() || m_lines->isEmpty())
        return;
    // The header is the order as this window shows it, not a row of the board's list.
    Dataset header(&dmData->ADOcnn, QStringLiteral("QryReceipt"));
    ReceiptData::OpenUnsavedHeader(*dmData, header, CurrentOrder());
    PrintReportFile(ReceiptFile, &header, m_lines, {}, ReportRange::CurrentRow, this);
}

void TfrmSQYWbillGL::btnSetClick()
{
    Dataset header(&dmData->ADOcnn, QStringLiteral("QryReceipt"));
    // Design uses the same unsaved header and lines as the print, but it also opens when there are
    // no lines.
    ReceiptData::OpenUnsavedHeader(*dmData, header, CurrentOrder());
    DesignReportFile(ReceiptFile, &header, m_lines, ReportRange::CurrentRow, this);
}
