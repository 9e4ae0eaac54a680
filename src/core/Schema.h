#pragma once
#include <QString>

class Connection;

// Creates a fresh database file with every table, index and seed row the system expects.
// Returns false with a reason when it cannot.
bool CreateDefaultDatabase(const QString &filePath, QString *error = nullptr);
// Creates the schema and seed rows on an open, empty connection; throws DbError.
void CreateSchemaAndSeed(Connection &c);
