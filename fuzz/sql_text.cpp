// SQL text with ":Name" parameters: every mark found becomes one "?", nothing
// else changes, and each name is a plain name.

#include "platform/db/ClientDataSet.h"
#include "platform/db/SqlText.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace qx::db;

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const std::string sql(reinterpret_cast<const char*>(bytes), size);
    const ParsedSql parsed = parseNamedParams(sql);
    std::size_t removed = 0;
    for (const auto& name : parsed.names) {
        check(!name.empty());
        check(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_');
        removed += name.size();  // ":Name" became "?"
    }
    check(parsed.text.size() == sql.size() - removed);
    check(static_cast<std::size_t>(std::count(parsed.text.begin(), parsed.text.end(), '?')) >=
          parsed.names.size());
    mainTableOf(sql);
    return 0;
}
