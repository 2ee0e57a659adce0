#pragma once

// Rules of the document form's save that need no database.
//
//   Currency x = DocSumRoundingAmount(Currency::fromDouble(12.37), 1);  // 0.02: 12.35 is left

#include "platform/value/Currency.h"

// The amount that takes the document sum down to the step of the kind's
// rounding option (KINROUNDSUMMADOC): 1 five kopecks, 2 ten kopecks,
// 3 fifty kopecks, 4 one rouble, 5 ten roubles; any other option gives 0.
Currency DocSumRoundingAmount(Currency Summa, int Option);
