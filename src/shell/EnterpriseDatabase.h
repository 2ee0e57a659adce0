#pragma once

#include "core/data/Schema.h"
#include "platform/db/Firebird.h"

#include <string>

// New enterprise databases. The program makes a database only for a new
// enterprise (the demo of the first start, or one the administrator asks
// for); a database of an existing enterprise that is missing is an error,
// never made anew.

// True for a database given as a plain file path (opened by the embedded
// engine); false for "host:path" and "host/port:path".
bool isLocalDatabase(const std::string& database);

// The name under which a new database is made before it is complete:
// the path with ".creating" appended.
std::string halfMadeDatabaseName(const std::string& database);

// Creates a new local database file with the schema of every subsystem and
// returns what was created. The file is made under its half-made name beside
// its place, given its schema, detached and only then moved into place, so
// a process killed at any moment never leaves an incomplete database under
// the real name; a half-made file left by such a process is removed here
// first. Raises when the file already exists, when the database names a
// server, or when the engine fails (the half-made file is then removed).
schema::Report createEnterpriseDatabase(const qx::db::ConnectParams& params);

// Removes the half-made databases of a folder that no process is making at
// the moment. Never raises.
void removeHalfMadeDatabases(const std::string& folder);
