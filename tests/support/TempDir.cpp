/*
 * Creates the folder through mkdtemp, which makes the name unique, and throws if that fails.
 */
#include "support/TempDir.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace qx::test {

TempDir::TempDir(const std::string& prefix) {
    std::string templ = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    std::vector<char> buf(templ.begin(), templ.end());
    // mkdtemp writes the final name over the X's, so it needs a writable, null-terminated buffer.
    buf.push_back('\0');
    if (!mkdtemp(buf.data()))
        throw std::runtime_error("cannot create a temp folder from " + templ);
    path_ = buf.data();
}

TempDir::~TempDir() {
    std::error_code ec;
    // With an error code, a failed removal is ignored instead of throwing from the destructor.
    std::filesystem::remove_all(path_, ec);
}

} // namespace qx::test
