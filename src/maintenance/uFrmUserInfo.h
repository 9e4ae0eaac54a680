#pragma once
#include "CounterDialog.h"
#include "ShopInfoStore.h"
#include <QUrl>
#include <functional>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

// The shop's own particulars.
class TFrmUserInfo : public TCounterDialog {
    Q_OBJECT
public:
    explicit TFrmUserInfo(QWidget *parent = nullptr);

    // Opens a web or mail link with the desktop's program; tests replace it.
    static std::function<void(const QUrl &)> &OpenLink();

    QTabWidget *pcInfo = nullptr;
    QLineEdit *edtCode = nullptr;
    QLineEdit *edtName = nullptr;
    QLineEdit *edtManager = nullptr;
    QLineEdit *edtPhone = nullptr;
    QLineEdit *edtHandPhone = nullptr;
    QLineEdit *edtHomePage = nullptr;
    QLineEdit *edtEmail = nullptr;
    QLineEdit *edtEnroler = nullptr;
    QPlainTextEdit *mmoMem = nullptr;
    QPushButton *btnClear = nullptr;
    QPushButton *btnModify = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnClose = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void loadInfo();
    void btnClearClick();
    void btnSaveClick();
    void openHomePage();
    void openEmail();

    ShopInfo m_read; // the particulars as read or last stored
};
