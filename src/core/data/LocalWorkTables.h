#pragma once

// Names of the work tables a window keeps in the workstation's local
// folder: the window's prefix, the time stamp, the user and a counter of
// the run, so that two windows of one user opened within a second, or of
// two users sharing the folder, never meet.
//
//   const std::string t = NewLocalWorkTableName(db, "slpa_", userId);   // "slpa_30122026_171500_7_1"
//   db.execSql("CREATE TABLE " + t + " (...)");

#include <string>
#include <string_view>

namespace qx::db {
class LocalDatabase;
}

// A fresh name, the table of that name (left by a run that died) dropped
// first; raises std::runtime_error when it cannot be made room for.
std::string NewLocalWorkTableName(qx::db::LocalDatabase& Database, std::string_view Prefix, int IdUser);
