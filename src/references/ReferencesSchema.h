#pragma once

#include "core/data/Schema.h"

namespace schema {

// Analytic references, the definitions of references, user-defined tables
// and their fields, pick lists, additional document information,
// currencies, and the registry of the columns that refer to references.
Unit referencesSchema();
// Objects that need the generators of referencesSchema (made after it).
Unit referencesTriggers();

} // namespace schema
