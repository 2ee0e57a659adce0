#pragma once

// Small text helpers shared by the standard controls' units: code points
// back to UTF-8, the letter and digit classes of word steps and masks, and
// the line lists of list controls.

#include "platform/ui/Control.h"

#include <sstream>
#include <string>
#include <vector>

namespace qx::ui::detail {

inline std::string fromU32(const std::u32string& s) {
    std::string out;
    for (char32_t c : s) appendUtf8(out, c);
    return out;
}

inline bool isDigit(char32_t c) { return c >= '0' && c <= '9'; }

inline bool isLetter(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= 0x400 && c <= 0x4FF);
}

inline std::string joinLines(const std::vector<std::string>& items) {
    std::string t;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) t += '\n';
        t += items[i];
    }
    return t;
}

inline std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(line);
    }
    return out;
}

} // namespace qx::ui::detail
