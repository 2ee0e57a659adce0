#pragma once

#include "core/data/Schema.h"

namespace schema {

// Goods items and their regrading.
Unit goodsSchema();

} // namespace schema
