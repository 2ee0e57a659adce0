#pragma once

// A new id for a row of a table, from the program's id generator (the
// generator named like the table), as the registers, the regrading documents
// and the user administration take them.

#include <string_view>

class TShop;

// From the business object's generator (MainShop when Shop is null). Raises
// when there is no business object or the generator cannot be read.
int GetNewId(std::string_view TableName, TShop* Shop = nullptr);
