#pragma once

#include "platform/db/Firebird.h"

#include <string>

namespace qx::db {

// Copies a database's records and definitions into a backup file and builds a
// new database file from one, through the engine's own service (in-process
// for a file path). A rebuilt database carries no page of the old file: what
// a killed process left half-written in the old one is gone. Both raise a
// DbError with the service's words when it fails.
// The backup of a server's database is a file of the server.
void backupDatabase(const ConnectParams& params, const std::string& backupFile);
// Makes params.database from the backup; the database must not exist. The
// backup is a file of this computer: for a server's database it is sent to
// the server as the restore reads it, so the server needs no access to it.
// The user of params owns the new database.
void restoreDatabase(const ConnectParams& params, const std::string& backupFile);

enum class ShutdownMode {
    // Only one attachment of the owner (or the server's administrator): the
    // backup of a database that nobody else may change meanwhile.
    Single,
    // No attachment at all until the database is brought online again.
    Full,
};
// Shuts the database down, at once: a DbError when any other attachment is
// there (nobody is thrown out; the database stays as it was).
void shutDownDatabase(const ConnectParams& params, ShutdownMode mode);
// Lets everybody attach again.
void bringDatabaseOnline(const ConnectParams& params);

// Adds a login to the security database of the server that params reach,
// through its service; params log in as the server's administrator. The
// password travels only inside the service's request.
void addServerLogin(const ConnectParams& params, const std::string& login, const std::string& password);

} // namespace qx::db
