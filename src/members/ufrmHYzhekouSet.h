#pragma once
#include "CounterDialog.h"
#include "MemberStore.h"
#include <QDialog>

class DBGridEh;
class Dataset;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QToolButton;

// The member levels with their discount rates and points intervals.
class TfrmHYzhekouSet : public QDialog {
    Q_OBJECT
public:
    explicit TfrmHYzhekouSet(QWidget *parent = nullptr);

    // Reopens the list and moves to the level of this code.
    void OpenList(const QString &moveTo = QString());

    Dataset *QryZheKou = nullptr;
    QLabel *lblTitle = nullptr;
    QToolButton *sbAdd = nullptr, *sbEdit = nullptr, *sbDel = nullptr;
    DBGridEh *DBGridEh1 = nullptr;
    QStatusBar *StatusBar1 = nullptr;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void sbAddClick();
    void sbEditClick();
    void sbDelClick();
    bool m_shown = false;
};

// The level dialog: mode 1 new, mode 2 edits the screen's current level.
class TDLGaddSet2 : public TCounterDialog {
    Q_OBJECT
public:
    TDLGaddSet2(TfrmHYzhekouSet *screen, int mode);

    QLineEdit *edtCode = nullptr, *edtName = nullptr;
    QDoubleSpinBox *rceRate = nullptr, *rceBegin = nullptr, *rceEnd = nullptr;
    QPushButton *Button1 = nullptr, *Button2 = nullptr;

    // A save found the level changed or deleted by another counter: the screen's list is stale.
    bool HadConflict() const { return m_conflict; }

private:
    void Button1Click();
    TfrmHYzhekouSet *m_screen;
    int m_mode;
    LevelRecord m_shown; // mode 2: the level the boxes were filled from, as read
    bool m_conflict = false;
};
