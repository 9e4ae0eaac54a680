#pragma once
#include "CounterDialog.h"

class QCheckBox;
class QPushButton;

// Deletes whole groups of business data after a question.
class TFrmDataClear : public TCounterDialog {
    Q_OBJECT
public:
    explicit TFrmDataClear(QWidget *parent = nullptr);

    QCheckBox *cbClient = nullptr;  // 会员档案资料
    QCheckBox *cbCZrec = nullptr;   // 会员充值记录
    QCheckBox *cbSQbill = nullptr;  // 收取衣物记录
    QCheckBox *cbQYbill = nullptr;  // 取衣结单记录
    QCheckBox *cbYWcode = nullptr;  // 衣物特征资料
    QCheckBox *cbFWprice = nullptr; // 衣物服务价格
    QCheckBox *cbZheKou = nullptr;  // 会员等级折扣
    QCheckBox *cbCode = nullptr;    // 选项...
    QPushButton *btnAll = nullptr;
    QPushButton *btnNone = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnClose = nullptr;

private:
    QList<QCheckBox *> boxes() const;
    void btnOKClick();
};
