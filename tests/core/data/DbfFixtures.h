#pragma once

// dBASE tables made by a test byte for byte, as another program might write them.

#include <cstddef>
#include <cstdint>
#include <string>

namespace qx::test {

// A table as another program might write it: `fields` text fields of
// `length` bytes each, `records` records of blanks after a header that
// claims `count` of them.
inline std::string craftedDbf(int fields, int length, std::uint32_t count, std::size_t records) {
    const std::size_t headerSize = 32 + 32 * static_cast<std::size_t>(fields) + 1;
    const std::size_t recordSize = 1 + static_cast<std::size_t>(fields) * static_cast<std::size_t>(length);
    std::string b(32, '\0');
    b[0] = 0x03;
    for (int i = 0; i < 4; ++i) b[4 + i] = static_cast<char>((count >> (8 * i)) & 0xFF);
    b[8] = static_cast<char>(headerSize & 0xFF);
    b[9] = static_cast<char>(headerSize >> 8);
    b[10] = static_cast<char>(recordSize & 0xFF);
    b[11] = static_cast<char>(recordSize >> 8);
    for (int f = 0; f < fields; ++f) {
        std::string d(32, '\0');
        const std::string name = "F" + std::to_string(f);
        d.replace(0, name.size(), name);
        d[11] = 'C';
        d[16] = static_cast<char>(length);
        b += d;
    }
    b += '\x0D';
    b.append(records * recordSize, ' ');
    return b;
}

} // namespace qx::test
