#pragma once

// The planner's side of the races: two customers' posted orders of three
// goods items on a warehouse with stock, which the program's INVOICEPLANER
// command turns into shipment documents bound to the order rows. The rules
// that the shipments of orders keep.

#include "RaceHarness.h"

namespace qx::races::logistics {

void Orders(RaceEnterprise& E);

// An order row is shipped (by the documents bound to it) no more than it
// ordered.
Invariant NoOrderRowShippedOverItsQuantity();
// A shipment row bound to an order row has it.
Invariant NoShipmentRowWithoutItsOrderRow();

// A planner that said done made shipments; one that failed said why.
std::vector<std::string> PlannersSayTrue(RaceEnterprise& E, const std::vector<RunReport>& Runs);

} // namespace qx::races::logistics
