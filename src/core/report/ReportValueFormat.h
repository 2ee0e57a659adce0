#pragma once

// Values as report memos show them.

#include <string>
#include <string_view>

#include "core/data/Variant.h"

namespace qx::report {

// A value with the display format written after " #" in its brackets
// ("N0.00", "Ddd.mm.yyyy", "BДа;Нет"); no format: the plain text.
std::string frFormatValue(const Variant& value, std::string_view format);

} // namespace qx::report
