#pragma once

// TcsShopFunctions: the global functions that give scripts the trade side
// of documents (category "Работа с документами"; csGetLastErrorText in
// "Exceptions"): the document open on screen, orders closed as no longer
// current, record locks, currencies, entries and cost price of documents.
//
//   if not LockRecord('MAIN', IdDoc, 0) then Exit;
//   try
//     Rate := CurrencyGetCurs(2, Date);
//     CalcDiscountInCurrentOpenDoc(5);
//   except
//     ShowMessage(csGetLastErrorText);
//   end;
//   UnLockRecord('MAIN', IdDoc);
//
// Several of them hand their work on to the report requests of the same
// name (core/report/ReportFunctions.h) with the arguments p1, p2, p3, so a
// script and a report formula asking for the same thing behave alike; a
// name no module answers does nothing and gives an empty value. The
// functions report failure by their result and the services' own message
// boxes.

#include "core/script/Registry.h"

class TcsShopFunctions : public qx::script::Module {
public:
    explicit TcsShopFunctions(qx::script::Unit& u);
};

// Puts TcsShopFunctions into the engine's list of module classes.
void RegisterShopScriptFunctionsOfDocuments();
