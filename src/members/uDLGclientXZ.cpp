/*
 * Modal member picker that returns a card number. The text boxes and the side list build a
 * MemberStore::PickerQueryText query, which opens QryClient in a read-only grid with footer
 * totals. Pick fills the side list, moves to a preselected code if the query is open, and runs the
 * dialog. It returns the chosen row's code, or the preselected code when the dialog is cancelled,
 * has no current row, or its setup fails. "新增会员" opens the member editor and afterwards requeries
 * and moves to the saved member.
 */
#include "uDLGclientXZ.h"
#include "DBGridEh.h"
#include "DataDm.h"
#include "DispFormPos.h"
#include "EventGuard.h"
#include "GridOps.h"
#include "MemberBoxes.h"
#include "MemberStore.h"
#include "Modal.h"
#include "WidgetSupport.h"
#include "ufrmHYcltEdit.h"
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TDLGclientXZ::TDLGclientXZ(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DLGclientXZ"));
    setWindowTitle(QStringLiteral("会员选择"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    NAMED(edtCode, this);
    NAMED(edtName, this);
    NAMED(edtPhone, this);
    NAMED(BitBtn3, QStringLiteral("查询"), this);
    BitBtn3->setAutoDefault(false);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("编    号："), this));
    top->addWidget(edtCode, 1);
    top->addWidget(new QLabel(QStringLiteral("姓    名："), this));
    top->addWidget(edtName, 1);
    top->addWidget(new QLabel(QStringLiteral("电    话："), this));
    top->addWidget(edtPhone, 1);
    top->addWidget(BitBtn3);

    NAMED(vleList, 0, 2, this);
    NAMED(cbbListType, this);
    SetUpMemberSideList(vleList, cbbListType);
    NAMED(Button1, QStringLiteral("刷新列表"), this);
    Button1->setAutoDefault(false);
    auto *side = new QVBoxLayout;
    side->addWidget(vleList, 1);
    side->addWidget(cbbListType);
    side->addWidget(Button1);

    // The dataset is parented to the dialog, so it lives exactly as long as the grid that shows
    // it.
    QryClient = new Dataset(&dmData->ADOcnn, QStringLiteral("QryClient"), this);
    NAMED(DBGridEh1, this);
    DBGridEh1->setReadOnly(true);
    DBGridEh1->setDataset(QryClient);
    struct Col {
        const char *field, *title;
        int width;
        bool sum;
    };
    // The sum flag only decides which columns get footer type 2. F_code's footer is set separately
    // to type 1 carrying the total label.
    const Col cols[] = {{"F_code", "编号", 120, false},       {"F_name", "姓名", 80, false},
                        {"F_sex", "性别", 40, false},         {"F_phone", "电话", 100, false},
                        {"F_HYjibie", "会员级别", 80, false}, {"F_HYzhekou", "会员折扣", 64, false},
                        {"F_HYjifen", "会员积分", 70, true},  {"F_XFprice", "消费金额", 80, true},
                        {"F_XFnum", "消费次数", 64, true},    {"F_YEprice", "卡上余额", 80, true},
                        {"F_type", "类型", 70, false},        {"F_memo1", "备注", 120, false}};
    for (const Col &c : cols) {
        DBGridColumn *col = DBGridEh1->addColumn(QString::fromLatin1(c.field), QString::fromUtf8(c.title), c.width);
        if (c.sum)
            col->setFooterType(2);
    }
    DBGridEh1->column(QStringLiteral("F_code"))->setFooterType(1);
    DBGridEh1->column(QStringLiteral("F_code"))->setFooterValue(QStringLiteral("合  计"));
    // Discount and points show up to six decimals with grouping; the money columns get their
    // formats from ApplyMoneyFormats.
    for (const char *f : {"F_HYzhekou", "F_HYjifen"}) {
        DBGridEh1->column(QString::fromLatin1(f))->setDisplayFormat(QStringLiteral(",0.######;-,0.######"));
        DBGridEh1->column(QString::fromLatin1(f))->setFooterDisplayFormat(QStringLiteral(",0.######;-,0.######"));
    }
    ApplyMoneyFormats(DBGridEh1, 2);

    NAMED(Button2, QStringLiteral("新增会员"), this);
    Button2->setAutoDefault(false);
    NAMED(BitBtn1, QStringLiteral("确定"), this);
    NAMED(BitBtn2, QStringLiteral("取消"), this);
    BitBtn1->setDefault(true);
    BitBtn2->setAutoDefault(false);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(Button2);
    bottom->addStretch(1);
    bottom->addWidget(BitBtn1);
    bottom->addWidget(BitBtn2);

    auto *body = new QHBoxLayout;
    body->addLayout(side);
    body->addWidget(DBGridEh1, 1);
    vleList->setFixedWidth(160);
    cbbListType->setFixedWidth(160);
    Button1->setFixedWidth(160);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addLayout(body, 1);
    lay->addLayout(bottom);

    // Every keystroke in any box requeries at once, so no search button press is needed.
    for (QLineEdit *e : {edtCode, edtName, edtPhone})
        ConnectGuarded(e, &QLineEdit::textChanged, this, &TDLGclientXZ::RunQuery);
    ConnectGuarded(BitBtn3, &QPushButton::clicked, this, &TDLGclientXZ::RunQuery);
    // Whichever cell is clicked, column 1 is made current, because QueryText reads the side value
    // from column 1 of the current row.
    ConnectGuarded(vleList, &QTableWidget::cellClicked, this, [this](int row, int) {
        vleList->setCurrentCell(row, 1);
        RunQuery();
    });
    ConnectGuarded(cbbListType, &QComboBox::activated, this, [this](int i) { BuildSideList(i); });
    ConnectGuarded(Button1, &QPushButton::clicked, this, [this] { BuildSideList(cbbListType->currentIndex()); });
    ConnectGuarded(Button2, &QPushButton::clicked, this, &TDLGclientXZ::Button2Click);
    // Double-clicking a row accepts the dialog with that row current.
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, &QDialog::accept);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    setMinimumSize(900, 500);
}

