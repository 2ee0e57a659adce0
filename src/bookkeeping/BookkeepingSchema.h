#pragma once

#include "core/data/Schema.h"

namespace schema {

// Typical operations of bookkeeping entries.
Unit bookkeepingSchema();

} // namespace schema
