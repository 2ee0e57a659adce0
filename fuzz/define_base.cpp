// Enterprise configuration files ("*.DEF") as lines: any content parses into
// connection parameters or is refused, without a fault.

#include "core/data/DefineBaseFile.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(bytes), size);
    const std::vector<std::string> lines = SplitDefineBaseText(text);
    const DefineBaseConfig config = ParseDefineBase(lines);
    try {
        config.main.toConnectParams();
    } catch (const std::exception&) {
    }
    for (const auto& extra : config.extra) {
        try {
            extra.toConnectParams();
        } catch (const std::exception&) {
        }
    }
    return 0;
}
