#pragma once
#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class LoginHost;

// The login dialog, at start-up or to change the operator (shift handover).
class TfrmOperLogin : public QDialog {
    Q_OBJECT
public:
    enum Mode { StartUp, ChangeOperator };
    TfrmOperLogin(Mode mode, LoginHost *host, QWidget *parent = nullptr);

    // Start-up mode: true when an operator is logged in; false means the program ends.
    static bool LoginAtStartUp(LoginHost *host, QWidget *parent = nullptr);
    // Change-operator mode: the new operator's name, or empty.
    static QString ChangeOperatorLogin(LoginHost *host, QWidget *parent = nullptr);

    int WrongCount() const { return m_wrong; }
    // Set when the dialog closed in a way that ends the program (start-up mode only).
    bool EndsProgram() const { return m_endProgram; }

    QLabel *lblHint = nullptr;
    QLabel *lblCaption = nullptr; // the caption, drawn by the dialog
    QComboBox *cbbOperName = nullptr;
    QLineEdit *edtPassWord = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

protected:
    void closeEvent(QCloseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void btnOKClick();
    void btnCancelClick();
    void finish(int result);

    Mode m_mode;
    LoginHost *m_host;
    int m_wrong = 0;
    bool m_endProgram = false;
    bool m_closing = false;
};
