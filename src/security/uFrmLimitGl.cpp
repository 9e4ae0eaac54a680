/*
 * Builds the operator editor: a name box that offers employee names, two password fields, a memo,
 * the two flags and a check list of every permission line OperatorStore offers. The constructor
 * loads the operator by id, keeps the record as read in m_loaded and its name in m_oldName, and
 * ticks the lines in its grantedAsRead. The save button passes the fields, the confirmation text,
 * the ticked lines, m_id and m_oldName to OperatorStore::Save, which makes every check; each
 * refusal shows its own message and leaves the dialog open. After a save, an editor for a new
 * operator clears itself for the next one, and an editor for an existing operator closes.
 */
#include "uFrmLimitGl.h"
#include "DataDm.h"
#include "OperatorStore.h"
#include "SupportLib.h"
#include "WidgetSupport.h"
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFrmLimitGl::TFrmLimitGl(int operatorId, QWidget *parent)
    // No title-bar buttons: the editor is left through its own buttons only.
    : TCounterDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("FrmLimitGl"));
    setWindowTitle(QStringLiteral("操作员"));

    cbbName = new QComboBox(this);
    cbbName->setObjectName(QStringLiteral("cbbName"));
    cbbName->setEditable(true);
    // A typed name stays in the edit text only and is never added to the combo's list.
    cbbName->setInsertPolicy(QComboBox::NoInsert);
    cbbName->installEventFilter(this);
    edtPassWord = new QLineEdit(this);
    edtPassWord->setObjectName(QStringLiteral("edtPassWord"));
    SetPasswordEcho(edtPassWord);
    edtPassWord1 = new QLineEdit(this);
    edtPassWord1->setObjectName(QStringLiteral("edtPassWord1"));
    SetPasswordEcho(edtPassWord1);
    memMem = new QPlainTextEdit(this);
    memMem->setObjectName(QStringLiteral("memMem"));
    // Tab leaves the memo instead of typing a tab character into it.
    memMem->setTabChangesFocus(true);
    cbFlag = new QCheckBox(QStringLiteral("用户禁用"), this);
    cbFlag->setObjectName(QStringLiteral("cbFlag"));
    cbxtFlag = new QCheckBox(QStringLiteral("只看到自己的客户"), this);
    cbxtFlag->setObjectName(QStringLiteral("cbxtFlag"));
    clbLimits = new QListWidget(this);
    clbLimits->setObjectName(QStringLiteral("clbLimits"));
    // The offered lines are the only permissions the editor can tick; loading and saving match
    // them by their exact text.
    for (const QString &line : OperatorStore(*dmData).OfferedPermissions()) {
        auto *item = new QListWidgetItem(line, clbLimits);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    auto makeButton = [this](const QString &text, const char *name) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        // With auto-default off, Enter in a field never presses a button such as "保存".
        b->setAutoDefault(false);
        return b;
    };
    btnAll = makeButton(QStringLiteral("全选"), "btnAll");
    btnClear = makeButton(QStringLiteral("清除"), "btnClear");
    btnSave = makeButton(QStringLiteral("保存"), "btnSave");
    btnClose = makeButton(QStringLiteral("关闭"), "btnClose");

    auto *fields = new QGridLayout;
    int row = 0;
    fields->addWidget(new QLabel(QStringLiteral("用户名称："), this), row, 0);
    fields->addWidget(cbbName, row++, 1);
    fields->addWidget(new QLabel(QStringLiteral("初始密码："), this), row, 0);
    fields->addWidget(edtPassWord, row++, 1);
    fields->addWidget(new QLabel(QStringLiteral("密码确认："), this), row, 0);
    fields->addWidget(edtPassWord1, row++, 1);
    fields->addWidget(new QLabel(QStringLiteral("详细描述："), this), row, 0, Qt::AlignTop);
    fields->addWidget(memMem, row++, 1);
    fields->addWidget(cbFlag, row++, 1);
    fields->addWidget(cbxtFlag, row++, 1);
    auto *limits = new QVBoxLayout;
    limits->addWidget(new QLabel(QStringLiteral("权限属性："), this));
    limits->addWidget(clbLimits);
    auto *tick = new QHBoxLayout;
    tick->addWidget(btnAll);
    tick->addWidget(btnClear);
    limits->addLayout(tick);
    auto *top = new QHBoxLayout;
    top->addLayout(fields);
    top->addLayout(limits);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnClose);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addLayout(buttons);

    connect(btnAll, &QPushButton::clicked, this, [this] { setAllChecked(true); });
    connect(btnClear, &QPushButton::clicked, this, [this] { setAllChecked(false); });
    OnClick(btnSave, &TFrmLimitGl::btnSaveClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // The employee names are read when the name box is entered, so new ones show at once.
    RefillOnFocus(cbbName, *dmData,
                  QStringLiteral("select distinct F_name from t_code where (F_name <> '') and F_type = 'empname' "));

    // Load returns id 0 when no row has that F_ID, so an operator that was deleted elsewhere (say
    // id 17) opens as an empty editor for a new operator, and Adding() is true.
    const OperatorRecord rec = operatorId > 0 ? OperatorStore(*dmData).Load(operatorId) : OperatorRecord{};
    m_loaded = rec;
    m_id = rec.id;
    m_oldName = rec.name;
    if (m_id <= 0) {
        clearFields();
        return;
    }
    // The stored password goes into both fields, so saving without retyping it passes the
    // confirmation.
    cbbName->setEditText(rec.name);
    edtPassWord->setText(rec.password);
    edtPassWord1->setText(rec.password);
    memMem->setPlainText(rec.memo);
    cbFlag->setChecked(rec.disabled);
    cbxtFlag->setChecked(rec.ownCustomersOnly);
    // A granted name with no matching offered line is left unticked and so is not among the lines
    // CheckedPermissions gives to Save.
    for (int i = 0; i < clbLimits->count(); ++i)
        clbLimits->item(i)->setCheckState(rec.grantedAsRead.contains(clbLimits->item(i)->text()) ? Qt::Checked
                                                                                                 : Qt::Unchecked);
}

