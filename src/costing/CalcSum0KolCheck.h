#pragma once

// The check of the quantities that the cost price matched: every document
// row keeps in Doc.KolOutSeb how much of it outgoing rows consumed, and
// CalcSum0 holds the matching records of that consumption. The check reads
// the rows and the grouped records as two ordered result sets, merges them
// in one pass, lists the rows that differ (to five decimals) in the protocol
// "ReCalcsum0Kol_..." and, asked or with auto-correct, writes the records'
// total into them. The data diagnostics run it (box chbReCalcSum0Kol,
// CALCSUM0KOL), and so does the period closing as its step 21.
//
//   TDiagnosticProtocol p;
//   if (!ReCalcSum0Kol(shop, {.AutoCorrect = true, .Unattended = true}, p).Ok) ...  // see p.File

#include "trade/core/DataDiagnostics.h"

#include <string>

class TShop;

struct TCalcSum0KolCheckResult {
    // Rows walked, rows found different, rows written.
    int Rows = 0;
    int Found = 0;
    int Corrected = 0;
    // False when the check or the repair failed; the protocol and the error
    // logs say why, Error has the message.
    bool Ok = true;
    std::string Error{};
};

// The check. An error on the way is caught only to end the protocol and to
// report it (the error logs, and a box unless unattended); the result then
// says that it failed. Rows already written stay written unless the
// caller's global transaction is rolled back.
TCalcSum0KolCheckResult ReCalcSum0Kol(TShop& Shop, const TDiagnosticOptions& Options, TDiagnosticProtocol& Protocol);

// The check as the period closing runs it: unattended, repairing without
// asking, inside the run's transaction; the protocol is stored in the action
// log. False with the reason in ErrorMessage.
bool ReCalcSum0KolForClosing(TShop& Shop, std::string& ErrorMessage);

// The name, box and places of the step in the data diagnostics.
void RegisterCalcSum0KolDiagnosticStep();
