#include "support/BuildPaths.h"

#include <filesystem>

namespace qx::test {

std::string besideTestProgram(const std::string& relative) {
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe");
    return (program.parent_path() / relative).lexically_normal().string();
}

} // namespace qx::test
