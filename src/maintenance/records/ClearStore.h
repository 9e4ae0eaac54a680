#pragma once
#include <QList>

class TdmData;

// Deleting whole groups of business data on request.
namespace ClearStore {

// The groups in the order they are cleared.
enum Group { Members, Recharges, OpenOrders, ClosedOrders, Characteristics, Prices, Levels, Options };

// Deletes the chosen groups in one transaction: all of them or none. Throws DbError.
void Clear(TdmData &dm, const QList<Group> &groups);

} // namespace ClearStore
