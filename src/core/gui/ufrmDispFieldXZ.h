#pragma once
#include <QDialog>
#include <QListWidget>
#include <QPushButton>

class DBGridEh;

// "字段列表": one ticked line per visible column; "确定" shows exactly the ticked ones.
class TFrmDispFieldXZ : public QDialog {
    Q_OBJECT
public:
    explicit TFrmDispFieldXZ(DBGridEh *grid, QWidget *parent = nullptr);
    void Apply();

    QListWidget *CheckListBox1;
    QPushButton *btnOK, *btnCancel;

private:
    DBGridEh *m_grid;
};
