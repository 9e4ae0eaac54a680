#include "Application.h"
#include "EventGuard.h"
#include <cstdio>

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        const QString text = FaultText(std::current_exception());
        // A fault while the message of another is up goes to the console only.
        static bool reporting = false;
        if (reporting) {
            std::fprintf(stderr, "%s\n", qPrintable(text));
            return false;
        }
        reporting = true;
        try {
            ShowMess(text, MessError);
        } catch (...) {
        }
        reporting = false;
    }
    return false;
}
