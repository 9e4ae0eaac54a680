/*
 * Shows and edits the shop's particulars on two tabs, read from and written through ShopInfoStore.
 * The row as last read or saved is kept in m_read; a save starts from that copy and lays the edits
 * over it, so ShopInfoStore can check it and fields without an edit survive. "修改" reads the row
 * again, "重填" only empties the edits. Double clicks on the home page and email edits are caught by
 * an event filter and opened through OpenLink.
 */
#include "uFrmUserInfo.h"
#include "DataDm.h"
#include "ShopInfoStore.h"
#include "SupportLib.h"
#include "WidgetSupport.h"
#include <QDesktopServices>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

// A function-local static, so a caller may assign another opener to the returned reference and
// every later double click uses it.
std::function<void(const QUrl &)> &TFrmUserInfo::OpenLink()
{
    static std::function<void(const QUrl &)> open = [](const QUrl &u) { QDesktopServices::openUrl(u); };
    return open;
}

TFrmUserInfo::TFrmUserInfo(QWidget *parent) : TCounterDialog(parent)
{
    setObjectName(QStringLiteral("FrmUserInfo"));
    setWindowTitle(QStringLiteral("公司信息"));
    // Fixed in place: no title-bar buttons; "关闭" closes it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(480, 340);

    NAMED(pcInfo, this);
    auto *page1 = new QWidget(pcInfo);
    auto *page2 = new QWidget(pcInfo);
    pcInfo->addTab(page1, QStringLiteral("主要资料"));
    pcInfo->addTab(page2, QStringLiteral("其他资料"));

    auto *form1 = new QFormLayout(page1);
    // The edit pointer is taken by reference, so the member itself is set to the new named edit
    // before it is put in the form.
    auto add = [](QFormLayout *form, QLineEdit *&edit, const char *name, const QString &label, QWidget *page) {
        edit = MakeNamed<QLineEdit>(name, page);
        form->addRow(label, edit);
    };
    add(form1, edtCode, "edtCode", QStringLiteral("公司名称："), page1);
    add(form1, edtName, "edtName", QStringLiteral("联系地址："), page1);
    add(form1, edtManager, "edtManager", QStringLiteral("负责人："), page1);
    add(form1, edtPhone, "edtPhone", QStringLiteral("联系电话："), page1);
    add(form1, edtHandPhone, "edtHandPhone", QStringLiteral("手机："), page1);
    add(form1, edtHomePage, "edtHomePage", QStringLiteral("主页："), page1);
    add(form1, edtEmail, "edtEmail", QStringLiteral("电子邮箱："), page1);
    edtCode->setMaxLength(50);
    // The address edit takes at most 10 characters, against 50 for the name, manager and phones
    // and 255 for the home page and email.
    edtName->setMaxLength(10);
    for (QLineEdit *e : {edtManager, edtPhone, edtHandPhone})
        e->setMaxLength(50);
    for (QLineEdit *e : {edtHomePage, edtEmail})
        e->setMaxLength(255);
    edtHomePage->setToolTip(QStringLiteral("双击打开主页"));
    edtEmail->setToolTip(QStringLiteral("双击发送邮件"));

    auto *form2 = new QFormLayout(page2);
    add(form2, edtEnroler, "edtEnroler", QStringLiteral("注册法人："), page2);
    edtEnroler->setMaxLength(50);
    NAMED(mmoMem, page2);
    form2->addRow(QStringLiteral("公司简介："), mmoMem);

    NAMED(btnClear, QStringLiteral("重填"), this);
    NAMED(btnModify, QStringLiteral("修改"), this);
    NAMED(btnSave, QStringLiteral("保存"), this);
    NAMED(btnClose, QStringLiteral("关闭"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {btnClear, btnModify, btnSave, btnClose}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(pcInfo, 1);
    lay->addLayout(buttons);

    // Double clicks on these two edits reach eventFilter.
    edtHomePage->installEventFilter(this);
    edtEmail->installEventFilter(this);
    OnClick(btnClear, &TFrmUserInfo::btnClearClick);
    // Reads the stored row again, replacing any unsaved edits.
    OnClick(btnModify, &TFrmUserInfo::loadInfo);
    OnClick(btnSave, &TFrmUserInfo::btnSaveClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    // Loads at construction; with the guard a failing read leaves the dialog open with empty
    // edits.
    Guarded([this] { loadInfo(); });
}

void TFrmUserInfo::loadInfo()
{
    const ShopInfo s = ShopInfoStore::Load(*dmData);
    // The copy read is the base of the next save.
    m_read = s;
    edtCode->setText(s.code);
    edtName->setText(s.name);
    edtManager->setText(s.manager);
    edtPhone->setText(s.phone);
    edtHandPhone->setText(s.handPhone);
    edtHomePage->setText(s.homePage);
    edtEmail->setText(s.email);
    edtEnroler->setText(s.enroler);
    mmoMem->setPlainText(s.mem);
}

// Only the edits are emptied; m_read still holds the row as read, so a save after it is checked
// against that.
void TFrmUserInfo::btnClearClick()
{
    for (QLineEdit *e : {edtCode, edtName, edtManager, edtPhone, edtHandPhone, edtHomePage, edtEmail, edtEnroler})
        e->clear();
    mmoMem->clear();
}

void TFrmUserInfo::btnSaveClick()
{
    ShopInfo s = m_read; // the row as read, for the save's check
    s.code = edtCode->text();
    s.name = edtName->text();
    s.manager = edtManager->text();
    s.phone = edtPhone->text();
    s.handPhone = edtHandPhone->text();
    s.homePage = edtHomePage->text();
    s.email = edtEmail->text();
    s.enroler = edtEnroler->text();
    s.mem = mmoMem->toPlainText();
    // A failure reaches the guard; the fields keep their text. Changed by another counter
    // meanwhile, the clerk presses "修改" to read the particulars again.
    ShopInfoStore::Save(*dmData, s);
    // Reached only when Save returned, so the next save is checked against what was just written.
    m_read = s;
    ShowMess(QStringLiteral("当前软件设置更改成功！"), MessInfo);
}

void TFrmUserInfo::openHomePage()
{
    if (edtHomePage->text().trimmed().isEmpty())
        return;
    // The stored form keeps the shop's "http:\\"; a browser reads it with forward slashes.
    QString link = ShopInfoStore::HomePageText(edtHomePage->text());
    link.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // fromUserInput adds a scheme to text without one.
    OpenLink()(QUrl::fromUserInput(link));
}

void TFrmUserInfo::openEmail()
{
    // Nothing opens for an address ShopInfoStore does not accept, blank included.
    const QString address = edtEmail->text().trimmed();
    if (ShopInfoStore::IsValidEmail(address))
        OpenLink()(QUrl(QStringLiteral("mailto:") + address + QStringLiteral("?subject")));
}

bool TFrmUserInfo::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == edtHomePage)
            openHomePage();
        else if (watched == edtEmail)
            openEmail();
    }
    // The double click is never swallowed, so the edit still gets it after the link is opened.
    return TCounterDialog::eventFilter(watched, event);
}
