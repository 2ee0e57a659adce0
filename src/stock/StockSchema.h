#pragma once

#include "core/data/Schema.h"

namespace schema {

// Stock by batch: the batch cards of goods items and the batch field lists.
Unit stockSchema();
// Stock by batch and the reservations of drafts (by goods, batch and cell).
Unit stockReservesSchema();
// The server procedures over the tables above (made after their generators).
Unit stockProceduresSchema();

} // namespace schema
