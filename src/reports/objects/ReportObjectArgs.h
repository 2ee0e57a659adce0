#pragma once

#include "core/data/Variant.h"

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

// Small readings shared by the report objects' methods and properties.
namespace qx::reports {

// The i-th argument of a method call; a missing one reads as empty.
inline const Variant& ObjectArg(const std::vector<Variant>& args, size_t i) {
    static const Variant empty;
    return i < args.size() ? args[i] : empty;
}

// The text without the blanks and control characters at its ends.
inline std::string TrimBlanks(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= 32) ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= 32) --e;
    return std::string(s.substr(b, e - b));
}

// The lines of a stored text (LF or CR LF); JoinTextLines puts them back with LF.
inline std::vector<std::string> SplitTextLines(const std::string& text) {
    std::vector<std::string> out;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(line);
    }
    return out;
}

inline std::string JoinTextLines(const std::vector<std::string>& lines) {
    std::string s;
    for (size_t i = 0; i < lines.size(); ++i) s += (i ? "\n" : "") + lines[i];
    return s;
}

} // namespace qx::reports
