// The counter board on the first two tabs of the main window.
#include "ActionTable.h"
#include "BoardStore.h"
#include "DBGridEh.h"
#include "DataDm.h"
#include "Dataset.h"
#include "EventGuard.h"
#include "GridDefaultsGui.h"
#include "Screens.h"
#include "SupportLib.h"
#include "WidgetSupport.h"
#include "ufrmMain.h"
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

using Columns = QList<QPair<QString, QString>>;

// Field-name and caption pairs for the member search grid DBGridEh5 only; setupBoardGrid adds them
// in this order, so this list sets the left-to-right column order.
const Columns MemberColumns = {
    {"F_code", "会员卡号"}, {"F_name", "会员姓名"}, {"F_type", "类型"}, {"F_phone", "联系电话"}};

// A value of the member panel: a long text never moves its neighbours; it ends in "…" and
// shows whole as tooltip.
class ElidedLabel : public QLabel {
public:
    using QLabel::QLabel;
    // The width hint is the label's minimum width, so a long text never asks the layout for more
    // room; the height still follows QLabel's own hint.
    QSize sizeHint() const override { return {minimumWidth(), QLabel::sizeHint().height()}; }
    QSize minimumSizeHint() const override { return {minimumWidth(), QLabel::minimumSizeHint().height()}; }

protected:
    // The text is cut at the right to fit the contents width and ends in "…". text() itself keeps
    // the full value, which the tooltip and the elision check both use.
    QString shownText() const { return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width()); }
    // Replaces QLabel's painting so that the elided text is drawn in its place, using the label's
    // alignment, palette, enabled state and foreground role.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        style()->drawItemText(&p, contentsRect(), int(alignment()), palette(), isEnabled(), shownText(),
                              foregroundRole());
    }
    // Only tooltip events are handled here. The full text pops up only when shownText differs from
    // it, meaning the text was cut; otherwise any tooltip is hidden. Returning true keeps QLabel
    // from handling the event itself.
    bool event(QEvent *e) override
    {
        if (e->type() != QEvent::ToolTip)
            return QLabel::event(e);
        if (shownText() != text())
            QToolTip::showText(static_cast<QHelpEvent *>(e)->globalPos(), text(), this);
        else
            QToolTip::hideText();
        return true;
    }
};

// The Ignored horizontal policy lets the member panel's grid give the label any width. The 90 px
// minimum keeps short values readable and is also the width that ElidedLabel reports as its hint.
QLabel *valueLabel(QWidget *parent, const char *name, const QString &text = QString())
{
    auto *l = new ElidedLabel(text, parent);
    l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    l->setObjectName(QString::fromLatin1(name));
    l->setStyleSheet(QStringLiteral("color: blue;"));
    l->setMinimumWidth(90);
    return l;
}

// Text beside the icon, so buttons that get an icon later, such as sbFind, show both the icon and
// the caption.
QToolButton *plainButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    return b;
}

bool isTrue(const QVariant &v) { return !v.isNull() && v.toDouble() != 0; }

} // namespace

// Binds the grid to its dataset and adds the given columns. An empty list adds none, leaving
// BuildDefaultColumns to supply them. Every board grid is read-only, selects one whole row at a
// time and has one footer row.
void TfrmMain::setupBoardGrid(DBGridEh *grid, Dataset *ds, const QList<QPair<QString, QString>> &columns)
{
    grid->setDataset(ds);
    for (const auto &c : columns)
        grid->addColumn(c.first, c.second);
    grid->setReadOnly(true);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setFooterRowCount(1);
}

