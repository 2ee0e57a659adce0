#pragma once

// The payments' side of the races: a buyer with six posted shipments of
// 60.00 and three payments into the bank (120.00, 120.00 and 100.00), which
// the program's AUTOPLATBYDOC command spreads over the buyer's documents.
// The rules that the links between payments and documents keep.

#include "RaceHarness.h"

namespace qx::races::payments {

inline constexpr int kFirstPayment = 811;  // 811, 812, 813

void Buyer(RaceEnterprise& E);

// What a document is paid is its links, never more than its sum.
Invariant DocumentsPaidByTheirLinks();
// What a payment spread is its links, never more than its sum.
Invariant PaymentsSpreadByTheirLinks();
// A payment is linked to a document once.
Invariant NoLinkTwice();
// A link has its payment and its document.
Invariant NoLinkWithoutItsDocuments();

// A run that said done spread its payments whole, or paid every document
// of the buyer; a run that failed said why.
std::vector<std::string> AllocationsSayTrue(RaceEnterprise& E, const std::vector<RunReport>& Runs);

} // namespace qx::races::payments
