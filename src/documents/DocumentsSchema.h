#pragma once

#include "core/data/Schema.h"

namespace schema {

// Document headers and document rows.
Unit documentsSchema();

} // namespace schema
