#include "support/BuildPaths.h"

#include <filesystem>

namespace qx::test {

std::string besideTestProgram(const std::string& relative) {
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe");
    return (program.parent_path() / relative).lexically_normal().string();
}

namespace {

// The top of the build tree: the folder above the test program that holds
// CMakeCache.txt.
std::filesystem::path buildTop() {
    std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    std::error_code ec;
    while (!std::filesystem::exists(folder / "CMakeCache.txt", ec) && folder.has_relative_path())
        folder = folder.parent_path();
    return folder;
}

} // namespace

std::string enterpriseDatabaseFile() {
    // QX_TEST_ENTERPRISE_DATABASE is relative to the top of the build tree.
    return (buildTop() / QX_TEST_ENTERPRISE_DATABASE).lexically_normal().string();
}

std::string engineRootFolder() { return (buildTop() / "firebird").lexically_normal().string(); }

} // namespace qx::test
