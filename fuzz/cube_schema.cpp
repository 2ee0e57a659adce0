// libFuzzer target for the cube's schema texts. Besides "no input crashes
// it", whatever the dimension reader reads writes a text that reads back to
// the same schema, and so for the summary schema.

#include "analysis/olap/CubeSchema.h"
#include "analysis/olap/CubeTypes.h"
#include "platform/value/Variant.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const qx::olap::DimensionSchema s = qx::olap::ReadDimensionSchema(text);
    Check(qx::olap::ReadDimensionSchema(qx::olap::WriteDimensionSchema(s)) == s);
  } catch (const qx::olap::CubeError&) {
  }
  try {
    const qx::olap::SummarySchema s = qx::olap::ReadSummarySchema(text);
    Check(qx::olap::ReadSummarySchema(qx::olap::WriteSummarySchema(s)) == s);
  } catch (const qx::olap::CubeError&) {
  } catch (const EConvertError&) {
  }
  return 0;
}
