#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Strict readers and a writer of numbers in the program's text form ("." as
// decimal separator), shared by the conversion routines and Variant.

// "[+|-]digits" with blanks around; nullopt for anything else or out of range.
std::optional<std::int64_t> TextToInt(std::string_view text);
// "[+|-]digits[.digits][e[+|-]digits]" (".5" and "5." included) with blanks
// around; nullopt for anything else or out of the double range.
std::optional<double> TextToFloat(std::string_view text);
// Shortest text that reads back as the same double: "0.1", "12", "-3.5",
// "1E20" (an exponent only for very large or very small values).
std::string FloatToText(double x);
// The text without the blanks and control characters (codes 0-32) at its ends.
std::string_view TrimmedValueText(std::string_view text);
