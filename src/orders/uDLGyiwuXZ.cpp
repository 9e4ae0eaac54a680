/*
 * Runs the garment picker over two datasets on the shared connection: m_catalogue, the price list
 * read again for the filter boxes and the selected type, and m_chosen, the lines chosen so far.
 * Execute loads the saved grid layout, has OrderStore open the scratch store, fills the type list
 * and opens the chosen lines. Choosing a catalogue row runs the line dialog in NewChosen mode from
 * the catalogue into m_chosen; on success the store marks the item chosen and the catalogue is
 * read again. Confirming appends every chosen line to the caller's order lines under the order
 * number. An application-wide event filter turns Enter and Space on the lists into choosing,
 * editing or moving on.
 */
#include "uDLGyiwuXZ.h"
#include "DBGridEh.h"
#include "DataDm.h"
#include "Dataset.h"
#include "GridOps.h"
#include "Modal.h"
#include "OrderStore.h"
#include "SupportLib.h"
#include "WidgetSupport.h"
#include "uDLGaddYWinfo.h"
#include "ufrmYiWuJGedit.h"
#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

TDLGyiwuXZ::TDLGyiwuXZ(QWidget *parent, Dataset *orderLines, const QString &orderNo)
    : TCounterDialog(parent), m_orderLines(orderLines), m_orderNo(orderNo)
{
    setObjectName(QStringLiteral("DLGyiwuXZ"));
    setWindowTitle(QStringLiteral("衣物选择"));
    // Both datasets have the dialog as parent, so they go when it goes.
    m_catalogue = new Dataset(&dmData->ADOcnn, QStringLiteral("QryPrice"), this);
    m_chosen = new Dataset(&dmData->ADOcnn, QStringLiteral("QryChosen"), this);

    NAMED(edtCode, this);
    NAMED(edtName, this);
    NAMED(edtMemo1, this);
    NAMED(sbFind, this);
    sbFind->setText(QStringLiteral("查询(F8)"));
    sbFind->setFocusPolicy(Qt::NoFocus);
    auto *filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("编    号："), this));
    filters->addWidget(edtCode, 1);
    filters->addWidget(new QLabel(QStringLiteral("名    称："), this));
    filters->addWidget(edtName, 1);
    filters->addWidget(new QLabel(QStringLiteral("备    注："), this));
    filters->addWidget(edtMemo1, 1);
    filters->addWidget(sbFind);

    // Two columns: the type name and its number; row 0 is always "全部" with 0, and the types read
    // from the store follow from 1.
    NAMED(vleList, 0, 2, this);
    vleList->setHorizontalHeaderLabels({QStringLiteral("类    型"), QStringLiteral("序号")});
    vleList->verticalHeader()->hide();
    vleList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vleList->setSelectionBehavior(QAbstractItemView::SelectRows);
    vleList->setSelectionMode(QAbstractItemView::SingleSelection);
    vleList->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    vleList->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    vleList->setFixedWidth(170);
    NAMED(Button1, QStringLiteral("刷新列表"), this);
    Button1->setAutoDefault(false);
    auto *left = new QVBoxLayout;
    left->addWidget(vleList, 1);
    left->addWidget(Button1);

    NAMED(DBGridEh1, this);
    DBGridEh1->setDataset(m_catalogue);
    DBGridEh1->setLayoutName(QStringLiteral("dlgyiwuxz"));
    const QList<QPair<QString, QString>> catalogueColumns{{"F_code", "编号"},     {"F_name", "名称"},
                                                          {"F_type", "类型"},     {"F_price", "价格"},
                                                          {"F_rate", "最低折扣"}, {"F_memo1", "备注"}};
    for (const auto &c : catalogueColumns)
        DBGridEh1->addColumn(c.first, c.second);
    // Money shown with a yuan sign, thousands separators, two to four decimals and a leading minus
    // for negatives.
    DBGridEh1->column(QStringLiteral("F_price"))->setDisplayFormat(QStringLiteral("￥,0.00##;-￥,0.00##"));
    DBGridEh1->setReadOnly(true);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setSelectionMode(QAbstractItemView::SingleSelection);

    NAMED(DBGridEh2, this);
    DBGridEh2->setDataset(m_chosen);
    const QList<QPair<QString, QString>> chosenColumns{
        {"F_YWcode", "编号"}, {"F_YWname", "名称"}, {"F_FWtype", "类型"}, {"F_YWguahao", "洗衣挂号"},
        {"F_pinPai", "品牌"}, {"F_fujian", "附件"}, {"F_xiaci", "瑕疵"},  {"F_yanse", "颜色"},
        {"F_amount", "数量"}, {"F_price", "单价"},  {"F_rate", "折扣"},   {"F_totalprice", "金额"},
        {"F_memo1", "备注"}};
    // Narrow enough that the amount stays in sight beside the catalogue.
    const QList<int> widths{55, 70, 45, 60, 55, 70, 70, 45, 40, 60, 40, 65, 80};
    // widths is matched to chosenColumns by index; both hold 13 entries.
    for (int i = 0; i < chosenColumns.size(); ++i)
        DBGridEh2->addColumn(chosenColumns[i].first, chosenColumns[i].second, widths[i]);
    DBGridEh2->setReadOnly(true);
    DBGridEh2->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh2->setSelectionMode(QAbstractItemView::SingleSelection);
    // One footer row: fixed text under the code column (type 1) and footer type 2 under quantity
    // and amount, the amount footer also in the money format.
    DBGridEh2->setFooterRowCount(1);
    DBGridEh2->column(QStringLiteral("F_YWcode"))->setFooterType(1);
    DBGridEh2->column(QStringLiteral("F_YWcode"))->setFooterValue(QStringLiteral("合  计"));
    DBGridEh2->column(QStringLiteral("F_amount"))->setFooterType(2);
    DBGridEh2->column(QStringLiteral("F_totalprice"))->setFooterType(2);
    for (const char *f : {"F_price", "F_totalprice"})
        DBGridEh2->column(QLatin1String(f))->setDisplayFormat(QStringLiteral("￥,0.00##;-￥,0.00##"));
    DBGridEh2->column(QStringLiteral("F_totalprice"))->setFooterDisplayFormat(QStringLiteral("￥,0.00##;-￥,0.00##"));
    // Kept hidden while nothing is chosen; Execute and ChooseCurrent show it once there is a line.
    DBGridEh2->hide();

    auto *grids = new QVBoxLayout;
    grids->addWidget(DBGridEh1, 3);
    grids->addWidget(DBGridEh2, 2);
    auto *middle = new QHBoxLayout;
    middle->addLayout(left);
    middle->addLayout(grids, 1);

    NAMED(BitBtn4, QStringLiteral("新增衣物"), this);
    NAMED(BitBtn1, QStringLiteral("确定"), this);
    NAMED(BitBtn2, QStringLiteral("关闭"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn4);
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    for (QPushButton *b : {BitBtn4, BitBtn1, BitBtn2})
        b->setAutoDefault(false);

    auto *lay = new QVBoxLayout(this);
    lay->addLayout(filters);
    lay->addLayout(middle, 1);
    lay->addLayout(buttons);

    // Every change of a filter box reads the list again.
    for (QLineEdit *e : {edtCode, edtName, edtMemo1})
        ConnectGuarded(e, &QLineEdit::textChanged, this, [this] { RefilterCatalogue(); });
    // LoadTypes raises m_loadingTypes while it clears and appends rows, since those fire selection
    // changes that would otherwise read the catalogue once per row.
    ConnectGuarded(vleList, &QTableWidget::itemSelectionChanged, this, [this] {
        if (!m_loadingTypes)
            RefilterCatalogue();
    });
    OnClick(Button1, [this] { LoadTypes(); });
    ConnectGuarded(DBGridEh1, &QAbstractItemView::doubleClicked, this, [this] { ChooseCurrent(); });
    ConnectGuarded(DBGridEh2, &QAbstractItemView::doubleClicked, this, [this] { EditChosen(); });
    // ShowMess returning 1 is taken as yes; only then is the layout stored under the same name
    // Execute loads.
    ConnectGuarded(DBGridEh1->saveLayoutAction(), &QAction::triggered, this, [this] {
        if (ShowMess(QStringLiteral("真的要保存当前网格设置吗？"), MessQuestion) == 1)
            SaveGridLayout(*dmData, DBGridEh1, QStringLiteral("dlgyiwuxz"));
    });
    // Tab leaves a list instead of walking its cells.
    for (QAbstractItemView *v : std::initializer_list<QAbstractItemView *>{vleList, DBGridEh1, DBGridEh2})
        v->setTabKeyNavigation(false);
    // Enter and Space on the lists act before the window's Enter-moves-focus sees them.
    qApp->installEventFilter(this);
    OnClick(BitBtn4, &TDLGyiwuXZ::BitBtn4Click);
    OnClick(BitBtn1, &TDLGyiwuXZ::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    setFixedSize(900, 600);
}

// The filter sits on the whole application, so it must come off here or qApp would keep calling
// into a destroyed dialog.
TDLGyiwuXZ::~TDLGyiwuXZ() { qApp->removeEventFilter(this); }

bool TDLGyiwuXZ::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses are looked at; all else goes to the base dialog.
    if (event->type() != QEvent::KeyPress)
        return TCounterDialog::eventFilter(watched, event);
    const auto *ke = static_cast<QKeyEvent *>(event);
    const bool enter = ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter;
    const bool space = ke->key() == Qt::Key_Space;
    // Keypad Enter carries KeypadModifier, so it is masked out and counts as plain Enter; Shift,
    // Ctrl or Alt with Enter or Space falls through.
    if ((!enter && !space) || (ke->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return TCounterDialog::eventFilter(watched, event);
    // Enter or Space on a catalogue row chooses it, as the double-click does.
    if (watched == DBGridEh1) {
        // Returning true eats the key, so the base dialog never moves focus on this Enter.
        Guarded([this] { ChooseCurrent(); });
        return true;
    }
    if (watched == DBGridEh2) {
        Guarded([this] { EditChosen(); });
        return true;
    }
    // Enter in the type list goes on to the catalogue as the list filtered it.
    if (watched == vleList && enter) {
        DBGridEh1->setFocus(Qt::TabFocusReason);
        // With no current cell, the first catalogue row becomes current so a second Enter chooses
        // it.
        if (!DBGridEh1->currentIndex().isValid() && m_catalogue->active() && !m_catalogue->isEmpty())
            DBGridEh1->setCurrentIndex(DBGridEh1->model()->index(0, 0));
        return true;
    }
    return TCounterDialog::eventFilter(watched, event);
}

bool TDLGyiwuXZ::Execute()
{
    // Guarded yields false when any step fails, and the picker is then never shown.
    bool ready = Guarded([&] {
        LoadGridLayout(*dmData, DBGridEh1, QStringLiteral("dlgyiwuxz"));
        OrderStore(*dmData).OpenScratch();
        LoadTypes();
        dmData->Open(*m_chosen, OrderStore::ChosenLinesSql());
    });
    if (!ready)
        return false;
    // The chosen grid is shown only when the opened chosen lines already hold rows.
    DBGridEh2->setVisible(!m_chosen->isEmpty());
    edtCode->setFocus();
    return ExecModal(this) == QDialog::Accepted;
}

void TDLGyiwuXZ::LoadTypes()
{
    // The "全部" row is added and selected with the flag down, so the catalogue is read once with no
    // type; the flag is raised again while types are appended. Types {A, B} give rows 全部/0, A/1,
    // B/2.
    m_loadingTypes = true;
    vleList->setRowCount(0);
    auto addRow = [this](const QString &name, int n) {
        const int r = vleList->rowCount();
        vleList->insertRow(r);
        vleList->setItem(r, 0, new QTableWidgetItem(name));
        vleList->setItem(r, 1, new QTableWidgetItem(QString::number(n)));
    };
    addRow(QStringLiteral("全部"), 0);
    vleList->selectRow(0);
    m_loadingTypes = false;
    RefilterCatalogue();
    m_loadingTypes = true;
    const QStringList types = dmData->TextColumn(OrderStore::TypesSql());
    for (int i = 0; i < types.size(); ++i)
        addRow(types[i], i + 1);
    m_loadingTypes = false;
}

// Prefers the row of the first selected item, else the current row; row 0 ("全部") or -1 (nothing)
// gives an empty type.
QString TDLGyiwuXZ::selectedType() const
{
    const int r = vleList->currentRow();
    const QList<QTableWidgetItem *> sel = vleList->selectedItems();
    const int row = sel.isEmpty() ? r : sel.first()->row();
    if (row <= 0)
        return QString();
    return vleList->item(row, 0)->text();
}

void TDLGyiwuXZ::RefilterCatalogue()
{
    CatalogueFilter f{edtCode->text(), edtName->text(), edtMemo1->text(), selectedType()};
    dmData->Open(*m_catalogue, OrderStore::CatalogueSql(f));
}

void TDLGyiwuXZ::ChooseCurrent()
{
    // Does nothing while the catalogue is closed or empty.
    if (!m_catalogue->active() || m_catalogue->isEmpty())
        return;
    TDLGaddYWinfo dialog(this);
    // A cancelled line leaves the item on offer.
    if (!dialog.Execute(TDLGaddYWinfo::NewChosen, m_catalogue, m_chosen))
        return;
    // A count of 1 means the line just added is the first, so the chosen grid appears now.
    if (m_chosen->recordCount() == 1)
        DBGridEh2->show();
    // The code is read before the catalogue is read again, while the cursor still sits on the
    // chosen item.
    OrderStore(*dmData).MarkChosen(m_catalogue->asString(QStringLiteral("F_code")));
    // The cursor goes back to the same index, clamped to the last row: choosing index 4 of five
    // rows and getting four rows back puts it on index 3.
    const int row = m_catalogue->recNo();
    RefilterCatalogue();
    if (!m_catalogue->isEmpty())
        m_catalogue->setRecNo(std::min(row, m_catalogue->recordCount() - 1));
}

void TDLGyiwuXZ::EditChosen()
{
    if (!m_chosen->active() || m_chosen->isEmpty())
        return;
    TDLGaddYWinfo dialog(this);
    // Source and target are both the chosen lines, and the dialog's result is not needed because
    // nothing else depends on it.
    dialog.Execute(TDLGaddYWinfo::EditChosen, m_chosen, m_chosen);
}

void TDLGyiwuXZ::BitBtn4Click()
{
    // After a saved new item, the catalogue is read again and the cursor moved to that item's
    // code.
    const TfrmYiWuJGedit::NewItem item = TfrmYiWuJGedit::AddForPicker(this);
    if (!item.saved)
        return;
    RefilterCatalogue();
    m_catalogue->locate(QStringLiteral("F_code"), item.code);
}

void TDLGyiwuXZ::BitBtn1Click()
{
    // The item code travels as F_YWcode; F_code on the order line is set to the order number
    // instead.
    static const char *copied[] = {"F_YWcode", "F_YWname", "F_FWtype",    "F_YWguahao", "F_pinPai",
                                   "F_yanse",  "F_fujian", "F_xiaci",     "F_memo1",    "F_price",
                                   "F_rate",   "F_amount", "F_totalprice"};
    // Walks the chosen lines by 0-based record number, appending and posting one order line for
    // each, so m_chosen ends on its last row.
    for (int r = 0; r < m_chosen->recordCount(); ++r) {
        m_chosen->setRecNo(r);
        m_orderLines->append();
        m_orderLines->setValue(QStringLiteral("F_code"), m_orderNo);
        for (const char *f : copied)
            m_orderLines->setValue(QLatin1String(f), m_chosen->value(QLatin1String(f)));
        m_orderLines->post();
    }
    accept();
}
