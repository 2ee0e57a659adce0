#pragma once

// The stored columns of a table as the catalogue has them, for the steps of
// the closing that copy or write whole rows.

#include <string>
#include <vector>

class TShop;

namespace season_columns {

// A column of a table and how a written row treats its empty values.
struct TableColumn {
    std::string Name;
    enum class Kind { Number, Text, Other } Kind = Kind::Other;
};

// The stored (not computed) columns of a table in the table's order, upper case.
std::vector<TableColumn> TableColumns(TShop& Shop, const char* Table);

} // namespace season_columns
