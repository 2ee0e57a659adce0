#pragma once

#include <filesystem>
#include <string_view>

namespace qx::os {

// Writes `data` beside `path` and renames it over the file, so readers see
// either the old or the new file whole; the file keeps its permissions (a
// new one gets 0644). Throws std::runtime_error when it cannot.
void replaceFile(const std::filesystem::path& path, std::string_view data);

} // namespace qx::os
