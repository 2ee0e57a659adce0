// Compressed data from outside (stored layouts, device images, workbooks and
// documents that are zip files): inflating it stops at the limit or at
// damage with its own error, what inflates compresses and inflates back to
// itself, and the members of a zip file are read within the member and
// total budgets or refused as the reader's own error.

#include "core/data/qxZip.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    constexpr std::size_t kLimit = 1 << 20;
    const std::string_view input(reinterpret_cast<const char*>(bytes), size);
    try {
        std::size_t total = 0;
        for (const auto& [name, data] : ReadZipMembers(input, {}, kLimit, 4 * kLimit)) {
            check(data.size() <= kLimit);
            total += data.size();
        }
        check(total <= 4 * kLimit);
    } catch (const EZipArchiveError&) {
    }
    std::vector<std::uint8_t> out;
    try {
        DecompressBuffer(bytes, size, out, kLimit);
    } catch (const EZLibError&) {
        return 0;
    }
    check(out.size() <= kLimit);
    const std::string text(out.begin(), out.end());
    check(DecompressString(CompressString(text), kLimit) == text);
    return 0;
}