QString TDLGclientXZ::Pick(QWidget *parent, const QString &preselected)
{
    QString result = preselected;
    TDLGclientXZ dlg(parent);
    if (!Guarded([&] {
            dlg.BuildSideList(0);
            // locate runs only when building the side list left QryClient open.
            if (!preselected.isEmpty() && dlg.QryClient->active())
                dlg.QryClient->locate(QStringLiteral("F_code"), preselected);
        }))
        return result;
    DispFormPos(&dlg, 1);
    // The result is replaced only when the dialog is accepted and a row is current.
    if (ExecModal(&dlg) == QDialog::Accepted && !dlg.CurrentCode().isEmpty())
        result = dlg.CurrentCode();
    return result;
}

QString TDLGclientXZ::QueryText() const
{
    MemberPickFilter f;
    f.code = edtCode->text();
    f.name = edtName->text();
    f.phone = edtPhone->text();
    f.listType = m_listType;
    const int row = vleList->currentRow();
    // Row 0 and a missing cell leave sideValue empty, so no side condition is added.
    if (row > 0 && vleList->item(row, 1))
        f.sideValue = vleList->item(row, 1)->text();
    return MemberStore::PickerQueryText(f);
}

void TDLGclientXZ::RunQuery() { dmData->OpenQuery(QueryText(), QryClient); }

void TDLGclientXZ::BuildSideList(int listType)
{
    // Any value other than 1 becomes 0. The combo is only set when it differs, and setCurrentIndex
    // does not emit activated, so no loop back into this method arises.
    m_listType = listType == 1 ? 1 : 0;
    if (cbbListType->currentIndex() != m_listType)
        cbbListType->setCurrentIndex(m_listType);
    // The old rows are cleared before FillMemberSideList adds the values for the chosen list type.
    vleList->setRowCount(0);
    FillMemberSideList(vleList, m_listType, MemberStore(*dmData).SideListValues(m_listType), [this] { RunQuery(); });
}

QString TDLGclientXZ::CurrentCode() const
{
    // Empty when nothing is open or the result has no rows.
    if (!QryClient->active() || QryClient->isEmpty())
        return {};
    return QryClient->asString(QStringLiteral("F_code"));
}

void TDLGclientXZ::Button2Click()
{
    TfrmHYcltEdit editor(this, 1);
    // Uses saved.code rather than any typed code, because Save may have stored a different number.
    editor.afterSave = [this](const MemberRecord &saved, bool) {
        RunQuery();
        if (QryClient->active())
            QryClient->locate(QStringLiteral("F_code"), saved.code);
    };
    DispFormPos(&editor, 1);
    editor.Execute(true);
}
