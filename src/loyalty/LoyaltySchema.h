#pragma once

#include "core/data/Schema.h"

namespace schema {

// The tables of loyalty cards: so far the log of operations with bonus
// certificates.
Unit loyaltySchema();

} // namespace schema
