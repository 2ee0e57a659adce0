#pragma once

// The check of the paid sums kept in document headers: a document's
// SummaOpl against the links of posted payments, a payment's SummaToOpl1/2
// against what it gives to posted documents that are not orders. The
// documents of a period are walked once together with two grouped sums;
// every mismatch goes to a protocol file ("SumOpl_<workstation>_<stamp>.prt"
// in the log folder) and is corrected, after a question unless auto-correct
// is on. Run as the data diagnostics step SUMMAOPLBYDOC (the window, the
// command line's EXECUTETEST, the period closing).
//
//   TDiagnosticProtocol p;
//   TPaidSumsCheckResult r = CheckSumOpl(shop, {.AutoCorrect = true, .DateFrom = d1, .DateTo = d2}, p);

#include "trade/core/DataDiagnostics.h"

#include <string>
#include <vector>

class TShop;

struct TPaidSumsCheckResult {
    // The documents of the period walked.
    int Documents = 0;
    // Protocol lines of the documents whose paid sum differs and of the
    // payments whose allocated sum of a kind differs (after the re-check).
    std::vector<std::string> DocumentLines, PaymentLines;
    // The corrections written, and those that failed (named in the protocol).
    int Corrected = 0;
    int Failed = 0;
    int Found() const { return static_cast<int>(DocumentLines.size() + PaymentLines.size()); }
};

// The check over Options' period. Database errors of the walk raise; a
// correction that fails is reported and the others go on.
TPaidSumsCheckResult CheckSumOpl(TShop& Shop, const TDiagnosticOptions& Options, TDiagnosticProtocol& Protocol);

// The name, box and places of the step in the data diagnostics.
void RegisterPaidSumsDiagnosticStep();
