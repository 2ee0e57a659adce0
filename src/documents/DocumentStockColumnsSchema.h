#pragma once

#include "core/data/Schema.h"

namespace schema {

// The columns of document headers and rows that the stock card index reads:
// the sides' objects of accounting, the kind of movement and the date of a
// header; the goods item and the order quantities of a row.
Unit documentStockColumnsSchema();

} // namespace schema
