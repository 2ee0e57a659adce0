// The stored page menus and their tool-bar lines, as a damaged settings
// row may hold them: any text parses (damaged lines skipped), and what is
// written from the parse reads back as the same parse.

#include "shell/PageMenuFormat.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(bytes), size);
    const auto menu = ParseSheetMenu(text);
    if (ParseSheetMenu(FormatSheetMenu(menu)) != menu) std::abort();
    const auto bar = ParseSheetCoolBar(text);
    if (ParseSheetCoolBar(FormatSheetCoolBar(bar)) != bar) std::abort();
    return 0;
}
