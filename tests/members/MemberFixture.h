#pragma once
#include "ShopRows.h"
#include <QString>

// A shop on 2026-12-12 at 15:30:05 whose walk-in member registered long ago.
struct MemberShop : TempDb {
    MemberShop();
    // A member registered on the given day (type 普通会员, level 金卡, discount 9.5, balance 300).
    void member(const QString &code, const QString &name, const QString &beginDate, const QString &extra = QString());
    void recharge(const QString &code, double amount, const QString &date = "2026-12-01 09:00:00");
    int idOf(const QString &code);
};

class Dataset;
// The F_code of every visible row.
QStringList codes(const Dataset *q);
