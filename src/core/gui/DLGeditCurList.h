#pragma once
#include <QDialog>

class QLineEdit;
class QPushButton;

// "批量修改当前列": asks for the value written into the current column of the chosen rows.
class TDLGeditCurList : public QDialog {
    Q_OBJECT
public:
    explicit TDLGeditCurList(QWidget *parent = nullptr);

    // The typed text on "确定", an empty text on "取消" (an empty result changes nothing).
    static QString AskValue(QWidget *parent = nullptr);

    QLineEdit *edtCurValue = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
};
