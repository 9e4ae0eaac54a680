#include "DispFormPos.h"
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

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
        window->setGeometry(avail);
        return;
    }
    window->adjustSize();
    QRect area = (g_main && g_main->isVisible() && g_main != window) ? g_main->frameGeometry() : avail;
    QRect g = window->frameGeometry();
    g.moveCenter(area.center());
    // Keep the title bar reachable on small screens.
    g.moveTop(std::max(g.top(), avail.top()));
    g.moveLeft(std::max(g.left(), avail.left()));
    window->move(g.topLeft());
}
