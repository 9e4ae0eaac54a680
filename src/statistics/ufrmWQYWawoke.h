#pragma once
#include <QDialog>

class DBGridEh;
class Dataset;
class QCheckBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class TDateTimePicker;

// The orders due for pick-up in a period (today by default), with the days to go; opened
// from the menu or at start-up.
class TfrmWQYWawoke : public QDialog {
    Q_OBJECT
public:
    explicit TfrmWQYWawoke(QWidget *parent = nullptr);

    QGroupBox *RadioGroup1;
    QRadioButton *rbToday, *rbMonth, *rbHistory;
    QWidget *pCSdate;
    TDateTimePicker *dtpFromdate, *dtpTodate;
    DBGridEh *DBGridEh1;
    Dataset *QryTable;
    QCheckBox *CheckBox1;
    QPushButton *btnSet, *btnRef, *btnPrint, *btnClose;

    void DoQuery();
    // "统计日期：…" of the chosen period, as printed.
    QString PeriodText() const;
    void Print();

    // At start-up: shown without blocking and on top, closed at once when nothing is due.
    static TfrmWQYWawoke *OpenAtStart(QWidget *parent);

protected:
    void showEvent(QShowEvent *e) override;
    void done(int r) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void bounds(QString &from, QString &to) const;
    void saveFlag();
    bool m_shown = false;
    bool m_saved = false;
};
