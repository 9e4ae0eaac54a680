#pragma once

class TdmData;

// The data module's creation step: settings file, data folder, first-start database,
// connection and the retry dialog. Sets and returns dm->IsConnected.
bool DataModuleCreate(TdmData *dm);
