#pragma once

// The tables of stocktaking: revision headers and their counted rows, the
// commissions of a section, and the optional columns of the rows.

#include "core/data/Schema.h"

namespace schema {

Unit revisionSchema();

} // namespace schema
