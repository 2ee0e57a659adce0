#pragma once

#include "core/data/Schema.h"

namespace schema {

// Prices of goods by group and the rows of price-change documents. Their
// price columns CenaPrice1.. are added as the price list gets columns.
Unit pricesSchema();

} // namespace schema
