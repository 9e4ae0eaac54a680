#pragma once
#include <QString>
#include <functional>
#include <vector>

class Connection;

// Creates a fresh database file with every table, index and seed row the system expects.
// Returns false with a reason when it cannot.
bool CreateDefaultDatabase(const QString &filePath, QString *error = nullptr);
// Creates the schema and seed rows on an open, empty connection; throws DbError.
void CreateSchemaAndSeed(Connection &c);

// The schema version this program writes (PRAGMA user_version). Databases made before
// versions were kept read 0 and count as version 1.
constexpr int CurrentSchemaVersion = 7;

// One upgrade: brings a database of version (to - 1) to version `to`.
struct SchemaStep {
    int to;
    std::function<void(Connection &)> run;
};
// The program's upgrade steps, in order.
const std::vector<SchemaStep> &SchemaSteps();

int SchemaVersionOf(Connection &c);
// Brings an open database of this system to the given version, one step per transaction,
// and adds the grid layout rows it lacks. Refuses (DbError with a clear text) a file
// without this system's tables and a version newer than `target`; a failed step leaves
// the database at the last version reached.
void UpgradeSchema(Connection &c, const std::vector<SchemaStep> &steps = SchemaSteps(),
                   int target = CurrentSchemaVersion);
// Inserts the cfg_Grid rows of the built-in layouts that are missing (a column added to a
// layout after the shop's database was made), after the layout's stored columns.
void AddMissingGridRows(Connection &c);
