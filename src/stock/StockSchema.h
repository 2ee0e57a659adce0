#pragma once

#include "core/data/Schema.h"

namespace schema {

// Stock by batch: the batch cards of goods items and the batch field lists.
Unit stockSchema();

} // namespace schema
