#pragma once

// The shop's side of the races: a warehouse, a supplier, two goods items,
// receipts of March, the closing's settings, and the stored scripts that
// the program's RUNSCRIPT command runs as a posting run (they work through
// the same document object as the document window). The rules that the
// documents, the card index and the closing keep.

#include "RaceHarness.h"

#include <string>

namespace qx::races::shop {

// The stored scripts.
inline constexpr int kPostDrafts = 901;     // posts every draft of the March set
inline constexpr int kUnpostPosted = 902;   // un-posts every posted document of the March set
inline constexpr int kNewDocuments = 903;   // makes and posts new receipts dated 10.03.2024, marked "P-n"
inline constexpr int kNewDocumentsInOneTransaction = 904;  // the same in one transaction, as an import does
// The writer name of the runs that make new documents.
inline constexpr const char* kNewDocumentsRun = "posting run of new documents";

// The March set: drafts with these ids.
inline constexpr int kFirstDraft = 1001;

// Documents a posting run makes (kNewDocuments).
int NewDocumentsOfARun();

// The enterprise with the period start 01.01.2024, the references, the
// closing's settings and the scripts; a posted receipt of 01.03.2024 with
// its stock.
void Basics(RaceEnterprise& E);
// Basics and the March set of drafts.
void WithDrafts(RaceEnterprise& E);
// Basics and the March set posted, with its stock.
void WithPostedDrafts(RaceEnterprise& E);

// Basics and an exchange file {home}/in/receipts.txt of new receipts of
// 10.03.2024 (as many as a posting run makes, "P-n"), posted by its import.
void WithExchangeFile(RaceEnterprise& E);

// The card index holds what the posted documents brought, item by item.
Invariant StockIsThePostedDocuments();
// One card per item and warehouse.
Invariant NoCardTwice();
// Every document row has its document.
Invariant NoRowWithoutItsDocument();
// No document stays in the days a closing closed.
Invariant NoDocumentOfTheClosedDays();
// A document is archived once.
Invariant NoDocumentArchivedTwice();
// The period start is the new date of the last closing that succeeded.
Invariant PeriodStartIsTheLastClosing();

// A run that failed said why.
std::vector<std::string> FailedRunsSayWhy(RaceEnterprise& E, const std::vector<RunReport>& Runs);
// The March set is posted whole when a posting run said it was done.
std::vector<std::string> PostingRunsSayTrue(RaceEnterprise& E, const std::vector<RunReport>& Runs);
// A closing said done only when the days are closed and its record says
// so (a killed one may have closed them before it died), a run making
// documents said done only when all its documents were made, and a run
// that failed said why.
std::vector<std::string> ClosingAndNewDocumentsSayTrue(RaceEnterprise& E, const std::vector<RunReport>& Runs);

} // namespace qx::races::shop
