#pragma once

// The script functions over the prices of goods (category "Работа с
// прайсами"): SetBasicCena keeps the basic price column inside the item's
// markup range, SetCena writes a price and recalculates the columns whose
// formulas use it, WriteCena writes one price alone; each logs the change
// to the price history in the same transaction and gives False when the
// price service fails. GetInventoryfromREST asks the network's stock
// service about a goods code.
//
//   SetCena(1, 12, 'CenaPrice2', 99.5, Date, 'новая цена');

#include <string>
#include <string_view>

// Adds the functions to the engine's list of module classes.
void RegisterPriceScriptFunctions();

// The further members of a stock request ("\"a\":1, \"b\":\"x\"") as the
// JSON writer gives them back; false for a text that is not a list of
// members (an empty text is none).
bool NormalizeJsonMembers(std::string_view Text, std::string& Members);