void TfrmMain::createBoard()
{
    // The tabs must be built first: the loops below read DBGridEh1 to DBGridEh4, and only these
    // two calls assign them.
    ti301 = createReceivingTab();
    ti302 = createPickUpTab();

    // Unpaid orders in red on the button face, in both order grids.
    for (DBGridEh *g : {DBGridEh1, DBGridEh3}) {
        // The whole row is drawn in red on the button colour when F_IFzf is exactly "未付款". Each
        // hook captures its own grid, so the field lookup reads the row of that grid's dataset.
        g->setRowColorHook([g](int row, GridCellColors &c) {
            if (g->fieldValue(row, QStringLiteral("F_IFzf")).toString() == QStringLiteral("未付款")) {
                c.text = Qt::red;
                c.background = QApplication::palette().color(QPalette::Button);
            }
        });
    }
    for (DBGridEh *g : {DBGridEh2, DBGridEh4}) {
        // Only DBGridEh4, the pick-up line grid, applies the F_ifpf and F_ifcx rules below; both
        // line grids apply the F_IFqz rule.
        const bool pickUp = g == DBGridEh4;
        // F_IFqz is shown as "已取走" or "未取走" rather than as its raw value.
        g->setBoolTexts(QStringLiteral("F_IFqz"), QStringLiteral("已取走"), QStringLiteral("未取走"));
        g->setCellColorHook([g, pickUp](int row, const DBGridColumn &col, GridCellColors &c) {
            // The field name is lower-cased before comparing, so "F_IFqz" and "f_ifqz" both match.
            const QString f = col.fieldName().toLower();
            const QVariant v = g->fieldValue(row, col.fieldName());
            // Only the matching cell turns red, not the whole row. F_IFqz is tested with isTrue;
            // the other two fields must hold exactly the given text.
            if ((f == QLatin1String("f_ifqz") && isTrue(v)) ||
                (pickUp && f == QLatin1String("f_ifpf") && v.toString() == QStringLiteral("有赔付")) ||
                (pickUp && f == QLatin1String("f_ifcx") && v.toString() == QStringLiteral("有重洗")))
                c.text = Qt::red;
        });
    }
}

