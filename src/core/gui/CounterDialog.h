#pragma once
#include "EventGuard.h"
#include <QAbstractButton>
#include <QDialog>

// Base of the counter dialogs: Enter moves to the next control (memo boxes keep their line
// breaks, buttons are pressed), Esc runs EscapePressed(), and button handlers run guarded.
class TCounterDialog : public QDialog {
    Q_OBJECT
public:
    explicit TCounterDialog(QWidget *parent = nullptr, Qt::WindowFlags flags = {});

protected:
    // Esc: closes without saving. A window that asks first overrides this.
    virtual void EscapePressed() { reject(); }
    void keyPressEvent(QKeyEvent *e) override;

    // A button's handler, run inside Guarded: a member function of the window, or a callable.
    template <class Owner> QMetaObject::Connection OnClick(QAbstractButton *button, void (Owner::*handler)())
    {
        return ConnectGuarded(button, &QAbstractButton::clicked, static_cast<Owner *>(this), handler);
    }
    template <class Handler> QMetaObject::Connection OnClick(QAbstractButton *button, Handler handler)
    {
        return ConnectGuarded(button, &QAbstractButton::clicked, this, std::move(handler));
    }
};
