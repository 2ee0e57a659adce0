#pragma once

#include "platform/db/Value.h"

#include <string>
#include <string_view>

namespace qx::db {

class DataSet;
class Field;

// Readings of a dataset's field by name for code that treats a missing field
// and NULL alike: the value (NULL when missing), or the field's reading with
// 0, "" or no date for both. A value that cannot be read as the kind raises
// as the field's own reading does.
Value valueOf(const DataSet& d, std::string_view name);
int intOf(const DataSet& d, std::string_view name);
double floatOf(const DataSet& d, std::string_view name);
Currency moneyOf(const DataSet& d, std::string_view name);
std::string textOf(const DataSet& d, std::string_view name);
TDateTime dateOf(const DataSet& d, std::string_view name);

// A key or a count held in a value or a field; NULL reads as 0.
inline int intOf(const Value& v) { return static_cast<int>(v.asInt64()); }
int intOf(const Field& f);

} // namespace qx::db
