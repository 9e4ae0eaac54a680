#pragma once
#include "CounterDialog.h"
#include <functional>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

// Backup folder, automatic-backup choice, backup and restore.
class TFrmDataBack : public TCounterDialog {
    Q_OBJECT
public:
    explicit TFrmDataBack(QWidget *parent = nullptr);

    // What "是" to the restart question after a restore does: ends the program.
    static std::function<void()> &EndProgram();

    QGroupBox *gbBackPath = nullptr;
    QLineEdit *edtBackPath = nullptr;
    QToolButton *sbBrowse = nullptr;
    QGroupBox *rgAutoBack = nullptr;
    QRadioButton *rbAuto[4] = {};
    QPushButton *btnBackup = nullptr;
    QPushButton *btnRestore = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnClose = nullptr;

    int autoChoice() const;

private:
    void sbBrowseClick();
    void btnOKClick();
    void btnBackupClick();
    void btnRestoreClick();
    void restore();
};

// Action "压缩修复数据": compacts the connected database and reports it.
void CompactDatabaseAction();
