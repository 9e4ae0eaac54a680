#pragma once
#include "CounterDialog.h"

class DBGridEh;
class Dataset;
class QCheckBox;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QWidget;

// Member birthday reminder: members born in a chosen month, and members whose birthday falls
// within the next few days. Shown from the menu, or at start-up beside the main window.
class TfrmHYSRawoke : public TCounterDialog {
    Q_OBJECT
public:
    explicit TfrmHYSRawoke(QWidget *parent = nullptr);

    QTabWidget *PageControl1 = nullptr;
    QWidget *tsMonth = nullptr, *tsDay = nullptr;
    QSpinBox *rseDate1 = nullptr, *rseDate2 = nullptr;
    DBGridEh *DBGridEh1 = nullptr, *DBGridEh2 = nullptr;
    Dataset *QryMonth = nullptr, *QryDay = nullptr;
    QCheckBox *CheckBox1 = nullptr;
    QPushButton *Button4 = nullptr, *Button1 = nullptr, *Button2 = nullptr, *Button3 = nullptr;

    // Opens both lists with the boxes' values; a failing list stays empty, the other opens.
    void Refresh();
    // Members in either list (what the start-up reminder asks).
    bool HasMembers() const;

    void done(int result) override;

    // Placement fits a window to its size hint: the lists need room.
    QSize sizeHint() const override { return TCounterDialog::sizeHint().expandedTo(QSize(860, 480)); }

private:
    void FormShow();
    void Print();
    void Design();
    bool onMonthPage() const;
};