QWidget *TfrmMain::createReceivingTab()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("ti301"));
    // The grids below bind to this store's datasets, so m_board must be set before createBoard
    // runs.
    BoardStore *b = m_board;

    // Search row.
    Edit1 = new QLineEdit(page);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    sbFind = plainButton(page, "sbFind", QStringLiteral("查找"));
    sbFind->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    sbBtn1 = plainButton(page, "sbBtn1", QStringLiteral("浏览会员(F2)"));
    sbBtn2 = boundButton(page, QStringLiteral("sbBtn2"), QStringLiteral("添加会员(F3)"), Action305);
    sbBtn3 = boundButton(page, QStringLiteral("sbBtn3"), QStringLiteral("会员管理(F4)"), Action203);
    auto *search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("请输入会员的编号或姓名："), page));
    search->addWidget(Edit1);
    search->addWidget(sbFind);
    search->addSpacing(12);
    search->addWidget(sbBtn1);
    search->addWidget(sbBtn2);
    search->addWidget(sbBtn3);
    search->addStretch();

    // Member panel.
    pMember = new QFrame(page);
    pMember->setObjectName(QStringLiteral("pMember"));
    pMember->setFrameShape(QFrame::StyledPanel);
    // Shows the walk-in code until a member is chosen.
    lblHYcode = valueLabel(pMember, "lblHYcode", BoardStore::WalkInCode());
    lblHYcode->setMinimumWidth(CodeTextWidth(lblHYcode)); // a member number is never cut
    lblHYname = valueLabel(pMember, "lblHYname");
    lblHYtype = valueLabel(pMember, "lblHYtype");
    lblHYjibie = valueLabel(pMember, "lblHYjibie");
    lblXFprice = valueLabel(pMember, "lblXFprice");
    lblHYjifen = valueLabel(pMember, "lblHYjifen");
    lblXFnum = valueLabel(pMember, "lblXFnum");
    lblYEprice = valueLabel(pMember, "lblYEprice");
    lblPhone = valueLabel(pMember, "lblPhone");
    lblHYzhekou = valueLabel(pMember, "lblHYzhekou");
    lblBeginDate = valueLabel(pMember, "lblBeginDate");
    lblHYstatus = valueLabel(pMember, "lblHYstatus");
    lblMemo1 = valueLabel(pMember, "lblMemo1");
    lblEndDate = valueLabel(pMember, "lblEndDate");
    const QList<QPair<QString, QLabel *>> fields = {
        {QStringLiteral("会员卡号："), lblHYcode},    {QStringLiteral("会员名称："), lblHYname},
        {QStringLiteral("会员类型："), lblHYtype},    {QStringLiteral("会员级别："), lblHYjibie},
        {QStringLiteral("消费金额："), lblXFprice},   {QStringLiteral("会员积分："), lblHYjifen},
        {QStringLiteral("消费次数："), lblXFnum},     {QStringLiteral("卡上余额："), lblYEprice},
        {QStringLiteral("联系电话："), lblPhone},     {QStringLiteral("会员折扣："), lblHYzhekou},
        {QStringLiteral("注册日期："), lblBeginDate}, {QStringLiteral("会员状态："), lblHYstatus},
        {QStringLiteral("其他信息："), lblMemo1},     {QStringLiteral("最后消费日期："), lblEndDate}};
    auto *mg = new QGridLayout(pMember);
    // Fourteen caption and value pairs are laid out four to a row. i/4 gives the row, (i%4)*2 the
    // caption column, and the value goes one column to the right. For example, i=5 goes to row 1
    // with its caption in column 2 and its value in column 3; i=13 ends the last row, which holds
    // only two pairs.
    for (int i = 0; i < fields.size(); ++i) {
        const int row = i / 4, col = (i % 4) * 2;
        mg->addWidget(new QLabel(fields[i].first, pMember), row, col, Qt::AlignRight);
        mg->addWidget(fields[i].second, row, col + 1);
    }

    // Member search panel, laid over the member panel while in use.
    pCLT = new QFrame(page);
    pCLT->setObjectName(QStringLiteral("pCLT"));
    pCLT->setFrameShape(QFrame::StyledPanel);
    // A filled background keeps pMember, which lies beneath it, from showing through.
    pCLT->setAutoFillBackground(true);
    // Laid over the member panel: it takes that panel's place and never pushes the grids down.
    pCLT->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    DBGridEh5 = new DBGridEh(pCLT);
    DBGridEh5->setObjectName(QStringLiteral("DBGridEh5"));
    // Bound to QryTemp, the dataset that SearchMembers and FilterMemberList fill. sbFindClick and
    // pickMember read F_code from its current row.
    setupBoardGrid(DBGridEh5, b->QryTemp, MemberColumns);
    edtHYcode = new QLineEdit(pCLT);
    edtHYcode->setObjectName(QStringLiteral("edtHYcode"));
    btnOK = new QPushButton(QStringLiteral("确定"), pCLT);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("取消"), pCLT);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto *side = new QVBoxLayout;
    side->addWidget(new QLabel(QStringLiteral("卡号查询"), pCLT));
    side->addWidget(edtHYcode);
    side->addWidget(btnOK);
    side->addWidget(btnCancel);
    side->addStretch();
    auto *cl = new QHBoxLayout(pCLT);
    cl->setContentsMargins(2, 2, 2, 2);
    cl->addWidget(DBGridEh5, 1);
    cl->addLayout(side);
    pCLT->hide();

    auto *memberArea = new QGridLayout;
    memberArea->addWidget(pMember, 0, 0);
    // Both panels share cell 0,0, so pCLT covers pMember rather than sitting beside it.
    // showMemberSearch raises it to make sure it is on top.
    memberArea->addWidget(pCLT, 0, 0);

    sbBtn4 = boundButton(page, QStringLiteral("sbBtn4"), QStringLiteral("收取衣物(F5)"), Action301);
    sbBtn5 = boundButton(page, QStringLiteral("sbBtn5"), QStringLiteral("取衣结单(F6)"), Action302);
    sbSYlist = plainButton(page, "sbSYlist", QStringLiteral("当日收衣列表"));
    auto *actions = new QVBoxLayout;
    for (QToolButton *tb : {sbBtn4, sbBtn5, sbSYlist}) {
        tb->setMinimumSize(130, 32);
        actions->addWidget(tb);
    }
    actions->addStretch();
    auto *middle = new QHBoxLayout;
    // With stretch 1, the member area takes the spare width and the action buttons keep their own
    // width.
    middle->addLayout(memberArea, 1);
    middle->addLayout(actions);

    DBGridEh1 = new DBGridEh(page);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    // The empty column list leaves the columns to BuildDefaultColumns, which uses the key
    // "sqmain"; the other grids use their own keys.
    setupBoardGrid(DBGridEh1, b->QryMain1, {});
    BuildDefaultColumns(DBGridEh1, QStringLiteral("sqmain"));
    lblJYcode1 = new QLabel(page);
    lblJYcode1->setObjectName(QStringLiteral("lblJYcode1"));
    lblYSprice1 = new QLabel(page);
    lblYSprice1->setObjectName(QStringLiteral("lblYSprice1"));
    lblSSprice1 = new QLabel(page);
    lblSSprice1->setObjectName(QStringLiteral("lblSSprice1"));
    auto *totals = new QHBoxLayout;
    totals->addWidget(lblJYcode1);
    totals->addWidget(lblYSprice1);
    totals->addWidget(lblSSprice1);
    totals->addStretch();
    DBGridEh2 = new DBGridEh(page);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    setupBoardGrid(DBGridEh2, b->QryDetail1, {});
    BuildDefaultColumns(DBGridEh2, QStringLiteral("sqdetail"));

    auto *lay = new QVBoxLayout(page);
    lay->addLayout(search);
    lay->addLayout(middle);
    // With stretches 3 and 2, the order grid gets three fifths of the spare height and the line
    // grid two fifths.
    lay->addWidget(DBGridEh1, 3);
    lay->addLayout(totals);
    lay->addWidget(DBGridEh2, 2);

    ConnectGuarded(sbFind, &QToolButton::clicked, this, &TfrmMain::sbFindClick);
    // Pressing Enter in the search box runs the same search as the 查找 button.
    ConnectGuarded(Edit1, &QLineEdit::returnPressed, this, &TfrmMain::sbFindClick);
    ConnectGuarded(sbBtn1, &QToolButton::clicked, this, &TfrmMain::sbBtn1Click);
    // Each edit of the card-number box filters the member list again.
    ConnectGuarded(edtHYcode, &QLineEdit::textChanged, this, &TfrmMain::FilterMemberList);
    ConnectGuarded(btnOK, &QPushButton::clicked, this, &TfrmMain::pickMember);
    // Double-clicking a member row picks it, just as the OK button does.
    ConnectGuarded(DBGridEh5, &QAbstractItemView::doubleClicked, this, &TfrmMain::pickMember);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmMain::hideMemberSearch);
    // Nothing opens when no screen is registered under "sylist"; FindScreen then returns an empty
    // opener.
    ConnectGuarded(sbSYlist, &QToolButton::clicked, this, [this] {
        if (ScreenOpener open = FindScreen(QStringLiteral("sylist")))
            open(screenCall(0));
    });
    // The totals follow QryMain1's current row.
    ConnectGuarded(b->QryMain1, &Dataset::currentChanged, this, &TfrmMain::updateTotals1);
    return page;
}

