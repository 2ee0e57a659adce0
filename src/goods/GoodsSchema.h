#pragma once

#include "core/data/Schema.h"

namespace schema {

// Goods items, their regrading and the stock card index.
Unit goodsSchema();

} // namespace schema
