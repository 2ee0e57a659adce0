#pragma once

#include "core/data/Schema.h"

namespace schema {

// The list of print forms and reports.
Unit reportsSchema();

} // namespace schema
