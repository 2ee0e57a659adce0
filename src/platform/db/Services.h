#pragma once

#include "platform/db/Firebird.h"

#include <string>

namespace qx::db {

// Copies a database's records and definitions into a backup file and builds a
// new database file from one, through the engine's own service (in-process
// for a file path). A rebuilt database carries no page of the old file: what
// a killed process left half-written in the old one is gone. Both raise a
// DbError with the service's words when it fails.
void backupDatabase(const ConnectParams& params, const std::string& backupFile);
// Makes params.database from the backup; the file must not exist.
void restoreDatabase(const ConnectParams& params, const std::string& backupFile);

} // namespace qx::db
