#pragma once
#include "CounterDialog.h"

class DBGridEh;
class Dataset;
class QGroupBox;
class QPushButton;

// Accessories, brands, defects and colours: one panel per kind with its list and buttons.
class TfrmYiWuTZset : public TCounterDialog {
    Q_OBJECT
public:
    explicit TfrmYiWuTZset(QWidget *parent = nullptr);

    // Per kind 1 to 4 (index kind - 1).
    QGroupBox *Panel[4] = {};
    DBGridEh *Grid[4] = {};
    Dataset *Qry[4] = {};
    QPushButton *btnNew[4] = {};
    QPushButton *btnEdit[4] = {};
    QPushButton *btnDel[4] = {};

    // Reopens a kind's list and moves to the code.
    void OpenKind(int kind, const QString &moveTo = QString());

protected:
    void EscapePressed() override;

private:
    void newClick(int kind);
    void editClick(int kind);
    void delClick(int kind);
};
