#include "DispFormPos.h"
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace {
QPointer<QWidget> g_main;
}

void SetMainWindowForPlacement(QWidget *mainWindow) { g_main = mainWindow; }

void DispFormPos(QWidget *window, int mode)
{
    if (!window)
        return;
    QScreen *screen = g_main ? g_main->screen() : QGuiApplication::primaryScreen();
    const QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    if (mode == 0) {
        // The frame is part of the window: it goes inside the area too, or the title bar and the
        // status bar end up off the screen. The platform knows the frame once the window exists
        // (X11 only after it is shown: then the main window's frame stands in for it).
        window->winId();
        QMargins frame = window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
        if (frame.isNull() && g_main && g_main != window && g_main->isVisible() && g_main->windowHandle())
            frame = g_main->windowHandle()->frameMargins();
        window->resize(avail.marginsRemoved(frame).size());
        window->move(avail.topLeft()); // a window's position is its frame's
        // Maximised, the window manager fits the frame exactly, whatever its size.
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
        return;
    }
    // A window sized by its design keeps that size; one without a size takes what its
    // contents ask for. Either way it fits the screen, frame included.
    if (window->testAttribute(Qt::WA_Resized))
        window->resize(window->size().expandedTo(window->minimumSizeHint()));
    else
        window->adjustSize();
    window->winId();
    QMargins frame = window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
    if (frame.isNull() && g_main && g_main != window && g_main->isVisible() && g_main->windowHandle())
        frame = g_main->windowHandle()->frameMargins();
    window->resize(window->size().boundedTo(avail.marginsRemoved(frame).size()));
    QRect area = (g_main && g_main->isVisible() && g_main != window) ? g_main->frameGeometry() : avail;
    QRect g = window->frameGeometry();
    g.moveCenter(area.center());
    // Keep the title bar reachable on small screens.
    g.moveTop(std::max(g.top(), avail.top()));
    g.moveLeft(std::max(g.left(), avail.left()));
    window->move(g.topLeft());
}
