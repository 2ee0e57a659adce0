#pragma once

// The cost price's side of the races: on the shop's enterprise
// (ShopRaceData.h), five more receipts and eight sales of one goods item in
// March, posted, whose cost the program's CALCSUM0 command matches by FIFO.
// The rules that the cost table (CalcSum0) and the rows' costs keep.

#include "RaceHarness.h"

namespace qx::races::costing {

void March(RaceEnterprise& E);

// A receipt row gives no more than it brought, a sale row takes no more than
// it sold.
Invariant NoRowMatchedOverItsQuantity();
// A match of the cost table has its two rows.
Invariant NoMatchWithoutItsRows();
// A sale row's cost is what its matches cost.
Invariant SaleCostIsItsMatches();

// A cost-price run that said done matched every sale row whole; one that
// failed said why.
std::vector<std::string> CostRunsSayTrue(RaceEnterprise& E, const std::vector<RunReport>& Runs);

} // namespace qx::races::costing
