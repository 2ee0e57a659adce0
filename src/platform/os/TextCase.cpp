#include "platform/os/TextCase.h"

namespace qx::os {

std::string upperRus(std::string_view text) {
    // Done on the bytes: а-п are D0 B0..BF, р-я D1 80..8F, ё D1 91.
    std::string out(text);
    for (std::size_t i = 0; i < out.size(); ++i) {
        auto b = static_cast<unsigned char>(out[i]);
        if (b >= 'a' && b <= 'z') {
            out[i] = static_cast<char>(b - 32);
        } else if ((b == 0xD0 || b == 0xD1) && i + 1 < out.size()) {
            auto c = static_cast<unsigned char>(out[i + 1]);
            if (b == 0xD0 && c >= 0xB0 && c <= 0xBF) { // а-п
                out[i + 1] = static_cast<char>(c - 0x20);
            } else if (b == 0xD1 && c >= 0x80 && c <= 0x8F) { // р-я
                out[i] = static_cast<char>(0xD0);
                out[i + 1] = static_cast<char>(c + 0x20);
            } else if (b == 0xD1 && c == 0x91) { // ё
                out[i] = static_cast<char>(0xD0);
                out[i + 1] = static_cast<char>(0x81);
            }
            if ((c & 0xC0) == 0x80) ++i;
        }
    }
    return out;
}

std::string lowerRus(std::string_view text) {
    std::string out(text);
    for (std::size_t i = 0; i < out.size(); ++i) {
        auto& c = reinterpret_cast<unsigned char&>(out[i]);
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<unsigned char>(c + ('a' - 'A'));
        } else if (c == 0xD0 && i + 1 < out.size()) {
            auto& n = reinterpret_cast<unsigned char&>(out[i + 1]);
            if (n >= 0x80 && n <= 0x8F) { // Ѐ..Џ (Ё is U+0401) -> ѐ..џ
                c = 0xD1;
                n = static_cast<unsigned char>(n + 0x10);
            } else if (n >= 0x90 && n <= 0x9F) { // А..П -> а..п
                n = static_cast<unsigned char>(n + 0x20);
            } else if (n >= 0xA0 && n <= 0xAF) { // Р..Я -> р..я
                c = 0xD1;
                n = static_cast<unsigned char>(n - 0x20);
            }
            if ((n & 0xC0) == 0x80) ++i;
        } else if (c >= 0xC0) {
            // The continuation bytes of any other character are never taken
            // for a lead byte.
            while (i + 1 < out.size() && (static_cast<unsigned char>(out[i + 1]) & 0xC0) == 0x80) ++i;
        }
    }
    return out;
}

bool sameTextRus(std::string_view a, std::string_view b) { return a.size() == b.size() && upperRus(a) == upperRus(b); }

std::string upperLatin(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::string lowerLatin(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool sameTextLatin(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

} // namespace qx::os
