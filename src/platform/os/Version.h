#pragma once

#include <string>

namespace qx::os {

struct VersionNumbers {
    int major = 0;
    int minor = 0;
    int patch = 0;
};

// The program's version as the build stamps it ("1.2.3").
std::string programVersion();
VersionNumbers programVersionNumbers();

} // namespace qx::os