QWidget *TfrmMain::createPickUpTab()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("ti302"));
    BoardStore *b = m_board;

    Edit2 = new QLineEdit(page);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    sbFind2 = plainButton(page, "sbFind2", QStringLiteral("查找"));
    sbFind2->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    sbBtn11 = boundButton(page, QStringLiteral("sbBtn11"), QStringLiteral("取衣结单(F2)"), Action302);
    sbBtn12 = boundButton(page, QStringLiteral("sbBtn12"), QStringLiteral("返回重洗(F3)"), Action307);
    sbBtn13 = boundButton(page, QStringLiteral("sbBtn13"), QStringLiteral("退赔衣物(F4)"), Action308);
    sbBtn14 = boundButton(page, QStringLiteral("sbBtn14"), QStringLiteral("撤消订单(F5)"), Action309);
    auto *search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("请输入会员的编号或姓名："), page));
    search->addWidget(Edit2);
    search->addWidget(sbFind2);
    search->addSpacing(12);
    for (QToolButton *tb : {sbBtn11, sbBtn12, sbBtn13, sbBtn14})
        search->addWidget(tb);
    search->addStretch();

    DBGridEh3 = new DBGridEh(page);
    DBGridEh3->setObjectName(QStringLiteral("DBGridEh3"));
    setupBoardGrid(DBGridEh3, b->QryMain2, {});
    BuildDefaultColumns(DBGridEh3, QStringLiteral("lqmain"));
    lblJYcode2 = new QLabel(page);
    lblJYcode2->setObjectName(QStringLiteral("lblJYcode2"));
    lblYSprice2 = new QLabel(page);
    lblYSprice2->setObjectName(QStringLiteral("lblYSprice2"));
    lblSSprice2 = new QLabel(page);
    lblSSprice2->setObjectName(QStringLiteral("lblSSprice2"));
    auto *totals = new QHBoxLayout;
    totals->addWidget(lblJYcode2);
    totals->addWidget(lblYSprice2);
    totals->addWidget(lblSSprice2);
    totals->addStretch();
    DBGridEh4 = new DBGridEh(page);
    DBGridEh4->setObjectName(QStringLiteral("DBGridEh4"));
    setupBoardGrid(DBGridEh4, b->QryDetail2, {});
    BuildDefaultColumns(DBGridEh4, QStringLiteral("lqdetail"));

    auto *lay = new QVBoxLayout(page);
    lay->addLayout(search);
    lay->addWidget(DBGridEh3, 3);
    lay->addLayout(totals);
    lay->addWidget(DBGridEh4, 2);

    // Each edit of Edit2 reopens the open orders with its text as the filter. Enter goes to
    // Edit2Enter instead, which first tries the text as a scanned receipt.
    ConnectGuarded(Edit2, &QLineEdit::textChanged, this, &TfrmMain::OpenOpenOrders);
    ConnectGuarded(sbFind2, &QToolButton::clicked, this, &TfrmMain::OpenOpenOrders);
    ConnectGuarded(Edit2, &QLineEdit::returnPressed, this, &TfrmMain::Edit2Enter);
    // Double-clicking an order runs the pick-up button through pressKeyButton, the same way its
    // key does.
    ConnectGuarded(DBGridEh3, &QAbstractItemView::doubleClicked, this, [this] { pressKeyButton(sbBtn11); });
    ConnectGuarded(b->QryMain2, &Dataset::currentChanged, this, &TfrmMain::updateTotals2);
    return page;
}

