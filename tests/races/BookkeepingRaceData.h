#pragma once

// The bookkeeping's side of the races: twenty posted sales of March from the
// warehouse to a buyer and the typical operation that gives each of them two
// entries, which the program's GENOPER command generates. The rules that the
// generated entries keep.

#include "RaceHarness.h"

namespace qx::races::bookkeeping {

inline constexpr int kSales = 20;

void Sales(RaceEnterprise& E);

// A document's generated entry is there once.
Invariant NoEntryTwice();
// A generated entry has its document.
Invariant NoEntryWithoutItsDocument();
// What the entries of a sale book is what the sale sums.
Invariant EntriesAreTheirSales();

// A generation that said done left every sale with its entries; one that
// failed said why.
std::vector<std::string> GenerationsSayTrue(RaceEnterprise& E, const std::vector<RunReport>& Runs);

} // namespace qx::races::bookkeeping
