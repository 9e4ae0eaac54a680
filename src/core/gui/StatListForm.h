#pragma once
#include <QDialog>
#include <QLabel>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

class DBGridEh;
class Dataset;
class QVBoxLayout;
class QWidget;

// The frame shared by the list windows (statistics lists, operation log): tool bar,
// a filter panel, the grid over QryTable, navigation with begin/end rules, the keys and a
// four-panel status bar. Subclasses fill the filter panel and implement the query.
class TStatListForm : public QDialog {
    Q_OBJECT
public:
    explicit TStatListForm(QWidget *parent = nullptr);
    ~TStatListForm() override;

    QToolBar *ToolBar1;
    QToolButton *tbQuery, *tbDel, *tbFirst, *tbPrior, *tbNext, *tbLast, *tbPrint, *tbSet, *tbExpert, *tbExit;
    QWidget *pFilter; // the filter panel, filled by the subclass
    DBGridEh *DBGridEh1;
    Dataset *QryTable;
    QStatusBar *StatusBar1;
    QLabel *StatusPanel(int i) const { return m_panels[i]; }

    // Navigation as the buttons do it (also reached by keys).
    void NavFirst();
    void NavPrior();
    void NavNext();
    void NavLast();

protected:
    virtual void DoQuery() = 0;
    virtual void DoPrint() {}
    virtual void DoSet() {}
    virtual void DoExport() {}
    // "记录数/" and the rows that pass the client filter.
    void ShowRowCount();
    // Adds a second grid under a splitter (two-grid lists).
    QVBoxLayout *bodyLayout() const { return m_body; }
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;

private:
    bool handleKey(QKeyEvent *e);
    QToolButton *addTool(const QString &name, const QString &caption, QStyle::StandardPixmap icon);
    QLabel *m_panels[4];
    QVBoxLayout *m_body;
    bool m_filtering = false;
};
