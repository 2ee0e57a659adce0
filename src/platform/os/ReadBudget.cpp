/*
 * Keeps running totals of what a reader has taken and throws ReadLimitError when a request would
 * pass its limit. Unpacked bytes, cells, text and members add up over the life of the object,
 * while file and nesting compare a single value and store nothing.
 */
#include "platform/os/ReadBudget.h"

namespace qx::os {

namespace {

// Adds n to taken unless that passes limit; sums that would wrap pass it too.
bool takes(std::uint64_t& taken, std::uint64_t n, std::uint64_t limit) {
    // The first test keeps limit - n from wrapping below zero. With limit 10 and taken 8, n = 3 is
    // refused since 8 > 7, and taken stays 8.
    if (n > limit || taken > limit - n) return false;
    taken += n;
    return true;
}

} // namespace

void ReadBudget::file(std::uint64_t bytes) const {
    if (bytes > limits_.MaxFileBytes) throw ReadLimitError("файл больше " + std::to_string(limits_.MaxFileBytes) + " байт");
}

void ReadBudget::unpacked(std::uint64_t bytes) {
    if (!takes(unpacked_, bytes, limits_.MaxUnpackedBytes))
        throw ReadLimitError("распакованные данные больше " + std::to_string(limits_.MaxUnpackedBytes) + " байт");
}

void ReadBudget::cells(std::uint64_t count) {
    if (!takes(cells_, count, limits_.MaxCells)) throw ReadLimitError("ячеек больше " + std::to_string(limits_.MaxCells));
}

void ReadBudget::text(std::uint64_t bytes) {
    if (!takes(text_, bytes, limits_.MaxTextBytes))
        throw ReadLimitError("тексты ячеек длиннее " + std::to_string(limits_.MaxTextBytes) + " байт");
}

void ReadBudget::nesting(std::size_t depth) const {
    if (depth > limits_.MaxNesting) throw ReadLimitError("вложенность глубже " + std::to_string(limits_.MaxNesting));
}

void ReadBudget::member() {
    // Tested before counting: with a limit of 1024 the 1024th part passes and the next one throws.
    if (members_ >= limits_.MaxMembers) throw ReadLimitError("частей больше " + std::to_string(limits_.MaxMembers));
    ++members_;
}

} // namespace qx::os