// Runs read and returns true. A DbError is caught, reported with the OpenFailed message, and turns
// into false; other exceptions pass through. Callers use the result to stop before acting on
// values that were never read.
template <class F> bool TfrmMain::boardRead(F &&read)
{
    try {
        read();
        return true;
    } catch (const DbError &) {
        ShowMess(DmText::OpenFailed, MessError);
        return false;
    }
}

// Trimmed, so comparisons with the walk-in code ignore padding.
QString TfrmMain::MemberCode() const { return m_board->MemberCode().trimmed(); }
Dataset *TfrmMain::ReceivingLines() { return m_board->QryDetail1; }
Dataset *TfrmMain::ReceivingOrders() { return m_board->QryMain1; }
Dataset *TfrmMain::OpenOrders() { return m_board->QryMain2; }
Dataset *TfrmMain::OpenOrderLines() { return m_board->QryDetail2; }

// Returns an empty string when QryMain2 is closed or has no rows, so F_code is never read from a
// missing row.
QString TfrmMain::CurrentOrderCode() const
{
    const Dataset *q = m_board->QryMain2;
    return q->active() && !q->isEmpty() ? q->asString(QStringLiteral("F_code")) : QString();
}

void TfrmMain::RefreshAfterSave()
{
    // The receiving tab out of sight is read again when it comes back: the walk-in customer's
    // years of orders would slow every pick-up save.
    if (RPClist->currentWidget() == ti301)
        ShowMember(m_board->MemberCode());
    else
        m_memberStale = true;
    // The open-order list is refreshed only if it is already open. A list that was never opened is
    // read when its tab is shown, in onTabChanged.
    if (m_board->QryMain2->active())
        OpenOpenOrders();
}

