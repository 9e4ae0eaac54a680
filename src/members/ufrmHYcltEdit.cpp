/*
 * One dialog both registers members and edits the member list's current row. Execute picks the
 * mode: new mode draws a fresh code from MemberStore and clears the boxes, while edit mode copies
 * the list row into the boxes and remembers it in m_shown. OK gathers the boxes into a
 * MemberRecord and lets MemberStore::Save validate and write it. In edit mode the record carries
 * the id and the row as read, so the store can report a member changed by another counter. After a
 * save afterSave runs, and the dialog then either clears for another new member or closes.
 */
#include "ufrmHYcltEdit.h"
#include "Clock.h"
#include "DataDm.h"
#include "DateTimePicker.h"
#include "MemberStore.h"
#include "Modal.h"
#include "SupportLib.h"
#include "WidgetSupport.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

TfrmHYcltEdit::TfrmHYcltEdit(QWidget *parent, int callerKind, Dataset *list)
    : TCounterDialog(parent), m_callerKind(callerKind), m_list(list)
{
    setObjectName(QStringLiteral("frmHYcltEdit"));
    setWindowTitle(QStringLiteral("洗衣店会员档案 - 新增"));

    NAMED(edtCode, this);
    // The code is never typed. It comes from NewCode in new mode or from the list row in edit
    // mode.
    edtCode->setReadOnly(true);
    edtCode->setFocusPolicy(Qt::NoFocus);
    NAMED(edtName, this);
    NAMED(RadioGroup1, this);
    NAMED(rbMale, QStringLiteral("男"), RadioGroup1);
    NAMED(rbFemale, QStringLiteral("女"), RadioGroup1);
    auto *sexLay = new QHBoxLayout(RadioGroup1);
    sexLay->setContentsMargins(6, 2, 6, 2);
    sexLay->addWidget(rbMale);
    sexLay->addWidget(rbFemale);
    sexLay->addStretch(1);
    NAMED(cbbType, this);
    cbbType->setEditable(true);
    // The type box accepts free text, and with no completer the typed text is not rewritten into a
    // listed type. Its list is reloaded from the types query each time it gains focus.
    cbbType->setCompleter(nullptr);
    RefillOnFocus(cbbType, *dmData, MemberStore::MemberTypesSql());
    NAMED(dtpCSdate, this);
    NAMED(edtPhone, this);
    NAMED(dtpBeginDate, this, false);
    NAMED(Memo1, this);
    Memo1->setTabChangesFocus(true);
    Memo1->setFixedHeight(56);
    NAMED(cbbHYjibie, this);
    // A stored level that no longer exists stays shown.
    RefillOnFocus(cbbHYjibie, *dmData, MemberStore::LevelNamesSql());
    NAMED(rceHYzheKou, this);
    // The discount box takes any value with two decimals and has no arrows. Picking a level
    // overwrites it (see levelChosen), but the clerk can still type another rate.
    rceHYzheKou->setRange(-1e9, 1e9);
    rceHYzheKou->setDecimals(2);
    rceHYzheKou->setButtonSymbols(QAbstractSpinBox::NoButtons);
    NAMED(edtHYpass, this);
    SetPasswordEcho(edtHYpass);
    NAMED(edtHYpass1, this);
    SetPasswordEcho(edtHYpass1);
    NAMED(cbFlag, QStringLiteral("        停    用"), this);
    NAMED(CheckBox1, QStringLiteral("连续新增"), this);
    // Continuous add starts ticked, so by default a new-member save clears the form for the next
    // member.
    CheckBox1->setChecked(true);

    NAMED(DBNavigator1, this);
    auto *navLay = new QHBoxLayout(DBNavigator1);
    navLay->setContentsMargins(0, 0, 0, 0);
    navLay->setSpacing(0);
    // Builds one flat, unfocusable navigator button, so Tab skips the navigator. The indexes later
    // passed to navigate follow these calls: first 0, prior 1, next 2, last 3.
    auto navButton = [this, navLay](QToolButton *&b, const char *name, QStyle::StandardPixmap icon,
                                    const QString &tip) {
        b = MakeNamed<QToolButton>(name, DBNavigator1);
        b->setIcon(style()->standardIcon(icon));
        b->setToolTip(tip);
        b->setFocusPolicy(Qt::NoFocus);
        navLay->addWidget(b);
    };
    navButton(nbFirst, "nbFirst", QStyle::SP_MediaSkipBackward, QStringLiteral("首项"));
    navButton(nbPrior, "nbPrior", QStyle::SP_MediaSeekBackward, QStringLiteral("前项"));
    navButton(nbNext, "nbNext", QStyle::SP_MediaSeekForward, QStringLiteral("后项"));
    navButton(nbLast, "nbLast", QStyle::SP_MediaSkipForward, QStringLiteral("末项"));

    NAMED(Button1, QStringLiteral("确定"), this);
    NAMED(Button2, QStringLiteral("取消"), this);
    Button1->setAutoDefault(false);
    Button2->setAutoDefault(false);

    auto *g = new QGridLayout;
    g->setHorizontalSpacing(8);
    auto label = [this](const QString &t) { return new QLabel(t, this); };
    g->addWidget(label(QStringLiteral("编    号：")), 0, 0);
    g->addWidget(edtCode, 0, 1);
    g->addWidget(label(QStringLiteral("姓    名：")), 0, 2);
    g->addWidget(edtName, 0, 3);
    g->addWidget(label(QStringLiteral("性    别：")), 1, 0);
    g->addWidget(RadioGroup1, 1, 1);
    g->addWidget(label(QStringLiteral("类    型：")), 1, 2);
    g->addWidget(cbbType, 1, 3);
    g->addWidget(label(QStringLiteral("生    日：")), 2, 0);
    g->addWidget(dtpCSdate, 2, 1);
    g->addWidget(label(QStringLiteral("电    话：")), 2, 2);
    g->addWidget(edtPhone, 2, 3);
    g->addWidget(label(QStringLiteral("注册日期：")), 3, 0);
    g->addWidget(dtpBeginDate, 3, 1);
    g->addWidget(label(QStringLiteral("会员级别：")), 3, 2);
    auto *levelRow = new QHBoxLayout;
    levelRow->addWidget(cbbHYjibie, 1);
    levelRow->addWidget(rceHYzheKou);
    levelRow->addWidget(label(QStringLiteral("折")));
    rceHYzheKou->setFixedWidth(56);
    cbbHYjibie->setMinimumContentsLength(8);
    g->addLayout(levelRow, 3, 3);
    g->addWidget(label(QStringLiteral("会员密码：")), 4, 0);
    g->addWidget(edtHYpass, 4, 1);
    g->addWidget(label(QStringLiteral("确认密码：")), 4, 2);
    g->addWidget(edtHYpass1, 4, 3);
    g->addWidget(label(QStringLiteral("备    注：")), 5, 0, Qt::AlignTop);
    g->addWidget(Memo1, 5, 1, 1, 3);
    g->addWidget(cbFlag, 6, 1);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(CheckBox1);
    bottom->addWidget(DBNavigator1);
    bottom->addStretch(1);
    bottom->addWidget(Button1);
    bottom->addWidget(Button2);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(g);
    lay->addSpacing(6);
    lay->addLayout(bottom);

    // Tab runs through the form pair by pair and ends on OK; the code box is left out because it
    // cannot take focus.
    setTabOrder(edtName, rbMale);
    setTabOrder(rbMale, cbbType);
    setTabOrder(cbbType, dtpCSdate);
    setTabOrder(dtpCSdate, edtPhone);
    setTabOrder(edtPhone, dtpBeginDate);
    setTabOrder(dtpBeginDate, cbbHYjibie);
    setTabOrder(cbbHYjibie, rceHYzheKou);
    setTabOrder(rceHYzheKou, edtHYpass);
    setTabOrder(edtHYpass, edtHYpass1);
    setTabOrder(edtHYpass1, Memo1);
    setTabOrder(Memo1, cbFlag);
    setTabOrder(cbFlag, Button1);

    OnClick(Button1, &TfrmHYcltEdit::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // Only a level picked from the list (activated) resets the discount; editing the box's text
    // does not.
    ConnectGuarded(cbbHYjibie, &QComboBox::activated, this, &TfrmHYcltEdit::levelChosen);
    OnClick(nbFirst, [this] { navigate(0); });
    OnClick(nbPrior, [this] { navigate(1); });
    OnClick(nbNext, [this] { navigate(2); });
    OnClick(nbLast, [this] { navigate(3); });
    setMinimumWidth(620);
}

int TfrmHYcltEdit::Execute(bool newMode)
{
    m_newMode = newMode;
    setWindowTitle(newMode ? QStringLiteral("洗衣店会员档案 - 新增") : QStringLiteral("洗衣店会员档案 - 修改"));
    // Continuous add and the navigator belong to the member list (kind 0) only. The first shows in
    // its new mode; the second shows in its edit mode, and only when a list was given.
    CheckBox1->setVisible(newMode && m_callerKind == 0);
    DBNavigator1->setVisible(!newMode && m_callerKind == 0 && m_list);
    // Guarded reports whether filling succeeded. If drawing the code or reading the row fails,
    // Execute returns Rejected without showing the dialog.
    bool ready = Guarded([&] {
        if (newMode) {
            edtCode->setText(MemberStore(*dmData).NewCode());
            ClearForm();
        } else {
            FillFromList();
        }
    });
    if (!ready)
        return QDialog::Rejected;
    edtName->setFocus();
    return ExecModal(this);
}

void TfrmHYcltEdit::ClearForm()
{
    const QDate today = Clock::today();
    edtName->clear();
    // A new member defaults to female, no birthday (the picker unchecked but set to today),
    // registration today, no level and a discount of 0.
    rbFemale->setChecked(true);
    cbbType->setEditText(QString());
    dtpCSdate->setChecked(false);
    dtpCSdate->setDate(today);
    edtPhone->clear();
    dtpBeginDate->setDate(today);
    Memo1->clear();
    // Clearing the level box also empties its list; RefillOnFocus loads the levels again when the
    // clerk enters the box.
    cbbHYjibie->clear();
    rceHYzheKou->setValue(0);
    edtHYpass->clear();
    edtHYpass1->clear();
    cbFlag->setChecked(false);
}

void TfrmHYcltEdit::FillFromList()
{
    if (!m_list)
        return;
    const MemberRecord r = MemberStore::RecordOf(*m_list);
    // m_shown keeps the whole record, including its id and the state as read, and Button1Click
    // hands both back to the save. Navigating replaces it.
    m_shown = r;
    edtCode->setText(r.code);
    edtName->setText(r.name);
    (r.sex == QStringLiteral("女") ? rbFemale : rbMale)->setChecked(true);
    cbbType->setEditText(r.type);
    // An invalid birthday leaves the picker unchecked, so saving again stores no birthday rather
    // than today's date.
    dtpCSdate->setChecked(r.birthday.isValid());
    dtpCSdate->setDate(r.birthday.isValid() ? r.birthday : Clock::today());
    edtPhone->setText(r.phone);
    dtpBeginDate->setDate(r.beginDate.isValid() ? r.beginDate : Clock::today());
    Memo1->setPlainText(r.memo);
    cbbHYjibie->clear();
    // Only the stored level goes into the list, which keeps a level that is no longer defined
    // visible until the clerk enters the box.
    if (!r.level.isEmpty())
        cbbHYjibie->addItem(r.level);
    rceHYzheKou->setValue(r.discount);
    // Both password boxes get the stored password, so a save that leaves them alone passes the
    // match check.
    edtHYpass->setText(r.password);
    edtHYpass1->setText(r.password);
    cbFlag->setChecked(r.disabled);
}

void TfrmHYcltEdit::levelChosen() { rceHYzheKou->setValue(MemberStore(*dmData).LevelRate(cbbHYjibie->currentText())); }

void TfrmHYcltEdit::navigate(int how)
{
    // Moving needs an open list. The boxes are then refilled from the new row, and anything typed
    // but not saved is dropped.
    if (!m_list || !m_list->active())
        return;
    switch (how) {
    case 0: m_list->first(); break;
    case 1: m_list->prior(); break;
    case 2: m_list->next(); break;
    default: m_list->last(); break;
    }
    FillFromList();
}

void TfrmHYcltEdit::Button1Click()
{
    MemberRecord rec;
    if (!m_newMode) {
        // The member the boxes show, checked against the row as it was read for them.
        rec.id = m_shown.id;
        rec.asRead = m_shown.asRead;
        // In edit mode with no member shown (id 0 or less), OK does nothing.
        if (rec.id <= 0)
            return;
    }
    rec.code = edtCode->text();
    rec.name = edtName->text();
    rec.sex = rbFemale->isChecked() ? QStringLiteral("女") : QStringLiteral("男");
    rec.type = cbbType->currentText();
    rec.phone = edtPhone->text();
    // An unchecked birthday leaves rec.birthday as a default QDate, which is invalid.
    if (dtpCSdate->checked())
        rec.birthday = dtpCSdate->date();
    rec.beginDate = dtpBeginDate->date();
    rec.memo = Memo1->toPlainText();
    rec.disabled = cbFlag->isChecked();
    rec.level = cbbHYjibie->currentText();
    rec.discount = rceHYzheKou->value();
    rec.password = edtHYpass->text();

    // The confirmation password goes to the store beside the record, and the store decides which
    // refusal applies. Each refusal keeps the dialog open with the boxes as typed.
    switch (MemberStore(*dmData).Save(rec, edtHYpass1->text())) {
    case MemberStore::SaveOutcome::EmptyName:
        ShowMess(QStringLiteral("当前会员名称不能为空！"), MessInfo);
        edtName->setFocus();
        return;
    case MemberStore::SaveOutcome::PasswordMismatch:
        ShowMess(QStringLiteral("会员密码跟确认密码不一致，请重新输入！"), MessQuestion);
        edtHYpass->setFocus();
        return;
    case MemberStore::SaveOutcome::Changed:
        // The boxes keep what was typed; the clerk reopens the member and enters it again.
        m_conflict = true;
        ShowMess(ChangedByOtherText, MessWarning);
        return;
    case MemberStore::SaveOutcome::Failed: ShowMess(SaveFailureText(), MessError); return;
    case MemberStore::SaveOutcome::Saved: break;
    }
    // The code box and SavedCode take the code rec holds once Save has returned.
    edtCode->setText(rec.code);
    m_savedCode = rec.code;
    if (afterSave)
        afterSave(rec, m_newMode);
    // Continuous add applies only to new members from the member list with the box ticked; every
    // other save closes the dialog.
    if (m_callerKind == 0 && m_newMode && CheckBox1->isChecked()) {
        // The next save draws its own code: the one shown is taken now.
        ClearForm();
        edtName->setFocus();
        return;
    }
    accept();
}

void TfrmHYcltEdit::EscapePressed()
{
    // Escape cancels only while Cancel is enabled.
    if (Button2->isEnabled())
        Button2->click();
}

void TfrmHYcltEdit::keyPressEvent(QKeyEvent *e)
{
    // Ctrl+S is consumed even when OK is disabled, so it never reaches the base dialog.
    if (e->key() == Qt::Key_S && (e->modifiers() & Qt::ControlModifier)) {
        if (Button1->isEnabled())
            Button1->click();
        return;
    }
    TCounterDialog::keyPressEvent(e);
}
