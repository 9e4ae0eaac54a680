/*
 * Reads and writes the shop's settings as the first fifteen KeyValue rows in F_ID order, with slot
 * n taken from the n-th row. Apply makes new values current and recomputes the formats before
 * saving, and puts both back if Save throws.
 */
#include "SettingsStore.h"
#include "DataDm.h"
#include "PubUnit.h"

namespace {
// Load and Save read the rows in the same order, so positions line up.
const QString SlotRows = QStringLiteral("select * from KeyValue order by F_ID");
}

SlotArray SettingsStore::Load()
{
    SlotArray values;
    Dataset q(&m_dm.ADOcnn, QStringLiteral("QryPub"));
    m_dm.Open(q, SlotRows);
    int pos = 1;
    // With fewer than 15 rows the remaining slots stay empty; slot 0 is never filled.
    for (q.first(); !q.eof() && pos <= 15; q.next(), ++pos)
        values[pos] = q.asString(QStringLiteral("F_Value"));
    return values;
}

void SettingsStore::Save(const SlotArray &values)
{
    Dataset q(&m_dm.ADOcnn, QStringLiteral("QryPub"));
    TransactionGuard tx(m_dm.ADOcnn);
    m_dm.Open(q, SlotRows);
    int pos = 1;
    for (q.first(); !q.eof() && pos <= 15; q.next(), ++pos) {
        q.setValue(QStringLiteral("F_Value"), values[pos]);
        q.post();
    }
    q.applyUpdates(QStringLiteral("KeyValue"));
    // Commit is reached only after every row is written.
    tx.commit();
}

SettingsStore::Outcome SettingsStore::Apply(const SlotArray &values, QString *error)
{
    const SlotArray old = SettingSlots;
    SettingSlots = values;
    TdmData::ComputeSettingFormats();
    try {
        Save(values);
        return Outcome::Saved;
    } catch (const DbError &e) {
        // Nothing was stored, so the screens keep working with the stored settings.
        SettingSlots = old;
        TdmData::ComputeSettingFormats();
        if (error)
            *error = e.text();
        return Outcome::Failed;
    }
}
