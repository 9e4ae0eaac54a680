#pragma once
#include "CounterDialog.h"

class QTableWidget;
class QTableWidgetItem;
class QPushButton;

// Ticks several characteristics of one kind (accessories, defects) out of their list.
class TDLGselectCheckStr : public TCounterDialog {
    Q_OBJECT
public:
    TDLGselectCheckStr(const QStringList &names, const QString &current, QWidget *parent = nullptr);

    // The new text: the ticked names joined by "," after "确定", the current text after
    // "取消". With no names of the kind it says so and returns the current text.
    static QString Choose(const QString &current, int kind, const QString &caption, QWidget *parent = nullptr);

    // The ticked names in list order.
    QStringList Ticked() const;

    // The tick boxes in list order, two to a row.
    int Count() const { return m_count; }
    QTableWidgetItem *Item(int i) const;

    QTableWidget *clbItems = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

private:
    int m_count = 0;
};
