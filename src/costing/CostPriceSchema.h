#pragma once

#include "core/data/Schema.h"

namespace schema {

// The tables of the cost-price calculation: the matched pieces of outgoing
// rows against incoming layers (CalcSum0), the closing balances of the
// average methods (CalcSum1), and the cost columns the calculation reads in
// the tables of other subsystems.
Unit costPriceSchema();
// The triggers that fill the keys of CalcSum0, CalcSum1 and the rows of
// a product's bill of materials (LabelCalculation).
Unit costPriceTriggers();

} // namespace schema
