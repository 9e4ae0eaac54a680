#include "DataDm.h"
#include <QComboBox>

void TdmData::FillComboItems(const QString &sql, QComboBox *combo)
{
    if (!combo)
        return;
    // The edit text survives the refill: the clerk may have typed it.
    const QString typed = combo->isEditable() ? combo->currentText() : QString();
    combo->clear();
    combo->addItems(ComboItems(sql));
    if (combo->isEditable())
        combo->setEditText(typed);
}

void TdmData::SelectComboItem(const QString &text, QComboBox *combo)
{
    if (!combo)
        return;
    const QString want = text.trimmed().toLower();
    int hit = -1;
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i).trimmed().toLower() == want)
            hit = i; // the last match wins
    if (hit >= 0)
        combo->setCurrentIndex(hit);
}
