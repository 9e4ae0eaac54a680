#pragma once
#include "CounterDialog.h"
#include "MemberStore.h"
#include <functional>

class Dataset;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class QWidget;
class TDateTimePicker;

// The member editor: registers a new member or changes the member list's current one.
// Caller kind 0 is the member list (new or edit, with continuous add and the navigator),
// 1 the member picker, 2 the main window (new only).
class TfrmHYcltEdit : public TCounterDialog {
    Q_OBJECT
public:
    // list: the member list's query (kind 0), whose current row edit mode shows and saves.
    explicit TfrmHYcltEdit(QWidget *parent = nullptr, int callerKind = 0, Dataset *list = nullptr);

    // Sets the caption, fills the boxes and shows the dialog modally.
    int Execute(bool newMode);
    // Puts the boxes in the state of a new member (code box untouched).
    void ClearForm();
    // Fills the boxes from the list's current row.
    void FillFromList();

    // Run after each successful save (the caller refreshes its list).
    std::function<void(const MemberRecord &saved, bool newMode)> afterSave;

    int CallerKind() const { return m_callerKind; }
    bool IsNewMode() const { return m_newMode; }
    // The code of the last member saved.
    QString SavedCode() const { return m_savedCode; }
    // A save found the member changed or deleted by another counter: the caller's list is stale.
    bool HadConflict() const { return m_conflict; }

    QLineEdit *edtCode = nullptr, *edtName = nullptr, *edtPhone = nullptr, *edtHYpass = nullptr, *edtHYpass1 = nullptr;
    QGroupBox *RadioGroup1 = nullptr;
    QRadioButton *rbMale = nullptr, *rbFemale = nullptr;
    QComboBox *cbbType = nullptr, *cbbHYjibie = nullptr;
    TDateTimePicker *dtpCSdate = nullptr, *dtpBeginDate = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QDoubleSpinBox *rceHYzheKou = nullptr;
    QCheckBox *cbFlag = nullptr, *CheckBox1 = nullptr;
    QWidget *DBNavigator1 = nullptr;
    QToolButton *nbFirst = nullptr, *nbPrior = nullptr, *nbNext = nullptr, *nbLast = nullptr;
    QPushButton *Button1 = nullptr, *Button2 = nullptr;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void EscapePressed() override;

private:
    void Button1Click();
    void levelChosen();
    void navigate(int how);

    int m_callerKind;
    Dataset *m_list;
    bool m_newMode = true;
    QString m_savedCode;
    MemberRecord m_shown; // the member the boxes were filled from, as read
    bool m_conflict = false;
};
