#pragma once

// The checks of the orders in the data diagnostics (page "Заказы"):
//  - the reserve that the card index keeps for orders (Kart.KolInvoice) of
//    every goods item in every section against what the posted reserving
//    orders have left open plus the further reserves (KARTRESERVES);
//  - the shipped quantities and sums, and the quantities closed as not
//    actual, that orders keep against their rows and the posted shipments.
// Both read their two sides as ordered result sets merged in one pass,
// write a protocol "ReInvoice_..." / "ReInvoiceDoc_..." and ask before they
// repair, unless auto-correct is on.
//
//   TDiagnosticProtocol p;
//   ReInvoice(shop, {.AutoCorrect = true}, p);      // repaired without asking

#include "trade/core/DataDiagnostics.h"

class TShop;

struct TOrderReserveCheckResult {
    // Sections walked; errors found (after the second look); cards whose
    // reserve was written; of them, cards made for a reserve that had none;
    // writes that failed.
    int Sections = 0;
    int Found = 0;
    int Corrected = 0;
    int Added = 0;
    int Failed = 0;
};

// The reserve check of every section. Database errors of the walk raise; a
// repair that fails is shown and the others go on.
TOrderReserveCheckResult ReInvoice(TShop& Shop, const TDiagnosticOptions& Options, TDiagnosticProtocol& Protocol);

struct TOrderDocsCheckResult {
    // Order rows walked; orders whose shipped quantities or sum disagree;
    // orders whose not-actual quantity disagrees (after the second look of
    // the shipped ones); orders repaired; repairs that failed.
    int Rows = 0;
    int ShippedFound = 0;
    int NoActualFound = 0;
    int Corrected = 0;
    int Failed = 0;
};

// The check of the order documents, as ReInvoice raises and goes on.
TOrderDocsCheckResult ReInvoiceDoc(TShop& Shop, const TDiagnosticOptions& Options, TDiagnosticProtocol& Protocol);

// The names, boxes and places of both steps in the data diagnostics.
void RegisterOrderDiagnosticSteps();
