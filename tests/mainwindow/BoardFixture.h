#pragma once
#include "Screens.h"
#include "ShopRows.h"
#include <QStringList>
#include <functional>

class TfrmMain;

// Stands in for the screens of later subsystems: records each opening and, while the
// screen is "open", what the board showed it.
class FakeScreens {
public:
    explicit FakeScreens(const QStringList &keys);
    ~FakeScreens();
    struct Opening {
        QString key;
        ScreenCall call;
        QStringList linesSeen; // F_YWcode of the pick-up lines (or receiving lines for 301)
        bool receivingLinked = true;
        QString memberCode; // the member the board showed
    };
    QList<Opening> openings;
    QStringList keys() const;
    std::function<void(const ScreenCall &)> during; // runs while a screen is open

private:
    QStringList m_keys;
    QList<ScreenOpener> m_previous;
};
