#pragma once
#include "OptionStore.h"
#include <QDialog>

class DBGridEh;
class Dataset;
class QLabel;
class QStackedLayout;
class QStatusBar;
class QTabBar;
class QToolBar;
class QToolButton;

// The option lists: one page per option type, edited as a batch and written on "保存".
class TFrmCodeMan : public QDialog {
    Q_OBJECT
public:
    explicit TFrmCodeMan(QWidget *parent = nullptr);

    QToolBar *ToolBar1 = nullptr;
    QToolButton *tbNew = nullptr, *tbEdit = nullptr, *tbDel = nullptr, *tbSave = nullptr, *tbCancel = nullptr,
                *tbPrint = nullptr, *tbRefresh = nullptr, *tbExit = nullptr;
    QTabBar *TabSet1 = nullptr;    // the page buttons
    DBGridEh *DBGridEh1 = nullptr; // option texts
    DBGridEh *DBGridEh2 = nullptr; // points rates, over the first grid on their page
    Dataset *QryCode = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    QLabel *StatusPanel[4] = {};

    QString OptionType() const { return m_type; }
    bool Editing() const { return m_editing; }
    // Selects a page (0 to 5) and opens its options.
    void SelectPage(int page);

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    DBGridEh *activeGrid() const;
    void setEditing(bool on);
    // Ends the typing in a grid cell, keeping what was typed (or dropping it).
    void closeCellEditor(bool keep);
    void openPage();
    void tbNewClick();
    void tbEditClick();
    void tbDelClick();
    void tbSaveClick();
    void tbCancelClick();
    void tbPrintClick();

    QStackedLayout *m_grids = nullptr;
    OptionRowsRead m_read; // the page's rows as read or last stored
    QString m_type;
    int m_page = 0;
    bool m_editing = false;
};
