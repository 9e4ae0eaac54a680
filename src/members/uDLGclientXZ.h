#pragma once
#include <QDialog>

class DBGridEh;
class Dataset;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

// The member picker: finds an enabled member by code, name, phone, type or level and
// returns its code; a new member can be registered on the spot.
class TDLGclientXZ : public QDialog {
    Q_OBJECT
public:
    explicit TDLGclientXZ(QWidget *parent = nullptr);

    // One pick: the chosen code, or the preselected one when cancelled or nothing is listed.
    static QString Pick(QWidget *parent, const QString &preselected);

    void RunQuery();
    QString QueryText() const;
    void BuildSideList(int listType);
    // The code of the grid's current row, empty when the grid is empty.
    QString CurrentCode() const;

    Dataset *QryClient = nullptr;
    QLineEdit *edtCode = nullptr, *edtName = nullptr, *edtPhone = nullptr;
    QPushButton *BitBtn3 = nullptr; // "查询"
    QTableWidget *vleList = nullptr;
    QComboBox *cbbListType = nullptr;
    QPushButton *Button1 = nullptr; // "刷新列表"
    DBGridEh *DBGridEh1 = nullptr;
    QPushButton *Button2 = nullptr; // "新增会员"
    QPushButton *BitBtn1 = nullptr, *BitBtn2 = nullptr;

private:
    void Button2Click();
    int m_listType = 0;
};
