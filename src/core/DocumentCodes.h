#pragma once
#include <QString>

class TdmData;

// Numbers of the shop's documents: prefix, the day as yyyymmdd, a three-digit serial of that
// day. They throw DbError like NextDatedCode (a full day or an unreadable serial issues nothing).
QString NextOrderCode(TdmData &dm);        // "XY…" over XYbillM
QString NextMemberCode(TdmData &dm);       // "HY…" over t_client
QString NextCompensationCode(TdmData &dm); // "TP…" over t_TPrec
