/*
 * Edits the code and name of one characteristic row of a given kind in a small modal dialog. The
 * constructor fills both boxes from the row it is given and chooses the edit or new caption for
 * the kind by the row's id. The code box is read-only, so only the name is typed. Button1Click
 * hands the kind, both texts and the original row to CharacteristicStore::Save and turns each
 * outcome into a message with focus, or into a stored code and accept. Callers read SavedCode and
 * HadConflict once the dialog has closed.
 */
#include "uDLGaddSet1.h"
#include "CharacteristicStore.h"
#include "Connection.h"
#include "DataDm.h"
#include "SupportLib.h"
#include "WidgetSupport.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TDLGaddSet1::TDLGaddSet1(int kind, const CharacteristicRow &row, QWidget *parent)
    : TCounterDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_kind(kind), m_row(row)
{
    setObjectName(QStringLiteral("DLGaddSet1"));
    const CharacteristicKind &k = CharacteristicStore::Texts(kind);
    // An id above zero takes editCaption; id 0, as a new row arrives, or any negative id takes
    // newCaption.
    setWindowTitle(row.id > 0 ? k.editCaption : k.newCaption);
    NAMED(edtCode, this);
    NAMED(edtName, this);
    NAMED(Button1, QStringLiteral("确定"), this);
    NAMED(Button2, QStringLiteral("取消"), this);
    // With auto-default off, a focused button does not become the default button that Enter would
    // press.
    Button1->setAutoDefault(false);
    Button2->setAutoDefault(false);
    // The code only shows: the dialog starts in the name box, and Tab passes the code by.
    edtCode->setReadOnly(true);
    edtCode->setFocusPolicy(Qt::NoFocus);
    edtCode->setText(row.code);
    edtName->setText(row.name);
    edtName->setMinimumWidth(200);

    auto *g = new QGridLayout;
    g->addWidget(new QLabel(QStringLiteral("编    号："), this), 0, 0);
    g->addWidget(edtCode, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("名    称："), this), 1, 0);
    g->addWidget(edtName, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(g);
    lay->addLayout(buttons);
    setFocusProxy(edtName);

    OnClick(Button1, &TDLGaddSet1::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TDLGaddSet1::Button1Click()
{
    // Save gets the row as the constructor received it, beside the typed texts, so it can report
    // Changed instead of writing; only Saved falls through the switch below.
    const auto r = CharacteristicStore(*dmData).Save(m_kind, edtCode->text(), edtName->text(), m_row);
    switch (r.outcome) {
    case CharacteristicStore::Outcome::EmptyCode:
        ShowMess(QStringLiteral("编号不能为空！"), MessInfo);
        edtCode->setFocus();
        return;
    case CharacteristicStore::Outcome::EmptyName:
        ShowMess(QStringLiteral("名称不能为空！"), MessInfo);
        edtName->setFocus();
        return;
    case CharacteristicStore::Outcome::Changed:
        // The boxes keep what was typed.
        m_conflict = true;
        ShowMess(ChangedByOtherText, MessWarning);
        return;
    case CharacteristicStore::Outcome::Failed: ShowMess(SaveFailureText(), MessError); return;
    case CharacteristicStore::Outcome::Saved: break;
    }
    // The code Save returns is written back and kept in m_savedCode, so SavedCode reports what was
    // stored even if it differs from the code shown.
    edtCode->setText(r.code);
    m_savedCode = r.code;
    accept();
}
