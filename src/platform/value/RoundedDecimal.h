#pragma once

#include "platform/value/Currency.h"

// roundedDecimalText's decimal as the double nearest to it (what reading the
// text back gives; 0 for a result of zero), worked out without the text
// where it can: the windows round every sum of every row this way.
double roundedDecimal(double x, int digits, RoundingRule rule);
