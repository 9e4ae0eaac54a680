#pragma once
#include <QApplication>

// The program's application object. Its notify() is the last net: a fault that no handler
// caught is shown as an error (kind 3) and the program goes on.
class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};
