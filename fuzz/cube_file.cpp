// libFuzzer target for cube files: a damaged or foreign file is refused with
// the cube's own error and nothing else; one that reads is laid out whole.

#include "analysis/olap/CubeFile.h"
#include "analysis/olap/CubeLayout.h"
#include "analysis/olap/HierCube.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The cube file's limits, smaller, so that a run stays far below the
  // fuzzer's memory limit: every size the reader takes from the file must be
  // checked against them before it is allocated.
  qx::os::ReadLimits limits = qx::olap::CubeFileLimits();
  limits.MaxUnpackedBytes = 8u << 20;
  limits.MaxCells = 200000;
  qx::olap::THierCube cube;
  try {
    cube.LoadFromBytes(std::string_view(reinterpret_cast<const char*>(data), size), limits);
  } catch (const qx::olap::CubeError&) {
    return 0;
  }
  qx::olap::CubeLayout layout(cube);
  for (int r = 0; r < layout.DataRowCount(); ++r)
    for (int c = 0; c < layout.DataColCount(); ++c) (void)layout.CellText(r, c);
  return 0;
}
