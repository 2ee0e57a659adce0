// An Excel 97-2003 file from outside: the compound file and the BIFF8
// records are read with every table, chain, record and string checked; a
// damaged file is refused with WorkbookFileError, never read half.

#include "analysis/XlsFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Limits of the workbook's kind, small enough that a run stays far
    // below the fuzzer's memory limit: every size the reader takes from the
    // file must be checked against them before it is allocated.
    qx::analysis::WorkbookLimits limits;
    limits.MaxCells = 200000;
    limits.MaxTextBytes = 8u << 20;
    limits.MaxMembers = 64;
    try {
        auto book = qx::analysis::ReadXlsBytes(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.xls", limits);
        // What was read holds together: every sheet is there with its cells.
        check(book->sheetCount() >= 1 && book->sheetCount() <= limits.MaxMembers);
        std::size_t cells = 0;
        for (int i = 0; i < book->sheetCount(); ++i) {
            (void)book->sheet(i).usedRange();
            cells += book->sheet(i).cells().size();
        }
        check(cells <= limits.MaxCells);
    } catch (const qx::analysis::WorkbookFileError&) {
        // A refused file is the expected answer to most inputs.
    }
    return 0;
}
