#pragma once

// The business object's formula evaluator for the services below the
// reports (document numbers, goods names): a formula of the settings, the
// caller's names, and whether a script formula must assign RESULT. False
// with the error text when the formula failed. The reports module installs
// it over the business object's TcsParserFormula; unset, the callers use the
// bare expression engine.
//
//   if (const auto& eval = ShopFormulaEvaluator()) {
//       std::string error; Variant result;
//       eval("MAIN.NUMDOC + 1", getValue, true, error, result);
//   }

#include "core/data/Variant.h"

#include <functional>
#include <string>

using TFormulaValueLookup = std::function<bool(const std::string& Name, Variant& Value)>;
using TShopFormulaEvaluator = std::function<bool(const std::string& Formula, const TFormulaValueLookup& GetValue,
                                                 bool ResultRequired, std::string& ErrorText, Variant& Result)>;

TShopFormulaEvaluator& ShopFormulaEvaluator();
