#pragma once

#include "platform/value/Variant.h"

namespace qx::ui {

// The value of a named property as scripts and card builders see it: the
// program's one value type. Controls read it leniently (asString, asDouble,
// asIntOr, asBoolOr): "1" reads as true, 2.6 as the integer 3.
using Variant = ::Variant;

} // namespace qx::ui
