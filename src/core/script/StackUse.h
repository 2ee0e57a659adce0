#pragma once

#include <cstddef>
#include <cstdint>

namespace qx::script {

// Bytes of native stack between `base` (the address of a local taken where a
// compile or a run began) and the caller's frame. Recursive walks compare it
// with their budget, since frame sizes differ between builds.
inline std::size_t stackUsedSince(const void* base) {
    char probe;
    const auto here = reinterpret_cast<std::uintptr_t>(&probe);
    const auto from = reinterpret_cast<std::uintptr_t>(base);
    return here > from ? here - from : from - here;
}

} // namespace qx::script
