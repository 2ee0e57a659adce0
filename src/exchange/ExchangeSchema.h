#pragma once

#include "core/data/Schema.h"

namespace schema {

// What the import of exchange files adds to the tables of others: the
// look-up of goods codes without regard to case stays one index probe.
Unit exchangeSchema();

} // namespace schema
