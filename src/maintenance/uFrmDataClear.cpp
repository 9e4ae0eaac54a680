/*
 * Deletes chosen groups of business data: eight check boxes, one per ClearStore group, are ticked,
 * and on "确定" after a question the ticked groups are handed to ClearStore::Clear. Each box's
 * position in boxes() is the number of its group, so that list ties the screen to the data
 * deleted. A database error during the clearing is reported as a failed connection, and anything
 * else as success. Ticking the member records also ticks their recharges.
 */
#include "uFrmDataClear.h"
#include "ClearStore.h"
#include "DataDm.h"
#include "SupportLib.h"
#include "WidgetSupport.h"
#include <QCheckBox>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFrmDataClear::TFrmDataClear(QWidget *parent) : TCounterDialog(parent)
{
    setObjectName(QStringLiteral("FrmDataClear"));
    setWindowTitle(QStringLiteral("数据清理"));
    resize(440, 270);

    auto *heading = new QLabel(QStringLiteral("数据清理"), this);
    QFont f = heading->font();
    // The heading stands six points above the dialog's font and is bold.
    f.setPointSize(f.pointSize() + 6);
    f.setBold(true);
    heading->setFont(f);
    auto *note =
        new QLabel(QStringLiteral("    清理掉不需要的数据，及测试数据，数据被清理将不能恢复，请做好备份"), this);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: #a00000;"));

    auto *group = new QGroupBox(this);
    auto *grid = new QGridLayout(group);
    NAMED(cbClient, QStringLiteral("会员档案资料"), group);
    NAMED(cbCZrec, QStringLiteral("会员充值记录"), group);
    NAMED(cbSQbill, QStringLiteral("收取衣物记录"), group);
    NAMED(cbQYbill, QStringLiteral("取衣结单记录"), group);
    NAMED(cbYWcode, QStringLiteral("衣物特征资料"), group);
    NAMED(cbFWprice, QStringLiteral("衣物服务价格"), group);
    NAMED(cbZheKou, QStringLiteral("会员等级折扣"), group);
    NAMED(cbCode, QStringLiteral("选项..."), group);
    const QList<QCheckBox *> all = boxes();
    // Two boxes to a row: box i goes to row i/2, column i%2, so cbFWprice at index 5 sits in row
    // 2, column 1.
    for (int i = 0; i < all.size(); ++i)
        grid->addWidget(all[i], i / 2, i % 2);

    NAMED(btnAll, QStringLiteral("全选"), this);
    NAMED(btnNone, QStringLiteral("不选"), this);
    NAMED(btnOK, QStringLiteral("确定"), this);
    NAMED(btnClose, QStringLiteral("关闭"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnAll);
    buttons->addWidget(btnNone);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnClose);
    for (QPushButton *b : {btnAll, btnNone, btnOK, btnClose})
        b->setAutoDefault(false);

    auto *lay = new QVBoxLayout(this);
    lay->addWidget(heading);
    lay->addWidget(note);
    lay->addWidget(group);
    lay->addStretch();
    lay->addLayout(buttons);

    // Recharges belong to the members: clearing one without the other leaves orphans.
    connect(cbClient, &QCheckBox::toggled, cbCZrec, &QCheckBox::setChecked);
    connect(btnAll, &QPushButton::clicked, this, [this] {
        for (QCheckBox *b : boxes())
            b->setChecked(true);
    });
    connect(btnNone, &QPushButton::clicked, this, [this] {
        for (QCheckBox *b : boxes())
            b->setChecked(false);
    });
    OnClick(btnOK, &TFrmDataClear::btnOKClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

// The order here is the group numbering: box i becomes ClearStore::Group(i), so reordering this
// list changes which data is deleted.
QList<QCheckBox *> TFrmDataClear::boxes() const
{
    return {cbClient, cbCZrec, cbSQbill, cbQYbill, cbYWcode, cbFWprice, cbZheKou, cbCode};
}

void TFrmDataClear::btnOKClick()
{
    if (ShowMess(QStringLiteral("数据清理，将删除所有列表框所选中的所有数据表的数据，\n"
                                "建议您在清理之前，备份当前数据，真的要清除当前数据吗？"),
                 MessQuestion) != 1)
        return;
    QList<ClearStore::Group> groups;
    const QList<QCheckBox *> all = boxes();
    // With nothing ticked the list is empty and is still passed to Clear.
    for (int i = 0; i < all.size(); ++i)
        if (all[i]->isChecked())
            groups << ClearStore::Group(i);
    try {
        ClearStore::Clear(*dmData, groups);
    } catch (const DbError &) {
        ShowMess(QStringLiteral("操作失败，请检查连接..."), MessError);
        return;
    }
    ShowMess(QStringLiteral("数据清理成功！"), MessInfo);
}
