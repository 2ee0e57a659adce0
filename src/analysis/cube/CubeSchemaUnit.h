#pragma once

#include "core/data/Schema.h"

namespace schema {

// The shipped sales cube among the other reports of a new enterprise.
Unit analysisCubeSchema();

} // namespace schema
