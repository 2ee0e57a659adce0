#pragma once

// What the goods-selection card keeps in the enterprise database: the goods
// that customers asked for and the section did not have.

#include "core/data/Schema.h"

namespace schema {

Unit largeKartSchema();

} // namespace schema
