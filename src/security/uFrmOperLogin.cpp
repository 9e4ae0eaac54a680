/*
 * Shows the login dialog, both at start-up and when the operator is changed. "确定" asks
 * OperatorStore::CheckLogin for a verdict and, on Ok, CompleteLogin makes that operator current.
 * Wrong passwords are counted in m_wrong, and the fourth one closes the dialog as rejected; in
 * start-up mode it also sets m_endProgram. Both buttons and Esc leave through finish, which sets
 * m_closing, the only flag that lets closeEvent accept a close. The two static helpers run the
 * dialog modally and turn its result into a bool or the new operator's name.
 */
#include "uFrmOperLogin.h"
#include "DataDm.h"
#include "EnterMovesFocus.h"
#include "EventGuard.h"
#include "IniFile.h"
#include "Modal.h"
#include "OperatorStore.h"
#include "PubUnit.h"
#include "SupportLib.h"
#include "WidgetSupport.h"
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TfrmOperLogin::TfrmOperLogin(Mode mode, LoginHost *host, QWidget *parent)
    // No title bar of the window manager's: some draw close and system buttons on any title
    // bar, whatever the window asks for. The dialog draws its own caption instead.
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_mode(mode), m_host(host)
{
    setObjectName(QStringLiteral("frmOperLogin"));
    setWindowTitle(QStringLiteral("登录窗口"));
    // The frameless window has no border of its own, so the style sheet draws one.
    setStyleSheet(QStringLiteral("#frmOperLogin { border: 1px solid #3a5f95; }"));
    // The caption is made from the window title set just above, so the title must be set first.
    lblCaption = new QLabel(windowTitle(), this);
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    lblCaption->setAlignment(Qt::AlignCenter);
    lblCaption->setMinimumHeight(24);
    lblCaption->setStyleSheet(QStringLiteral("background: #5b84c2; color: white; font-weight: bold;"));

    lblHint = new QLabel(QStringLiteral("请输入正确的操作员编号及密码，系统超级用户“admin”，系统初始密码为空："), this);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    lblHint->setWordWrap(true);

    cbbOperName = new QComboBox(this);
    cbbOperName->setObjectName(QStringLiteral("cbbOperName"));
    cbbOperName->setEditable(true);
    cbbOperName->setInsertPolicy(QComboBox::NoInsert);
    edtPassWord = new QLineEdit(this);
    edtPassWord->setObjectName(QStringLiteral("edtPassWord"));
    SetPasswordEcho(edtPassWord);

    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Enter is handled per control (EnterMovesFocus), never by a default button.
    btnOK->setAutoDefault(false);
    btnCancel->setAutoDefault(false);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("操作员："), this), 0, 0);
    grid->addWidget(cbbOperName, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("密  码："), this), 1, 0);
    grid->addWidget(edtPassWord, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(1, 1, 1, 1);
    outer->setSpacing(0);
    outer->addWidget(lblCaption);
    auto *lay = new QVBoxLayout;
    outer->addLayout(lay);
    lay->setContentsMargins(10, 8, 10, 10);
    lay->addWidget(lblHint);
    lay->addLayout(grid);
    lay->addLayout(buttons);
    setMinimumWidth(380);
    // Tab goes name, password, OK, Cancel, the same order Enter moves through.
    setTabOrder(cbbOperName, edtPassWord);
    setTabOrder(edtPassWord, btnOK);
    setTabOrder(btnOK, btnCancel);

    ConnectGuarded(btnOK, &QPushButton::clicked, this, &TfrmOperLogin::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmOperLogin::btnCancelClick);
    new EnterMovesFocus(this);

    cbbOperName->addItems(OperatorStore(*dmData).LoginNames());
    // Without a settings file, the name box starts empty.
    const QString last =
        SettingsFile ? SettingsFile->ReadString(QStringLiteral("Config"), QStringLiteral("CurOperName")) : QString();
    cbbOperName->setEditText(last);

    // The size is fixed before centring, so frameGeometry already holds the final size; with no
    // primary screen the dialog keeps its default position.
    adjustSize();
    if (QScreen *s = QGuiApplication::primaryScreen()) {
        QRect g = frameGeometry();
        g.moveCenter(s->availableGeometry().center());
        move(g.topLeft());
    }
}

void TfrmOperLogin::btnOKClick()
{
    const QString name = cbbOperName->currentText();
    switch (OperatorStore(*dmData).CheckLogin(name, edtPassWord->text())) {
    case OperatorStore::LoginCheck::EmptyName:
        ShowMess(QStringLiteral("请选择用户！"), MessInfo);
        cbbOperName->setFocus();
        return;
    case OperatorStore::LoginCheck::NoSuchOperator:
        // Not a wrong password: the counter stays.
        ShowMess(QStringLiteral("此操作员并不存在，请重新选择操作员！"), MessInfo);
        cbbOperName->setFocus();
        return;
    case OperatorStore::LoginCheck::WrongPassword:
        // The count lasts for the dialog's lifetime: the first three wrong passwords (m_wrong 1 to
        // 3) only show the message, and the fourth closes the dialog.
        ++m_wrong;
        if (m_wrong < 4) {
            ShowMess(QStringLiteral("用户名或密码不正确，请重新输入！"), MessInfo);
            return;
        }
        if (m_mode == StartUp) {
            dmData->WriteLog(QStringLiteral("登录失败！"));
            ShowMess(QStringLiteral("非法操作员!"), MessError);
            // Only start-up mode ends the program; in change mode the previous operator stays
            // current.
            m_endProgram = true;
        } else {
            dmData->WriteLog(QStringLiteral("更换操作员失败！"));
            ShowMess(QStringLiteral("更换操作员失败!"), MessError);
        }
        finish(QDialog::Rejected);
        return;
    case OperatorStore::LoginCheck::Ok:
        OperatorStore(*dmData).CompleteLogin(name, m_host);
        finish(QDialog::Accepted);
        return;
    }
}

void TfrmOperLogin::btnCancelClick()
{
    // Cancel at start-up ends the program; when changing the operator it only closes the dialog.
    m_endProgram = m_mode == StartUp;
    finish(QDialog::Rejected);
}

void TfrmOperLogin::finish(int result)
{
    // The flag is set before done so that closeEvent lets through the close this call leads to.
    m_closing = true;
    done(result);
}

void TfrmOperLogin::closeEvent(QCloseEvent *e)
{
    // Alt+F4 and the window manager's close are swallowed: only the two buttons leave.
    if (!m_closing)
        e->ignore();
}

void TfrmOperLogin::keyPressEvent(QKeyEvent *e)
{
    // Esc means "取消", with its consequences; the dialog never closes around them.
    if (e->key() == Qt::Key_Escape) {
        btnCancelClick();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool TfrmOperLogin::LoginAtStartUp(LoginHost *host, QWidget *parent)
{
    TfrmOperLogin dlg(StartUp, host, parent);
    // true only through the Ok path, the only one that accepts the dialog.
    return ExecModal(&dlg) == QDialog::Accepted && !dlg.EndsProgram();
}

QString TfrmOperLogin::ChangeOperatorLogin(LoginHost *host, QWidget *parent)
{
    TfrmOperLogin dlg(ChangeOperator, host, parent);
    // CurOperName is read after CompleteLogin has set it; cancel or a fourth wrong password gives
    // an empty string.
    return ExecModal(&dlg) == QDialog::Accepted ? CurOperName : QString();
}
