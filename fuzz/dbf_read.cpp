// A dBASE table from outside (a supplier's catalogue, a table opened as a
// workbook): any bytes give the table's records or the reader's own refusal
// naming the file, within the limits given; every record read has a value
// for every field.

#include "core/data/DbfFile.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    qx::os::ReadLimits limits;
    limits.MaxFileBytes = 4u << 20;
    limits.MaxCells = 200000;
    limits.MaxTextBytes = 8u << 20;
    // The reader takes a file: each input goes into one of a folder that
    // goes when the run ends.
    struct Folder {
        std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("quaxel-fuzz-dbf-" + std::to_string(::getpid()));
        Folder() { std::filesystem::create_directories(path); }
        ~Folder() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    };
    static const Folder folder;
    const std::filesystem::path file = folder.path / "input.dbf";
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    for (int codePage : {866, 1251}) {
        try {
            const TDbfTable t = ReadDbfFile(file, codePage, true, limits);
            check(!t.Fields.empty());
            check(t.Records.size() * t.Fields.size() <= limits.MaxCells);
            for (const TDbfRecord& r : t.Records) check(r.Values.size() == t.Fields.size());
            for (const TDbfField& f : t.Fields) check(f.Length >= 1);
        } catch (const std::runtime_error& e) {
            check(std::string_view(e.what()).find(file.string()) != std::string_view::npos);
        }
    }
    return 0;
}
