// An Excel 97-2003 file from outside: the compound file and the BIFF8
// records are read with every table, chain, record and string checked; a
// damaged file is refused with WorkbookFileError, never read half.

#include "analysis/XlsFile.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        auto book = qx::analysis::ReadXlsBytes(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.xls");
        // What was read holds together: every sheet is there with its cells.
        for (int i = 0; i < book->sheetCount(); ++i) (void)book->sheet(i).usedRange();
    } catch (const qx::analysis::WorkbookFileError&) {
        // A refused file is the expected answer to most inputs.
    }
    return 0;
}
