#pragma once

// The data diagnostics that bring the goods' copies back in line with their
// sources, each a step of the window "Диагностика данных" and of EXECUTETEST:
// - ReNameKart (LABELNAMEINKART): code, name, bar code, pack size, category
//   and unit in every card-index row from its goods item; protocol "NameKart_".
// - ReNameLabel (FULLNAMEINLABEL): full names by the categories' formulas;
//   protocol "ReNameLabel_".
// - ReLabelIn (LABELIN): the summary of goods and their suppliers rebuilt
//   from the start-of-period prices and the documents; no protocol file.
// - ReLastCena_P (LASTCENA_P): the last purchase price of every item and
//   group from the posted receipts; protocol "ReLastCena_P_".
//
//   TDiagnosticProtocol p;
//   TNameKartResult r = ReNameKart(shop, p);

#include "trade/core/DataDiagnostics.h"

#include <string>

class TShop;

struct TNameKartResult {
    // Card-index rows examined, rows found differing from their item, items
    // whose rows were written.
    int Examined = 0, Changed = 0, Updated = 0;
};
// Each goods item's rows are written by one statement of their own, once a
// pass; an item that is missing gets a warning line. Database errors raise
// (what was written stays).
TNameKartResult ReNameKart(TShop& Shop, TDiagnosticProtocol& Protocol);
// Whether the card index keeps the goods' names (Kart.NameLabel).
bool KartKeepsLabelNames(TShop& Shop);

// Items whose full names were rebuilt. The names and their action-log rows
// are written together at the end: a failure keeps neither, is said in the
// protocol and raises.
int ReNameLabel(TShop& Shop, TDiagnosticProtocol& Protocol);

// The emptying and the rebuild are one transaction: false with the reason
// in Error when it failed, and LabelIn keeps the rows it had. Rows is the
// count of rows after the rebuild.
bool ReLabelIn(TShop& Shop, const TDiagnosticOptions& Options, std::string& Error, int* Rows = nullptr);

// Whether a stored last purchase price needs writing: the prices differ at
// five decimals or the currencies differ.
bool LastPurchasePriceDiffers(double Stored, int StoredCurrency, double Restored, int RestoredCurrency);
// Prices written. Corrects without asking, over all dates; database errors
// raise (what was written stays).
int ReLastCena_P(TShop& Shop, TDiagnosticProtocol& Protocol);

// The steps' names, boxes and places in the data diagnostics.
void RegisterGoodsDiagnosticSteps();
