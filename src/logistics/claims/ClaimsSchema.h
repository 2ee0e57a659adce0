#pragma once

#include "core/data/Schema.h"

namespace schema {

// The claims against documents: their tables (the catalogue of built-in
// user-defined tables writes their definitions later and finds them made)
// and the procedure that forms the correcting documents of a claim.
Unit claimsSchema();

} // namespace schema