// A stale member is handled first and reread through ShowMember. Otherwise a list is opened only
// if it was never opened; a list that is already open is not reread on a tab switch.
void TfrmMain::onTabChanged(int index)
{
    QWidget *page = RPClist->widget(index);
    if (page == ti301 && m_memberStale)
        ShowMember(m_board->MemberCode());
    else if (page == ti301 && !m_board->QryMain1->active())
        OpenMemberOrders();
    else if (page == ti302 && !m_board->QryMain2->active())
        OpenOpenOrders();
}

void TfrmMain::ShowMember(const QString &code)
{
    // The flag is cleared before the read, so it stays cleared even when the read fails.
    m_memberStale = false;
    // The store returns the panel's values; the labels change only if the read succeeds.
    boardRead([&] { showMemberPanel(m_board->ShowMember(code)); });
}

void TfrmMain::showMemberPanel(const MemberPanel &p)
{
    lblHYcode->setText(p.code);
    lblHYname->setText(p.name);
    lblHYtype->setText(p.type);
    lblHYjibie->setText(p.level);
    lblXFprice->setText(p.consumption);
    lblHYjifen->setText(p.points);
    lblXFnum->setText(p.count);
    lblYEprice->setText(p.balance);
    lblPhone->setText(p.phone);
    lblHYzhekou->setText(p.discount);
    lblBeginDate->setText(p.beginDate);
    lblHYstatus->setText(p.status);
    lblMemo1->setText(p.memo);
    lblEndDate->setText(p.lastDate);
}

void TfrmMain::OpenMemberOrders()
{
    boardRead([&] { m_board->OpenMemberOrders(); });
}

void TfrmMain::OpenOpenOrders()
{
    boardRead([&] { m_board->OpenOpenOrders(Edit2->text()); });
}

void TfrmMain::FilterMemberList()
{
    // Passes the box's text and whether the search panel is showing. When sbBtn1Click calls this
    // while the panel is still hidden, the flag is false.
    boardRead([&] { m_board->FilterMemberList(edtHYcode->text(), !pCLT->isHidden()); });
}

void TfrmMain::sbFindClick()
{
    // When the search read fails, n is never set and the function returns right after the error
    // message.
    int n = 0;
    if (!boardRead([&] { n = m_board->SearchMembers(Edit1->text()); }))
        return;
    if (n == 0) {
        ShowMess(QStringLiteral("此会员不存在！"), MessInfo);
    } else if (n == 1) {
        // With exactly one match, that match is QryTemp's current row, so its F_code is the member
        // to show.
        ShowMember(m_board->QryTemp->asString(QStringLiteral("F_code")));
    } else {
        // With several matches, the panel opens and focus goes to the grid so the user can pick
        // one at once.
        showMemberSearch();
        DBGridEh5->setFocus();
    }
}

void TfrmMain::sbBtn1Click()
{
    // Quietly emptied: the list is filled once, below.
    edtHYcode->blockSignals(true);
    // While signals are blocked, clearing the box does not fire textChanged and so does not run
    // FilterMemberList.
    edtHYcode->clear();
    edtHYcode->blockSignals(false);
    FilterMemberList();
    showMemberSearch();
}

void TfrmMain::showMemberSearch()
{
    // show and raise put the panel above pMember in their shared cell. Edit1 is disabled so no new
    // search can start while the user is picking.
    pCLT->show();
    pCLT->raise();
    Edit1->setEnabled(false);
    // Sized once the panel has its place in the layout.
    QTimer::singleShot(0, this, [this] { sizeMemberColumns(); });
}

