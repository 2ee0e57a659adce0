#pragma once

#include "core/data/Schema.h"

namespace schema {

// Contracts with counterparties: their kinds' columns, the contracts, their
// appendices (agreed prices) with goods rows, the rows of a contract that
// the active appendices make, and the procedure that makes and removes them.
Unit contractsSchema();

} // namespace schema
