// INI files written by other programs, in UTF-8 and in code page 1251: any
// content reads without a fault, and a key written reads back while the
// other keys keep their values.

#include "platform/os/IniFile.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace qx::os;

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

const std::filesystem::path& scratch() {
    // In memory when the system offers it: every write is synced to disk.
    static const std::filesystem::path dir = [] {
        std::error_code ec;
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        std::string tmpl = (base / "quaxel-fuzz-ini-XXXXXX").string();
        return std::filesystem::path(::mkdtemp(tmpl.data()));
    }();
    return dir;
}

using Values = std::vector<std::pair<std::string, std::string>>;

Values withoutWrittenKey(Values values) {
    std::erase_if(values, [](const auto& kv) {
        std::string k = kv.first;
        for (char& c : k) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return k == "KEY";
    });
    return values;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const std::filesystem::path file = scratch() / "fuzz.ini";
    for (IniEncoding encoding : {IniEncoding::Utf8, IniEncoding::Cp1251}) {
        std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes),
                                                                       static_cast<std::streamsize>(size));
        IniFile ini(file, {.encoding = encoding});
        const auto sections = ini.ReadSections();
        std::vector<Values> before;
        for (const auto& s : sections) before.push_back(ini.ReadSectionValues(s));
        ini.WriteString("FUZZ", "Key", "значение");
        IniFile again(file, {.encoding = encoding});
        check(again.ReadString("FUZZ", "Key", "") == "значение");
        // Apart from the key written, every section reads as before.
        for (size_t i = 0; i < sections.size(); ++i)
            check(withoutWrittenKey(again.ReadSectionValues(sections[i])) == withoutWrittenKey(before[i]));
    }
    return 0;
}
