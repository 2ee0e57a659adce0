#pragma once

// Rules of a document's costs (the "Затраты" page and its card) that need no
// database.
//
//   Currency vat = CostVatSum(Currency(120), Currency(), 20, Currency(), true);  // 20.00
//   total += CostTotalCorrection(move.UseZatrat, oldSum, newSum);

#include "platform/value/Currency.h"

class TShop;

// The VAT held in a cost after its sum was left: recomputed at the cost
// type's rate only when the sum differs from the sum at entering (compared
// exactly), else the VAT typed or computed before stays; 0 when the card
// shows no VAT (the document does not calculate VAT or the rate is 0).
Currency CostVatSum(Currency Summa, Currency SummaAtEnter, double Rate, Currency CurrentVat, bool VatShown);

// What a changed cost adds to the document total: the difference under
// UseZatrat 1 (costs raise the document sum), else nothing.
Currency CostTotalCorrection(int UseZatrat, Currency OldSumma, Currency NewSumma);

// The id of the definition of the cost types' table "Zatrat": made from the
// built-in description when missing (one transaction) and looked up again.
// Still none: "Не найдено определение справочника затрат" is shown, 0.
int ZatratDefinitionId(TShop& Shop);
