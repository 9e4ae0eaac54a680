#pragma once
#include <QString>

class TdmData;

// Numbers of the shop's documents: prefix, the day as yyyymmdd, a three-digit serial of that
// day. They throw DbError like NextDatedCode (a full day or an unreadable serial issues nothing).
QString NextOrderCode(TdmData &dm);        // "XY…" over XYbillM
QString NextMemberCode(TdmData &dm);       // "HY…" over t_client
QString NextCompensationCode(TdmData &dm); // "TP…" over t_TPrec

enum class DocumentSeries { Order, Member, Compensation };
QString NextDocumentCode(TdmData &dm, DocumentSeries series);

// The number a save stores, drawn inside the save's write transaction, so that no other
// counter can draw the same one before this save commits: the provisional number the
// window showed when it is still free and of today's series, else the next free one.
// Throws DbError outside a transaction and as NextDatedCode does.
QString ClaimDocumentCode(TdmData &dm, DocumentSeries series, const QString &provisional = QString());
