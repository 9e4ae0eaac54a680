#pragma once
#include <QLabel>
#include <QWidget>

// Start-up splash: borderless, centred, one status line near its lower left corner.
class TfrmSplash : public QWidget {
    Q_OBJECT
public:
    explicit TfrmSplash(QWidget *parent = nullptr);
    // Sets the status line and repaints at once (the event loop is not running yet).
    void SetStatus(const QString &text);

    QLabel *Label1 = nullptr;
};

// The splash of the running start-up (recreated by each connection retry).
extern TfrmSplash *frmSplash;
void ShowSplash();
void DestroySplash();
void SplashStatus(const QString &text);
