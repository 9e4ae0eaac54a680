#pragma once
#include "CounterDialog.h"
#include "OperatorStore.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

// The operator editor with the permission check list.
class TFrmLimitGl : public TCounterDialog {
    Q_OBJECT
public:
    // id 0 opens for a new operator.
    explicit TFrmLimitGl(int operatorId, QWidget *parent = nullptr);

    bool Adding() const { return m_id <= 0; }
    // A save found the operator changed or deleted by another counter.
    bool HadConflict() const { return m_conflict; }
    // Ticked permission lines, in list order.
    QStringList CheckedPermissions() const;

    QComboBox *cbbName = nullptr;
    QLineEdit *edtPassWord = nullptr;
    QLineEdit *edtPassWord1 = nullptr;
    QPlainTextEdit *memMem = nullptr;
    QCheckBox *cbFlag = nullptr;
    QCheckBox *cbxtFlag = nullptr;
    QListWidget *clbLimits = nullptr;
    QPushButton *btnAll = nullptr;
    QPushButton *btnClear = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnClose = nullptr;

Q_SIGNALS:
    // After each successful save, with the saved name.
    void saved(const QString &name);

private:
    void clearFields();
    void setAllChecked(bool on);
    void btnSaveClick();

    int m_id = 0;
    QString m_oldName;
    OperatorRecord m_loaded; // the edited operator as read
    bool m_conflict = false;
};
