#pragma once
#include "CounterDialog.h"
#include <functional>

class Dataset;
class QDoubleSpinBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QWidget;
class TDateTimePicker;
struct MemberFigures;

// The recharge dialog: records what the customer paid and what goes onto the card, and
// raises the balance by the credited amount. Fixed mode works on the member list's current
// member; free mode lets the clerk choose the member by code or through the picker.
class TfrmHYczEdit : public TCounterDialog {
    Q_OBJECT
public:
    TfrmHYczEdit(QWidget *parent = nullptr, bool fixedMode = false, Dataset *list = nullptr);
    ~TfrmHYczEdit() override;

    // Fills the boxes for the mode and shows the dialog modally.
    int Execute();
    // Shows the member of this code (when there is one); true when found.
    bool ShowMember(const QString &code);

    // Run after a successful save (fixed mode: the list reopens its recharges).
    std::function<void()> afterSave;
    int MemberId() const { return m_memberId; }

    QGroupBox *GroupBox1 = nullptr, *GroupBox2 = nullptr;
    QLineEdit *edtCode = nullptr, *edtName = nullptr, *edtPhone = nullptr, *ceXFprice = nullptr, *rceXFnum = nullptr,
              *ceYEprice = nullptr;
    QToolButton *sbFind = nullptr;
    TDateTimePicker *dtpDate = nullptr;
    QDoubleSpinBox *ceSKprice = nullptr, *ceSJprice = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QPushButton *Button1 = nullptr, *Button2 = nullptr;
    QWidget *dbnList = nullptr;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void EscapePressed() override;

private:
    void showFigures(const MemberFigures &m);
    void sbFindClick();
    void Button1Click();

    bool m_fixed;
    Dataset *m_list;
    int m_memberId = 0;
    QString m_shownCode; // the number of the member shown
};
