#pragma once
#include <QDialog>

class DBGridEh;
class Dataset;
class QCheckBox;
class QPlainTextEdit;
class QPushButton;

// The operator list: add, edit and delete operators.
class TfrmOperGl : public QDialog {
    Q_OBJECT
public:
    explicit TfrmOperGl(QWidget *parent = nullptr);

    // Reopens the list and moves to the operator of this name.
    void OpenList(const QString &moveTo = QString());

    Dataset *QryOper = nullptr;
    DBGridEh *DBGridEh1 = nullptr;
    QPlainTextEdit *memMem = nullptr;
    QCheckBox *cbxtFlag = nullptr;
    QCheckBox *cbShowFlag = nullptr;
    QPushButton *btnAdd = nullptr;
    QPushButton *btnEdit = nullptr;
    QPushButton *btnDelete = nullptr;
    QPushButton *btnClose = nullptr;

private:
    void showCurrent();
    void openEditor(int id);
    void btnEditClick();
    void btnDeleteClick();
};
