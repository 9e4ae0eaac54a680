#pragma once
#include "CounterDialog.h"

class DBGridEh;
class Dataset;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QToolButton;

// The garment picker: the price list filtered by code, name, remark and type; each item
// chosen is described in the line dialog and leaves the list; confirming appends the chosen
// lines to the order being received.
class TDLGyiwuXZ : public TCounterDialog {
    Q_OBJECT
public:
    // orderLines: the line list of the order being received; orderNo: its number.
    TDLGyiwuXZ(QWidget *parent, Dataset *orderLines, const QString &orderNo);
    ~TDLGyiwuXZ() override;

    // Empties the scratch lists, shows the price list and runs the picker; true when confirmed.
    bool Execute();
    // Reads the catalogue again with the current filter.
    void RefilterCatalogue();
    // The type list again, "全部" selected.
    void LoadTypes();
    // Chooses the catalogue's current item (a double-click).
    void ChooseCurrent();
    // Changes the current chosen line (a double-click on the chosen lines).
    void EditChosen();

    Dataset *Catalogue() const { return m_catalogue; }
    Dataset *Chosen() const { return m_chosen; }

    QLineEdit *edtCode = nullptr, *edtName = nullptr, *edtMemo1 = nullptr;
    QToolButton *sbFind = nullptr;
    QTableWidget *vleList = nullptr;
    QPushButton *Button1 = nullptr;
    DBGridEh *DBGridEh1 = nullptr, *DBGridEh2 = nullptr;
    QPushButton *BitBtn4 = nullptr, *BitBtn1 = nullptr, *BitBtn2 = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString selectedType() const;
    void BitBtn1Click();
    void BitBtn4Click();

    Dataset *m_orderLines;
    QString m_orderNo;
    Dataset *m_catalogue;
    Dataset *m_chosen;
    bool m_loadingTypes = false;
};
