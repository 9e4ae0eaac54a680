#pragma once
#include "CounterDialog.h"
#include <QDateTime>

class DBGridEh;
class Dataset;
class LoginHost;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;
class TDateTimePicker;
class TMoneyBox;

// Shift handover: the takings of the shift since the last handover, the money taken out of or
// put into the till, and the incoming clerk's login that stores the record; a second page
// lists past handovers.
class TfrmEmpJBgl : public TCounterDialog {
    Q_OBJECT
public:
    explicit TfrmEmpJBgl(QWidget *parent = nullptr, LoginHost *host = nullptr);

    QTabWidget *PageControl1 = nullptr;
    QWidget *tsCurrent = nullptr, *tsHistory = nullptr;
    TDateTimePicker *dtpBeginDate = nullptr, *dtpBeginTime = nullptr, *dtpEndDate = nullptr, *dtpEndTime = nullptr;
    TMoneyBox *ceBegin = nullptr, *ceXJ = nullptr, *ceK = nullptr, *ceYY = nullptr, *ceOut = nullptr,
              *ceEnter = nullptr, *ceEnd = nullptr;
    QLineEdit *edtOperName = nullptr;
    TDateTimePicker *dtpFromDate = nullptr, *dtpFromTime = nullptr, *dtpToDate = nullptr, *dtpToTime = nullptr;
    DBGridEh *DBGridEh1 = nullptr;
    Dataset *QryHistory = nullptr;
    QPushButton *btnOK = nullptr, *btnPrint = nullptr, *btnCancel = nullptr, *btnSet = nullptr;

    // The moments the pickers show, to the second.
    QDateTime BeginMoment() const;
    QDateTime EndMoment() const;

    // Placement fits a window to its size hint: the lists need room.
    QSize sizeHint() const override { return TCounterDialog::sizeHint().expandedTo(QSize(780, 440)); }

private:
    void FormShow();
    void ComputeSums();
    void ComputeFigures();
    void OpenHistory();
    void btnOKClick();
    void btnPrintClick();
    void btnSetClick();

    LoginHost *m_host;
    bool m_loading = false;
};
