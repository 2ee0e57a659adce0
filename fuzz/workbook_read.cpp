// Spreadsheet files from outside (.xlsx, .csv, .txt, .dbf), as the workbook
// object and the imports open them: any bytes give a workbook or the
// reader's own refusal naming the file, within the limits given, and what
// was read stays on the sheet and within the budget.

#include "analysis/Workbook.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

using namespace qx::analysis;

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

// The extension the bytes look like: a zip is a workbook, a first byte of
// a dBASE version a table, anything else a text read both ways.
std::vector<const char*> extensionsOf(std::string_view bytes) {
    if (bytes.substr(0, 2) == "PK") return {".xlsx"};
    if (!bytes.empty() && (bytes[0] == 0x03 || bytes[0] == 0x04 || bytes[0] == char(0x83) || bytes[0] == char(0x8B)))
        return {".dbf"};
    return {".csv", ".txt"};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    WorkbookLimits limits;
    limits.MaxFileBytes = 4u << 20;
    limits.MaxUnpackedBytes = 8u << 20;
    limits.MaxCells = 200000;
    limits.MaxTextBytes = 8u << 20;
    limits.MaxMembers = 64;
    // The reader takes a file: each input goes into one of a folder that
    // goes when the run ends.
    struct Folder {
        std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("quaxel-fuzz-workbook-" + std::to_string(::getpid()));
        Folder() { std::filesystem::create_directories(path); }
        ~Folder() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    };
    static const Folder folderHolder;
    const std::filesystem::path& folder = folderHolder.path;
    for (const char* ext : extensionsOf(bytes)) {
        const std::filesystem::path file = folder / (std::string("input") + ext);
        std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        try {
            const auto book = ReadWorkbook(file, limits);
            check(book->sheetCount() >= 1 && book->sheetCount() <= limits.MaxMembers);
            std::size_t cells = 0;
            for (int i = 0; i < book->sheetCount(); ++i) {
                const Worksheet& sheet = book->sheet(i);
                cells += sheet.cells().size();
                for (const auto& [at, value] : sheet.cells()) {
                    check(at.first >= 1 && at.first <= kMaxSheetRows && at.second >= 1 && at.second <= kMaxSheetCols);
                    CellText(value);  // every cell reads as text
                }
                if (auto used = sheet.usedRange()) check(used->rowCount() >= 1 && used->colCount() >= 1);
            }
            check(cells <= limits.MaxCells);
        } catch (const WorkbookFileError& e) {
            check(std::string_view(e.what()).find(file.string()) != std::string_view::npos);
        }
    }
    return 0;
}
