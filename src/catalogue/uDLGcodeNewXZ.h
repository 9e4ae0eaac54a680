#pragma once
#include "CounterDialog.h"

class DBGridEh;
class Dataset;
class QComboBox;
class QLineEdit;
class QPushButton;

// Picks one option of a type for a combo box; options can be added on the spot.
class TDLGcodeNewXZ : public TCounterDialog {
    Q_OBJECT
public:
    TDLGcodeNewXZ(const QString &optionType, const QString &current, QWidget *parent = nullptr);
    ~TDLGcodeNewXZ() override;

    // Opens the chooser beside the combo box; the chosen text is selected in the box and
    // returned (empty when cancelled). Options added meanwhile reach the box's drop-down
    // either way.
    static QString Choose(const QString &optionType, QComboBox *combo, const QString &caption);

    QString Result() const { return m_result; }
    bool Added() const { return m_added; }

    QLineEdit *edtname = nullptr;
    QPushButton *btnQuery = nullptr;
    QPushButton *btnNew = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnClose = nullptr;
    DBGridEh *DBGridEh1 = nullptr;
    Dataset *QryCode = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void openFiltered();
    void btnNewClick();
    void btnOKClick();

    QString m_type;
    QString m_result;
    bool m_added = false;
};
