#pragma once
#include "TestSupport.h"
#include <QString>
#include <QStringList>

// Members and orders for tests of the board and the order screens.
namespace Fixture {
void addMember(TempDb &db, const QString &code, const QString &name, const QString &phone,
               const QString &extra = QString());
// lines: one letter per line, 'o' still in the shop, 't' taken.
void addOrder(TempDb &db, const QString &code, const QString &member, const QString &lines, bool paid = true,
              bool closed = false, bool cancelled = false, const QString &beginDate = "2024-01-05 10:00:00");
} // namespace Fixture

class Dataset;
// The shown texts of one field over a query's visible rows.
QStringList column(const Dataset *q, const QString &field);
