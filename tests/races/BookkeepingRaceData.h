#pragma once

// The bookkeeping's side of the races: twenty posted sales of March from the
// warehouse to a buyer and the typical operation that gives each of them two
// entries, which the program's GENOPER command generates, in book 1, whose
// period BUHCLOSEPERIOD closes (the entries to the archive, their balances
// into opening entries). The rules that the entries and the books keep.

#include "RaceHarness.h"

namespace qx::races::bookkeeping {

inline constexpr int kSales = 300;

void Sales(RaceEnterprise& E);

// A document's generated entry is there once.
Invariant NoEntryTwice();
// A generated entry has its document (the opening balances of a book have
// none).
Invariant NoEntryWithoutItsDocument();
// No entry of a document stays in the days a shop closing closed.
Invariant NoEntryOfTheClosedDays();
// What the entries of a sale book is what the sale sums.
Invariant EntriesAreTheirSales();

// The sales, whose generation compares the entries with those a document
// has and checks the dates of actuality of what it changes (the books'
// period start among them).
void SalesComparedWithTheirEntries(RaceEnterprise& E);
// The sales with their entries generated (the program's GENOPER run once).
void SalesWithEntries(RaceEnterprise& E);
// The sales on the shop's enterprise (ShopRaceData.h), whose closing of
// 01.04.2024 takes them to the archive.
void SalesOfTheShop(RaceEnterprise& E);

// No entry of a document stays in a book before the book's period start.
Invariant NoDocumentEntryBeforeItsBooksPeriod();
// An entry is archived once.
Invariant NoEntryArchivedTwice();
// Each entry of a sale is there once, in the working table or the archive,
// and books what the sale sums.
Invariant SalesEntriesAreThereOnce();
// What each account of the books holds (the opening balances of a closed
// period and the entries since) is what the documents' entries, archived
// or not, booked on it.
Invariant BalancesAreTheDocumentsEntries();

// A generation that said done left every posted sale with its entries (in
// the working table or the archive), a books' closing that said done moved
// its book's period start; a run that failed said why.
std::vector<std::string> GenerationsSayTrue(RaceEnterprise& E, const std::vector<RunReport>& Runs);

} // namespace qx::races::bookkeeping
