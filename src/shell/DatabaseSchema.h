#pragma once

#include "core/data/Schema.h"

#include <vector>

// Every subsystem's schema unit, in the order they build on each other.
std::vector<schema::Unit> allSchemaUnits();
