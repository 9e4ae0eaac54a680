#pragma once
#include "StatListForm.h"
#include <QComboBox>

class TDateTimePicker;

// The operation log: who did what and when, filtered by dates, operation and operator.
class TfrmRZlistGL : public TStatListForm {
    Q_OBJECT
public:
    explicit TfrmRZlistGL(QWidget *parent = nullptr);

    TDateTimePicker *dtpFromDate, *dtpToDate;
    QComboBox *cbbOperType, *cbbEmpName;

    // The statement "查询" runs for the current filter controls.
    QString QueryText() const;

protected:
    void DoQuery() override;
    void DoPrint() override;
    void showEvent(QShowEvent *e) override;

private:
    bool m_shown = false;
};
