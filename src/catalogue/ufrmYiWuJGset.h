#pragma once
#include "CounterDialog.h"

class DBGridEh;
class Dataset;
class QComboBox;
class QLabel;
class QLineEdit;
class QStatusBar;
class QToolButton;

// The service price list: filtered by a text and a type prefix, with the editor, print,
// report design and export.
class TfrmYiWuJGset : public TCounterDialog {
    Q_OBJECT
public:
    explicit TfrmYiWuJGset(QWidget *parent = nullptr);

    QToolButton *sbAdd = nullptr, *sbEdit = nullptr, *sbDel = nullptr, *sbCopy = nullptr, *sbPrint = nullptr,
                *sbSet = nullptr, *sbExport = nullptr, *sbClose = nullptr, *sbFind = nullptr;
    QLabel *lblTitle = nullptr;
    QLineEdit *edtQryCode = nullptr;
    QComboBox *cbbFWtype = nullptr;
    DBGridEh *DBGridEh1 = nullptr;
    Dataset *QryPrice = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    QLabel *StatusPanel[3] = {};

    // Reopens the list for the filter boxes, on the code when given.
    void OpenList(const QString &moveTo = QString());

protected:
    void EscapePressed() override;
    void showEvent(QShowEvent *e) override;

private:
    void openEditor(int mode);
    void sbEditClick();
    void sbDelClick();
    void sbPrintClick();
    void showRowCount();

    bool m_shown = false;
};
