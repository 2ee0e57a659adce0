#include "platform/os/Base64.h"

#include <array>

namespace qx::os {

namespace {

constexpr std::string_view kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The value of each byte as a digit, -1 for none.
constexpr std::array<signed char, 256> digitValues() {
    std::array<signed char, 256> v{};
    for (auto& x : v) x = -1;
    for (std::size_t i = 0; i < kDigits.size(); ++i) v[static_cast<unsigned char>(kDigits[i])] = static_cast<signed char>(i);
    return v;
}
constexpr std::array<signed char, 256> kValue = digitValues();

bool blank(char c) { return c == '\r' || c == '\n' || c == ' ' || c == '\t'; }

} // namespace

std::string EncodeBase64(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned n = static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8 |
                           static_cast<unsigned char>(bytes[i + 2]);
        out += kDigits[n >> 18];
        out += kDigits[n >> 12 & 63];
        out += kDigits[n >> 6 & 63];
        out += kDigits[n & 63];
    }
    if (i < bytes.size()) {
        unsigned n = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) n |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += kDigits[n >> 18];
        out += kDigits[n >> 12 & 63];
        out += i + 1 < bytes.size() ? kDigits[n >> 6 & 63] : '=';
        out += '=';
    }
    return out;
}

std::string EncodeBase64Lines(std::string_view bytes, std::size_t LineLength) {
    const std::string flat = EncodeBase64(bytes);
    if (LineLength == 0) return flat;
    std::string out;
    out.reserve(flat.size() + flat.size() / LineLength * 2);
    for (std::size_t i = 0; i < flat.size(); i += LineLength) {
        if (i) out += "\r\n";
        out.append(flat, i, LineLength);
    }
    return out;
}

std::optional<std::string> DecodeBase64(std::string_view text) {
    std::string out;
    out.reserve(text.size() / 4 * 3);
    unsigned buffer = 0;
    int bits = 0;
    std::size_t digits = 0;
    bool padding = false;
    for (const char c : text) {
        if (blank(c)) continue;
        if (c == '=') {
            padding = true;
            continue;
        }
        const int v = kValue[static_cast<unsigned char>(c)];
        if (v < 0 || padding) return std::nullopt;
        buffer = (buffer << 6 | static_cast<unsigned>(v)) & 0xFFFFFF;
        bits += 6;
        ++digits;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>(buffer >> bits & 0xFF);
        }
    }
    // A lone digit in the last group carries no whole byte: no base64.
    if (digits % 4 == 1) return std::nullopt;
    return out;
}

std::string DecodeBase64Lenient(std::string_view text) {
    std::string out;
    out.reserve(text.size() / 4 * 3);
    unsigned buffer = 0;
    int bits = 0;
    for (const char c : text) {
        const int v = kValue[static_cast<unsigned char>(c)];
        if (v < 0) continue;
        buffer = (buffer << 6 | static_cast<unsigned>(v)) & 0xFFFFFF;
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>(buffer >> bits & 0xFF);
        }
    }
    return out;
}

} // namespace qx::os
