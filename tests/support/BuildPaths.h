#pragma once

#include <string>

namespace qx::test {

// A file of the build named relative to the folder of the running test
// program. The build passes such names rather than absolute ones, so that a
// test unit compiles the same in every checkout and the compiler cache
// serves them all.
std::string besideTestProgram(const std::string& relative);

} // namespace qx::test
