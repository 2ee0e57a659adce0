#pragma once

#include "core/data/Schema.h"

#include <string>
#include <string_view>

namespace schema {

// The objects of the costing and diagnostics subsystem.
Unit costingSchema();

// MF_GET_INCLUDING_FOR_LABEL made with Verb ("CREATE" or "ALTER"): the goods
// whose bill of materials holds the item, level by level upwards, then Tail
// (the rows of calculations) before the closing END.
std::string includingForLabelProcedure(std::string_view Verb, std::string_view Tail = {});

} // namespace schema
