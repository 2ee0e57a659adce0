#pragma once

#include "core/data/Schema.h"

namespace schema {

// Typical operations of bookkeeping entries.
Unit bookkeepingSchema();
// Accounting entries of documents and their buffer.
Unit bookkeepingEntriesSchema();

} // namespace schema
