#pragma once
#include <QDialog>

class QLabel;
class QPushButton;

// "关于我们": the product title and version.
class TfrmAboutInfo : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAboutInfo(QWidget *parent = nullptr);

    QLabel *lblTitle = nullptr;
    QPushButton *btnOK = nullptr;
};
