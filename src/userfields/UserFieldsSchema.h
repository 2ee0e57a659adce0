#pragma once

// The columns of the field definitions that the cards and the list windows
// read, beyond those the reference books create, and the attribute
// dictionary that reference-valued fields may point to.

#include "core/data/Schema.h"

namespace schema {

Unit userFieldsSchema();

} // namespace schema
