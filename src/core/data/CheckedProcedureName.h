#pragma once

// A stored procedure's name taken from a setting stands in a statement only
// when it is a plain identifier that the database has as a procedure; the
// answer is the name quoted for the connection's dialect, nothing when the
// setting names no such procedure ("X; DELETE" included).
//
//   if (auto proc = CheckedProcedureName(setting)) sql = "select CountDoc from " + *proc + "(:Id, 1)";

#include <optional>
#include <string>

std::optional<std::string> CheckedProcedureName(const std::string& Name);
