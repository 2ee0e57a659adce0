#pragma once

// Cube files: a built cube kept whole, to be opened again without its
// source. The layout: the 8 bytes "QXCUBE\r\n", a format version (4 bytes,
// little-endian), the length of the packed part (8 bytes) and the packed
// part itself, a zlib stream of: the description, the dimension map, the key
// fields, then the data: the fact columns, the dimensions with their members
// and each fact's member, the totals and the key columns. Every count and
// length is checked against what is left, so a damaged or foreign file is
// refused whole with "Неверный формат файла куба".

#include "analysis/olap/CubeData.h"
#include "analysis/olap/DimensionMap.h"
#include "platform/os/ReadBudget.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qx::olap {

inline constexpr const char* kCubeFileFormatError = "Неверный формат файла куба";
// The most a cube file may take on disk and once unpacked.
inline constexpr uint64_t kMaxCubeFileBytes = uint64_t(1) << 30;
inline constexpr uint64_t kMaxCubeDataBytes = uint64_t(4) << 30;

struct CubeFileContents {
    std::string Description;
    const TDimSums* Map = nullptr;
    std::vector<std::string> KeyFields;
    std::shared_ptr<const CubeData> Data;
};

struct CubeFileRead {
    std::string Description;
    TDimSums Map;
    std::vector<std::string> KeyFields;
    std::shared_ptr<CubeData> Data;
};

// The limits of a cube file: 1 GiB on disk, 4 GiB unpacked, and of facts
// that hold no value (a cube without columns and dimensions) as many as the
// budget's cells.
qx::os::ReadLimits CubeFileLimits();

std::string WriteCubeFile(const CubeFileContents& contents);
// Raises CubeError(kCubeFileFormatError) for anything that is not a whole
// cube file, and for one past the limits: every count and size is checked
// against what is left of the file and against the budget before anything
// is made for it.
CubeFileRead ReadCubeFile(std::string_view bytes, const qx::os::ReadLimits& limits = CubeFileLimits());

// Reads and writes the parts of the data that are private to their classes.
class CubeFileCodec;

} // namespace qx::olap
