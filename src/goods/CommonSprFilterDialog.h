#pragma once

// The filter dialog of analytic records: the record card of one kind in
// filter mode; what the user set becomes a condition with bound parameters
// over the caller's alias of CommonSpr (and the addition tables under their
// own names) plus its Russian description.
//
//   TSqlCondition c; std::string d;
//   if (ShowCommonSprFilterDialog(c, d, "SPR", kind)) list.AddCondition(c);

#include "core/data/CommonSql.h"

#include <string>

// True when the user confirmed; Condition and Description are emptied first.
bool ShowCommonSprFilterDialog(TSqlCondition& Condition, std::string& Description, std::string Alias, int IdTypeSpr);
