#pragma once

#include "core/data/Schema.h"

namespace schema {

// The tables of the grids, navigators and window layouts: the stored
// per-user grid layouts keyed by user, form and grid (the layout document
// and the older per-column rows).
Unit gridsSchema();

} // namespace schema
