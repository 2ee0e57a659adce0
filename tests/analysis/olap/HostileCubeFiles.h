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
// What a cube's payload starts with: no description, map entries or key
// fields, then its data of `facts` facts, no columns and `dimensions`.
inline std::string cubeDataHead(std::uint64_t facts, std::uint64_t dimensions) {
    std::string p;
    putU64(p, 0);           // the description
    putU64(p, 0);           // the map's entries
    putU64(p, 0);           // the key fields
    p.push_back(1);         // with data
    putU64(p, facts);       // the facts
    putU64(p, 0);           // columns
    putU64(p, dimensions);  // dimensions
    return p;
}

inline std::string cubeOfEmptyFacts(std::uint64_t facts) {
    std::string p = cubeDataHead(facts, 0);
    putU64(p, 0);      // totals
    putU64(p, 0);      // key fields of the data
    return cubeFileOf(p, p.size());
}

// A cube of one dimension whose one member has `attributes` attributes, all
// null: a byte of the file apiece, a value of the member apiece.
inline std::string cubeOfMemberAttributes(std::uint64_t attributes) {
    std::string p = cubeDataHead(0, 1);
    for (int i = 0; i < 2; ++i) putU64(p, 0);  // its field and display names
    p.append(6, '\0');                         // its type, kind of sum, group, sort, totals, kind
    for (int i = 0; i < 4; ++i) putU64(p, 0);  // its id, parent and name fields, attribute fields
    p.push_back(0);                            // its transform
    p.append(4, '\0');                         // its interval count
    p.push_back(0);                            // its range flag
    putU64(p, 0);                              // its members' fields
    p.append(4, '\0');                         // its group order
    putU64(p, 1);                              // members
    putU64(p, 0);                              // the member's caption
    putU64(p, 0);                              // its key
    p.push_back(0);                            // its value, null
    p.append(4, '\xFF');                       // its parent: none
    p.append(4, '\0');                         // its order
    putU64(p, attributes);
    p.append(static_cast<std::size_t>(attributes), '\0');
    p.append(16, '\0');  // its low and high
    putU64(p, 0);        // totals
    putU64(p, 0);        // key fields of the data
    return cubeFileOf(p, p.size());
}

} // namespace cubetest
