/*
 * Checks that the version text is its three numbers joined by dots, with a major number not below
 * zero.
 */
#include "platform/os/Version.h"

#include <gtest/gtest.h>

using namespace qx::os;

namespace {

TEST(Version, TextAndNumbersAgree)
{
    const auto n = programVersionNumbers();
    EXPECT_EQ(programVersion(),
              std::to_string(n.major) + "." + std::to_string(n.minor) + "." + std::to_string(n.patch));
    EXPECT_GE(n.major, 0);
}

} // namespace