void TfrmMain::pickMember()
{
    Dataset *q = m_board->QryTemp;
    // With no current member row there is nothing to pick; the panel stays open.
    if (!q->active() || q->isEmpty())
        return;
    const QString code = q->asString(QStringLiteral("F_code"));
    ShowMember(code);
    hideMemberSearch();
}

// Card numbers and phones read whole; a long name is elided (whole as tooltip) rather than push
// the phone out of sight; the columns share what the panel has left.
void TfrmMain::sizeMemberColumns()
{
    // Every column starts at the width of its contents.
    DBGridEh5->resizeColumnsToContents();
    const int columns = DBGridEh5->model()->columnCount();
    // Each column is capped at a third of the viewport, but never below 120 px. For example, a 600
    // px viewport gives a cap of 200 and a 300 px viewport gives 120.
    const int most = std::max(120, DBGridEh5->viewport()->width() / 3);
    int used = 0;
    for (int c = 0; c < columns; ++c) {
        DBGridEh5->setColumnWidth(c, std::min(DBGridEh5->columnWidth(c), most));
        used += DBGridEh5->columnWidth(c);
    }
    // What is left is shared out, the rest of the division to the last column.
    const int left = DBGridEh5->viewport()->width() - used;
    // Example: a 600 px viewport with four columns using 510 leaves 90. Each column gains 22, and
    // the last gains 22+2=24. When the columns already fill the viewport, left is zero or less and
    // nothing changes.
    for (int c = 0; left > 0 && c < columns; ++c)
        DBGridEh5->setColumnWidth(c,
                                  DBGridEh5->columnWidth(c) + left / columns + (c == columns - 1 ? left % columns : 0));
}

void TfrmMain::hideMemberSearch()
{
    pCLT->hide();
    Edit1->setEnabled(true);
}

// Each total's text comes from a BoardStore helper reading QryMain1.
void TfrmMain::updateTotals1()
{
    const Dataset *q = m_board->QryMain1;
    lblJYcode1->setText(BoardStore::TotalCodeText(q));
    lblYSprice1->setText(BoardStore::TotalDueText(q));
    lblSSprice1->setText(BoardStore::TotalPaidText(q));
}

void TfrmMain::updateTotals2()
{
    // An empty list shows empty totals, never those of the order listed before.
    const Dataset *q = m_board->QryMain2;
    lblJYcode2->setText(BoardStore::TotalCodeText(q));
    lblYSprice2->setText(BoardStore::TotalDueText(q));
    lblSSprice2->setText(BoardStore::TotalPaidText(q));
}

void TfrmMain::Edit2Enter()
{
    // The trimmed text is the receipt code tried below and later located in the list.
    const QString text = Edit2->text().trimmed();
    bool scanned = false;
    // When the read fails, only the error message is shown and the list is left as it was.
    if (!boardRead([&] { scanned = m_board->OpenScannedOrder(text); }))
        return;
    if (!scanned) {
        // A receipt of an order already closed is told, not searched for.
        bool closed = false;
        // If this read fails, closed stays false and the list is still reopened below.
        boardRead([&] { closed = m_board->IsClosedOrder(text); });
        if (closed) {
            ShowMess(QStringLiteral("此订单已经取走！"), MessInfo);
            // The blocker keeps the clear from firing textChanged and so from reopening the list;
            // it is opened once, just below.
            const QSignalBlocker quiet(Edit2);
            Edit2->clear();
        }
        // The list is filtered by whatever Edit2 still holds: the typed text, or nothing after a
        // closed receipt.
        OpenOpenOrders();
        return;
    }
    // The pick-up action as its key runs it: only when permitted.
    pressKeyButton(sbBtn11);
    // Ready for the next receipt: the box empty, every open order listed, this one current.
    {
        const QSignalBlocker quiet(Edit2);
        Edit2->clear();
    }
    OpenOpenOrders();
    // The search is done after reopening, so the scanned order becomes the current row of the
    // refreshed list.
    boardRead([&] { m_board->QryMain2->locate(QStringLiteral("F_code"), text); });
}

