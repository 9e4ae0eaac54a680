#pragma once
#include <QDialog>

class DBGridEh;
class Dataset;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTableWidget;
class QToolBar;
class QToolButton;
class QWidget;
class TDateTimePicker;

// The member list: browse, filter, add, edit, delete, print and export members; recharge a
// card or replace it; below, the recharges of the current member.
class TfrmHYcltGL : public QDialog {
    Q_OBJECT
public:
    explicit TfrmHYcltGL(QWidget *parent = nullptr);
    ~TfrmHYcltGL() override;

    // Runs the member query for the filter controls and reopens the recharges.
    void RunQuery();
    // The statement RunQuery opens.
    QString QueryText() const;
    // Rebuilds the side list for a list type (0 member types, 1 levels) and runs the query.
    void BuildSideList(int listType);

    // Navigation as the buttons do it (also reached by keys).
    void NavFirst();
    void NavPrior();
    void NavNext();
    void NavLast();

    Dataset *QryMain = nullptr;  // the members
    Dataset *QryCZrec = nullptr; // the current member's recharges
    QToolBar *ToolBar1 = nullptr;
    QToolButton *tbNew = nullptr, *tbEdit = nullptr, *tbDel = nullptr, *tbFirst = nullptr, *tbPrior = nullptr,
                *tbNext = nullptr, *tbLast = nullptr, *tbPrint = nullptr, *tbset = nullptr, *tbExport = nullptr,
                *tbExit = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QLineEdit *Edit1 = nullptr;
    TDateTimePicker *dtpFromDate = nullptr, *dtpToDate = nullptr;
    QPushButton *sbFind = nullptr;
    QCheckBox *cbFlag = nullptr;
    QToolButton *SpeedButton2 = nullptr;
    QWidget *pList = nullptr;
    QTableWidget *vleList = nullptr;
    QComboBox *cbbListType = nullptr;
    QPushButton *Button1 = nullptr; // "刷新列表"
    DBGridEh *DBGridEh1 = nullptr, *DBGridEh2 = nullptr;
    QPushButton *Button2 = nullptr, *Button3 = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    QLabel *StatusPanel(int i) const { return m_panels[i]; }

protected:
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QToolButton *addTool(const char *name, const QString &caption, int icon);
    bool handleKey(QKeyEvent *e);
    void tbNewClick();
    void tbEditClick();
    void tbDelClick();
    void rechargeClick();
    void cardClick();
    void sideListClicked(int row);
    // Reopens the list and moves to the member of this F_ID (0: last row, -1: first).
    void reopenAt(int id);
    void reopenAtCode(const QString &code);

    QLabel *m_panels[4] = {};
    bool m_shown = false;
    bool m_filtering = false;
    bool m_building = false;
    int m_listType = 0;
};
