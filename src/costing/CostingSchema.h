#pragma once

#include "core/data/Schema.h"

namespace schema {

// The objects of the costing and diagnostics subsystem.
Unit costingSchema();

} // namespace schema