QStringList TFrmLimitGl::CheckedPermissions() const
{
    QStringList l;
    for (int i = 0; i < clbLimits->count(); ++i)
        if (clbLimits->item(i)->checkState() == Qt::Checked)
            l << clbLimits->item(i)->text();
    return l;
}

void TFrmLimitGl::clearFields()
{
    cbbName->setEditText(QString());
    edtPassWord->clear();
    edtPassWord1->clear();
    memMem->clear();
    cbFlag->setChecked(false);
    cbxtFlag->setChecked(false);
    setAllChecked(false);
}

void TFrmLimitGl::setAllChecked(bool on)
{
    for (int i = 0; i < clbLimits->count(); ++i)
        clbLimits->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

void TFrmLimitGl::btnSaveClick()
{
    OperatorRecord rec;
    rec.name = cbbName->currentText();
    rec.password = edtPassWord->text();
    rec.memo = memMem->toPlainText();
    rec.disabled = cbFlag->isChecked();
    rec.ownCustomersOnly = cbxtFlag->isChecked();
    // For a new operator asRead and grantedAsRead stay empty, because there is no stored row to
    // match.
    if (!Adding()) {
        rec.asRead = m_loaded.asRead;
        rec.grantedAsRead = m_loaded.grantedAsRead;
    }
    // m_id and m_oldName stay as loaded, so after a rename the old name's rows are still the ones
    // Save replaces.
    switch (OperatorStore(*dmData).Save(rec, edtPassWord1->text(), CheckedPermissions(), m_id, m_oldName)) {
    case OperatorStore::SaveOutcome::EmptyName:
        ShowMess(QStringLiteral("操作员名称不能为空！"), MessInfo);
        cbbName->setFocus();
        return;
    case OperatorStore::SaveOutcome::ControlCharacters:
        ShowMess(QStringLiteral("名称中不能含有控制字符！"), MessInfo);
        cbbName->setFocus();
        return;
    case OperatorStore::SaveOutcome::PasswordMismatch:
        ShowMess(QStringLiteral("验正码不正确，请重新确认输入！"), MessInfo);
        edtPassWord1->setFocus();
        return;
    case OperatorStore::SaveOutcome::DuplicateName:
        ShowMess(QStringLiteral("操作员名称重复，请重新输入！"), MessInfo);
        cbbName->setFocus();
        return;
    case OperatorStore::SaveOutcome::Changed:
        // The fields keep what was typed; the clerk reopens the operator and enters it again.
        m_conflict = true;
        ShowMess(ChangedByOtherText, MessWarning);
        return;
    case OperatorStore::SaveOutcome::Failed: ShowMess(SaveFailureText(), MessError); return;
    case OperatorStore::SaveOutcome::Saved: break;
    }
    // The signal goes out before the fields are cleared or the dialog closes, so the list reopens
    // on the trimmed name while the editor is still shown.
    Q_EMIT saved(rec.name.trimmed());
    // m_id does not change on save, so an editor for a new operator stays in adding mode and each
    // later save adds another operator.
    if (Adding()) {
        // Ready for the next operator.
        clearFields();
        cbbName->setFocus();
    } else {
        accept();
    }
}
