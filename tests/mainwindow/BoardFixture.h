#pragma once
#include "Screens.h"
#include "TestSupport.h"
#include <QStringList>
#include <functional>

class TfrmMain;

// Rows for board and main-window tests.
namespace Fixture {
void addMember(TempDb &db, const QString &code, const QString &name, const QString &phone,
               const QString &extra = QString());
// lines: one letter per line, 'o' still in the shop, 't' taken.
void addOrder(TempDb &db, const QString &code, const QString &member, const QString &lines, bool paid = true,
              bool closed = false, bool cancelled = false, const QString &beginDate = "2024-01-05 10:00:00");
// An enabled operator with an empty password holding the given permission codes.
void addOperator(TempDb &db, const QString &name, const QStringList &codes);
QStringList logTexts(TempDb &db);
} // namespace Fixture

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
