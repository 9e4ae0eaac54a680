#pragma once
#include <QString>
#include <array>

class TdmData;

using SlotArray = std::array<QString, 16>; // positions 1..15 used

// The shop's settings rows in KeyValue, read and written by position (ascending F_ID).
class SettingsStore {
public:
    explicit SettingsStore(TdmData &dm) : m_dm(dm) {}

    // Slots 1..15 from the rows in F_ID order; rows past 15 are ignored. Throws DbError.
    SlotArray Load();
    // Writes values 1..15 into the rows by position, all rows or none. Throws DbError.
    void Save(const SlotArray &values);

    enum class Outcome { Saved, Failed };
    // Makes the values current (SettingSlots and the derived formats) and stores them; when the
    // store fails, the values and formats in force before stay in force.
    Outcome Apply(const SlotArray &values, QString *error = nullptr);

private:
    TdmData &m_dm;
};
