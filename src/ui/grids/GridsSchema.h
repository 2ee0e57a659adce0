#pragma once

#include "core/data/Schema.h"

namespace schema {

// The tables of the grids, navigators and window layouts: so far the stored
// per-user grid layouts, keyed by user, form and grid, with their layout
// document.
Unit gridsSchema();

} // namespace schema
