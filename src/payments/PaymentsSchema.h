#pragma once

#include "core/data/Schema.h"

namespace schema {

// The tables of payments: so far the bank payment orders with their state
// towards the bank and their batch number.
Unit paymentsSchema();
// Payments allocated to documents and their storno links.
Unit paymentLinksSchema();

} // namespace schema
