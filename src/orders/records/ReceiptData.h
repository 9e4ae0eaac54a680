#pragma once
#include <QString>

class Dataset;
class TdmData;
struct ReceiptOrder;

// What the receiving receipt prints: the order being received as its header, never the row
// another list stands on.
namespace ReceiptData {
// The order as the receiving window shows it before the save, as one row of the order
// header's fields: received now, not paid yet. The row is never written.
void OpenUnsavedHeader(TdmData &dm, Dataset &header, const ReceiptOrder &order);
// The stored order and its lines, after the save.
void OpenSavedHeader(TdmData &dm, Dataset &header, const QString &code);
void OpenSavedLines(TdmData &dm, Dataset &lines, const QString &code);
} // namespace ReceiptData
