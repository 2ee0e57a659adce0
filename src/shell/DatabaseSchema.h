#pragma once

#include "core/data/Schema.h"

#include <vector>

// Every linked module's schema units, in the order the modules build on each
// other.
std::vector<schema::Unit> allSchemaUnits();
