#pragma once

#include "core/data/Schema.h"

namespace schema {

// What the import of exchange files adds to the tables of others: the
// look-up of goods codes without regard to case stays one index probe.
Unit exchangeSchema();

// The unique origin keys of the restaurant's tables alone (those of the
// tables that are there): an import brings them in before it writes accounts
// into tables made since the program started.
Unit restaurantOriginKeysSchema();

} // namespace schema
