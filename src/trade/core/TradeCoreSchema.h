#pragma once

#include "core/data/Schema.h"

namespace schema {

// The domains of the enterprise database, record locks, objects of
// accounting and their groups, kinds of movement, additional registers and
// the small tables the business object reads.
Unit tradeCoreSchema();

} // namespace schema
