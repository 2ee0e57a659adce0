#include "platform/os/XmlText.h"

namespace qx::os {

namespace {

// The length of a UTF-8 sequence at i that encodes a code point XML 1.0
// forbids (U+FFFE, U+FFFF, D800-DFFF), else 0.
std::size_t forbiddenSequence(std::string_view s, std::size_t i) {
    if (i + 2 >= s.size()) return 0;
    const auto b0 = static_cast<unsigned char>(s[i]), b1 = static_cast<unsigned char>(s[i + 1]),
               b2 = static_cast<unsigned char>(s[i + 2]);
    if ((b1 & 0xC0) != 0x80 || (b2 & 0xC0) != 0x80) return 0;
    if (b0 == 0xED && b1 >= 0xA0) return 3;                   // a surrogate half
    if (b0 == 0xEF && b1 == 0xBF && (b2 == 0xBE || b2 == 0xBF)) return 3;  // U+FFFE, U+FFFF
    return 0;
}

// Whether the byte at i begins what XML 1.0 forbids; N is its length.
bool forbiddenAt(std::string_view s, std::size_t i, std::size_t& n) {
    const auto u = static_cast<unsigned char>(s[i]);
    n = 1;
    if (u < 0x20) return u != '\t' && u != '\r' && u != '\n';
    if (u >= 0xE0) n = forbiddenSequence(s, i);
    return n > 0 && u >= 0xE0;
}

} // namespace

std::string XmlAllowedText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0, n = 0; i < text.size(); ++i) {
        if (forbiddenAt(text, i, n)) {
            i += n - 1;
            continue;
        }
        out += text[i];
    }
    return out;
}

std::string XmlEscape(std::string_view text, XmlEscapeStyle style) {
    const bool named = style == XmlEscapeStyle::Named;
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (c) {
        case '&': out += "&amp;"; continue;
        case '<': out += named ? "&lt;" : "&#60;"; continue;
        case '>': out += named ? "&gt;" : "&#62;"; continue;
        case '"': out += named ? "&quot;" : "&#34;"; continue;
        case '\r': out += named ? "\r" : "&#13;"; continue;
        case '\n': out += named ? "\n" : "&#10;"; continue;
        case '\t': out += c; continue;
        default: break;
        }
        if (std::size_t n = 0; forbiddenAt(text, i, n)) {
            i += n - 1;
            continue;
        }
        out += c;
    }
    return out;
}

} // namespace qx::os
