#pragma once
#include "CounterDialog.h"

class QComboBox;
class QFileSystemModel;
class QLineEdit;
class QPushButton;
class QTreeView;

// Folder picker: a drive list, the folder tree and the chosen path.
class TDlgSelectPath : public TCounterDialog {
    Q_OBJECT
public:
    explicit TDlgSelectPath(const QString &path, QWidget *parent = nullptr);

    // The chosen path, trimmed, on "确定"; the given path on "取消".
    static QString Choose(const QString &path, QWidget *parent = nullptr);
    QString chosenPath() const;

    QComboBox *cbbDrive = nullptr;
    QTreeView *tvFolder = nullptr;
    QLineEdit *edtPath = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

private:
    void showDrive(const QString &drive);
    QFileSystemModel *m_model = nullptr;
};
