// Compressed data from outside (stored layouts, device images): inflating it
// stops at the limit or at damage with its own error, and what inflates
// compresses and inflates back to itself.

#include "core/data/qxZip.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    constexpr std::size_t kLimit = 1 << 20;
    std::vector<std::uint8_t> out;
    try {
        DecompressBuffer(bytes, size, out, kLimit);
    } catch (const EZLibError&) {
        return 0;
    }
    if (out.size() > kLimit) std::abort();
    const std::string text(out.begin(), out.end());
    if (DecompressString(CompressString(text), kLimit) != text) std::abort();
    return 0;
}
