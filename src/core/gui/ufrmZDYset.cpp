/*
 * Edits the settings slots: the eleven custom item names in slots 1 to 11, the decimal places of
 * quantity, price and amount in slots 12 to 14, and the default Chinese input method. The
 * constructor builds two tabs and ends by calling FormShow, which loads the current SettingSlots
 * and ImeName into the controls. Button2Click gathers the controls back into a slot array and
 * hands it to SettingsStore. Only when that save succeeds does it update ImeName, write it to the
 * settings file and close the dialog.
 */
#include "ufrmZDYset.h"
#include "DataDm.h"
#include "EventGuard.h"
#include "ImeControls.h"
#include "IniFile.h"
#include "PubUnit.h"
#include "SettingsStore.h"
#include "SupportLib.h"
#include "WidgetSupport.h"
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

TfrmZDYset::TfrmZDYset(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmZDYset"));
    setWindowTitle(QStringLiteral("自定义设置"));

    lblBanner = new QLabel(QStringLiteral("客服信息中的自定义项目，根据你的需要，可以自定义字段名称 \n"
                                          "字符项1--字符项5为文本型;  数值项1--数值项3为数值型;  \n"
                                          "日期项1--日期项3为日期型"),
                           this);
    lblBanner->setObjectName(QStringLiteral("lblBanner"));
    lblBanner->setFrameShape(QFrame::StyledPanel);
    lblBanner->setMargin(6);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    // "小数位数"
    auto *page1 = new QWidget;
    page1->setObjectName(QStringLiteral("TabSheet1"));
    auto makeSpin = [page1](const char *name) {
        auto *s = new QSpinBox(page1);
        s->setObjectName(QString::fromLatin1(name));
        // Decimal places run from 0 to 8; QSpinBox clamps any value outside that range when it is
        // set.
        s->setRange(0, 8);
        return s;
    };
    rsAmount = makeSpin("rsAmount");
    rsPrice = makeSpin("rsPrice");
    rsTotal = makeSpin("rsTotal");
    cbbImeName = new QComboBox(page1);
    cbbImeName->setObjectName(QStringLiteral("cbbImeName"));
    cbbImeName->setEditable(true);
    // Typed text is kept as the box's value but never added to the item list, which RefillOnFocus
    // rebuilds from the installed input methods.
    cbbImeName->setInsertPolicy(QComboBox::NoInsert);
    auto *form1 = new QFormLayout;
    form1->addRow(QStringLiteral("数    量："), rsAmount);
    form1->addRow(QStringLiteral("单    价："), rsPrice);
    form1->addRow(QStringLiteral("金    额："), rsTotal);
    auto *lay1 = new QVBoxLayout(page1);
    lay1->addLayout(form1);
    lay1->addWidget(new QLabel(QStringLiteral("默认中文输入法"), page1));
    lay1->addWidget(cbbImeName);
    lay1->addStretch();
    PageControl1->addTab(page1, QStringLiteral("小数位数"));

    // "自定义项目"
    auto *page2 = new QWidget;
    page2->setObjectName(QStringLiteral("TabSheet2"));
    auto *form2 = new QFormLayout(page2);
    // Each edit gets its form row as it is created, so the rows appear in the order of the calls
    // below, which is also the slot order nameField uses.
    auto makeEdit = [page2, form2](const char *name, const char *label) {
        auto *e = new QLineEdit(page2);
        e->setObjectName(QString::fromLatin1(name));
        SetImeMode(e, ImeMode::Chinese); // the names are typed in Chinese
        form2->addRow(QString::fromUtf8(label), e);
        return e;
    };
    edtZF1 = makeEdit("edtZF1", "字符项一：");
    edtZF2 = makeEdit("edtZF2", "字符项二：");
    edtZF3 = makeEdit("edtZF3", "字符项三：");
    edtZF4 = makeEdit("edtZF4", "字符项四：");
    edtZF5 = makeEdit("edtZF5", "字符项五：");
    edtSZ1 = makeEdit("edtSZ1", "数值项一：");
    edtSZ2 = makeEdit("edtSZ2", "数值项二：");
    edtSZ3 = makeEdit("edtSZ3", "数值项三：");
    edtRQ1 = makeEdit("edtRQ1", "日期项一：");
    edtRQ2 = makeEdit("edtRQ2", "日期项二：");
    edtRQ3 = makeEdit("edtRQ3", "日期项三：");
    PageControl1->addTab(page2, QStringLiteral("自定义项目"));

    Button2 = new QPushButton(QStringLiteral("确定"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button3 = new QPushButton(QStringLiteral("关闭"), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    // With neither button auto-default, pressing Enter in a field clicks neither of them; the
    // clerk has to press a button to save or close.
    Button2->setAutoDefault(false);
    Button3->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button2);
    buttons->addWidget(Button3);

    auto *lay = new QVBoxLayout(this);
    lay->addWidget(lblBanner);
    lay->addWidget(PageControl1);
    lay->addLayout(buttons);

    ConnectGuarded(Button2, &QPushButton::clicked, this, &TfrmZDYset::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &QDialog::reject);
    RefillOnFocus(cbbImeName, [] { return InstalledImeNames(); });

    FormShow();
}

QLineEdit *TfrmZDYset::nameField(int slot) const
{
    QLineEdit *const fields[] = {edtZF1, edtZF2, edtZF3, edtZF4, edtZF5, edtSZ1,
                                 edtSZ2, edtSZ3, edtRQ1, edtRQ2, edtRQ3};
    // Slots outside 1 to 11 give nullptr; the loops in this file only ask for 1 to 11.
    return slot >= 1 && slot <= 11 ? fields[slot - 1] : nullptr;
}

void TfrmZDYset::FormShow()
{
    ApplyImeToControls(this);
    cbbImeName->setEditText(ImeName);
    for (int i = 1; i <= 11; ++i)
        nameField(i)->setText(SettingSlots[i]);
    // Read as the login reads them: a missing or unusable value shows 2.
    rsAmount->setValue(TdmData::SlotDecimals(SettingSlots[12]));
    rsPrice->setValue(TdmData::SlotDecimals(SettingSlots[13]));
    rsTotal->setValue(TdmData::SlotDecimals(SettingSlots[14]));
}

void TfrmZDYset::Button2Click()
{
    // Starts from a copy of all current slots, so every slot this screen does not edit goes back
    // to the store unchanged.
    SlotArray values = SettingSlots;
    for (int i = 1; i <= 11; ++i)
        values[i] = nameField(i)->text();
    // Decimals are stored as text, e.g. 3 places as "3".
    values[12] = QString::number(rsAmount->value());
    values[13] = QString::number(rsPrice->value());
    values[14] = QString::number(rsTotal->value());
    QString error;
    if (SettingsStore(*dmData).Apply(values, &error) != SettingsStore::Outcome::Saved) {
        // The screen stays open with what was typed.
        ShowMess(error, MessError);
        return;
    }
    // The input method is taken only after the slots were saved; a failed save leaves ImeName and
    // the settings file untouched.
    ImeName = cbbImeName->currentText();
    // Without a settings file the choice lasts only for this run, held in ImeName.
    if (SettingsFile)
        SettingsFile->WriteString(QStringLiteral("Config"), QStringLiteral("CurImeName"), ImeName);
    ShowMess(QStringLiteral("当前软件设置更改成功！"), MessInfo);
    accept();
}