void TfrmMain::RefreshShownMember()
{
    // A recharge, a new card or a deletion (here or at another counter) shows at once.
    QString stored;
    if (!boardRead([&] { stored = m_board->StoredCodeOfShownMember(); }))
        return;
    // When both the stored and the shown codes are the walk-in code, there is nothing to reread.
    if (stored.trimmed() == BoardStore::WalkInCode() && m_board->MemberCode().trimmed() == BoardStore::WalkInCode())
        return;
    // An empty stored code means the shown member no longer exists, so the walk-in customer is
    // shown instead.
    ShowMember(stored.isEmpty() ? BoardStore::WalkInCode() : stored);
}

void TfrmMain::runBoardReceive()
{
    // Nothing happens when no screen is registered under "301".
    ScreenOpener open = FindScreen(QStringLiteral("301"));
    if (!open)
        return;
    // No order for a member deleted meanwhile (it could never be saved); a new card's code
    // is the one the order takes.
    QString stored;
    if (!boardRead([&] { stored = m_board->StoredCodeOfShownMember(); }))
        return;
    // A member with no stored code gets no order: the message is shown and the panel falls back to
    // the walk-in customer.
    if (stored.isEmpty()) {
        ShowMess(QStringLiteral("此会员不存在！"), MessInfo);
        ShowMember(BoardStore::WalkInCode());
        return;
    }
    // When the stored code differs from the one shown, for example after a new card, the member is
    // shown again under the stored code before the order is made.
    if (stored != m_board->MemberCode())
        ShowMember(stored);
    const QString orderNo = m_board->NextOrderNumber(); // a failure abandons the action here
    // The new order's lines are opened under its number before the window opens. If the read
    // fails, the window never opens.
    if (!boardRead([&] { m_board->OpenNewOrderLines(orderNo); }))
        return;
    // The receiving window relinks the lines when it closes; should it fail, the board does.
    auto relink = qScopeGuard([this] {
        if (!m_board->OrderLinesLinked())
            boardRead([&] { m_board->RelinkOrderLines(); });
    });
    // The placement comes from the "301" entry, and Find's result is used directly, so that entry
    // must exist.
    ScreenCall call = screenCall(ActionTable::Find(QStringLiteral("301"))->placement);
    call.orderNo = orderNo;
    open(call);
    // Finish runs after the window closes. The relink guard runs later still, after the tab switch
    // below.
    ActionTable::Finish(*dmData, QStringLiteral("301"));
    if (RPClist->currentWidget() != ti301)
        RPClist->setCurrentWidget(ti301);
}

void TfrmMain::runBoardOrderAction(int code)
{
    ScreenOpener open = FindScreen(QString::number(code));
    if (!open)
        return;
    // For 302, an unopened order list is opened before switching tabs, so the check below sees the
    // orders.
    if (RPClist->currentWidget() != ti302) {
        if (code == 302 && !m_board->QryMain2->active())
            OpenOpenOrders();
        RPClist->setCurrentWidget(ti302);
    }
    // The check can return a message, a go-ahead or both. The message is shown even when the
    // action then goes ahead.
    const BoardStore::OrderCheck check = m_board->CheckOrderAction(code);
    if (!check.message.isEmpty())
        ShowMess(check.message, MessInfo);
    if (!check.proceed)
        return;
    const QString key = QString::number(code);
    const int placement = ActionTable::Find(key)->placement;
    // 309 opens its window over the whole order, without narrowing the lines to those still in the
    // shop.
    if (code == 309) {
        open(screenCall(placement));
        ActionTable::Finish(*dmData, key);
        return;
    }
    // The window works on the lines still in the shop; afterwards the grid shows them all.
    if (!boardRead([&] { m_board->OpenLinesInShop(); }))
        return;
    // The guard fires at function exit, after Finish has run, and puts every line back in the
    // grid. It also fires if opening the window throws.
    auto restore = qScopeGuard([this] { boardRead([&] { m_board->OpenAllLines(); }); });
    open(screenCall(placement));
    ActionTable::Finish(*dmData, key);
}
