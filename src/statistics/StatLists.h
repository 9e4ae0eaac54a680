#pragma once
#include "StatScreen.h"

// Garment lines received, with their orders.
class TfrmSQYWdetailTJ : public TStatScreen {
    Q_OBJECT
public:
    explicit TfrmSQYWdetailTJ(QWidget *parent = nullptr);
    StatPrintJob PrintJob(int which) const override;
    StatPrintJob DesignJob(int which) const override;
};

// Orders still holding garments, with the garments of the current order below.
class TfrmSQYWtotalTJ : public TStatScreen {
    Q_OBJECT
public:
    explicit TfrmSQYWtotalTJ(QWidget *parent = nullptr);
    StatPrintJob PrintJob(int which) const override;
    StatPrintJob DesignJob(int which) const override;
};

// Member recharges.
class TfrmHYCZdetailTJ : public TStatScreen {
    Q_OBJECT
public:
    explicit TfrmHYCZdetailTJ(QWidget *parent = nullptr);
    StatPrintJob PrintJob(int which) const override;
    StatPrintJob DesignJob(int which) const override;
};

// Every order of the period, members or not.
class TfrmHYXFdetailTJ : public TStatScreen {
    Q_OBJECT
public:
    explicit TfrmHYXFdetailTJ(QWidget *parent = nullptr);
    StatPrintJob PrintJob(int which) const override;
    StatPrintJob DesignJob(int which) const override;
};

// Compensation records with the garments of their order.
class TfrmSPYWdetailTJ : public TStatScreen {
    Q_OBJECT
public:
    explicit TfrmSPYWdetailTJ(QWidget *parent = nullptr);
    StatPrintJob PrintJob(int which) const override;
    StatPrintJob DesignJob(int which) const override;
};

// Cancelled orders.
class TfrmCXDDdetailTJ : public TStatScreen {
    Q_OBJECT
public:
    explicit TfrmCXDDdetailTJ(QWidget *parent = nullptr);
    StatPrintJob PrintJob(int which) const override;
    StatPrintJob DesignJob(int which) const override;
};

// Re-washed orders with their garments.
class TfrmFHCXdetailTJ : public TStatScreen {
    Q_OBJECT
public:
    explicit TfrmFHCXdetailTJ(QWidget *parent = nullptr);
    StatPrintJob PrintJob(int which) const override;
    StatPrintJob DesignJob(int which) const override;
};

// Orders by pick-up date with their garments.
class TfrmGQWQdetailTJ : public TStatScreen {
    Q_OBJECT
public:
    explicit TfrmGQWQdetailTJ(QWidget *parent = nullptr);
    StatPrintJob PrintJob(int which) const override;
    StatPrintJob DesignJob(int which) const override;
};

// Garment lines received in a range, today by default.
class TfrmDTSQdetailTJ : public TStatScreen {
    Q_OBJECT
public:
    explicit TfrmDTSQdetailTJ(QWidget *parent = nullptr);
    StatPrintJob PrintJob(int which) const override;
    StatPrintJob DesignJob(int which) const override;
};
