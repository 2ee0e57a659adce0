#pragma once

#include "core/data/Schema.h"

namespace schema {

// Analytic references, the definitions of references, user-defined tables
// and their fields, currencies.
Unit referencesSchema();

} // namespace schema
