#pragma once

// TModelCalc: the calculation model of a document. Its variables are the
// values a model's formulas and scripts see (the header's values, the
// sides of the document), by upper-case name.

#include "core/data/Variant.h"

#include <map>
#include <string>

class TModelCalc {
public:
    std::map<std::string, Variant> Variables;
};
