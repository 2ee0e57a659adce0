#pragma once

// Cube files of a few bytes that claim far more than they hold, made the way
// the writer lays a file out: "QXCUBE\r\n", the version, the unpacked size
// and the packed part.

#include "core/data/qxZip.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace cubetest {

inline void putU64(std::string& s, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

inline std::string cubeFileOf(const std::string& payload, std::uint64_t claimedSize, std::size_t packedBytes = 0) {
    std::string out("QXCUBE\r\n", 8);
    out += std::string("\x01\x00\x00\x00", 4);
    putU64(out, claimedSize);
    std::vector<std::uint8_t> packed;
    CompressBuffer(payload.data(), payload.size(), packed, TZCompressionLevel::zcMax);
    out.append(reinterpret_cast<const char*>(packed.data()), packedBytes ? std::min(packedBytes, packed.size()) : packed.size());
    return out;
}

// 31 bytes whose header claims 4 GiB unpacked.
inline std::string cubeClaimingFourGiB() { return cubeFileOf("the first bytes of a packed part", std::uint64_t{4} << 30, 11); }

// A cube of `facts` facts with neither columns nor dimensions: no byte of
// the file stands for any of them.
inline std::string cubeOfEmptyFacts(std::uint64_t facts) {
    std::string p;
    putU64(p, 0);      // the description
    putU64(p, 0);      // the map's entries
    putU64(p, 0);      // the key fields
    p.push_back(1);    // with data
    putU64(p, facts);  // the facts
    putU64(p, 0);      // columns
    putU64(p, 0);      // dimensions
    putU64(p, 0);      // totals
    putU64(p, 0);      // key fields of the data
    return cubeFileOf(p, p.size());
}

} // namespace cubetest
