#pragma once

#include <string>

namespace qx::test {

// A file of the build named relative to the folder of the running test
// program. The build passes such names rather than absolute ones, so that a
// test unit compiles the same in every checkout and the compiler cache
// serves them all.
std::string besideTestProgram(const std::string& relative);

// The program's own empty enterprise database, which the build makes with
// every module's schema (quaxel_database_template), found in the build tree
// the running test program belongs to. For test programs that do not link
// the modules that make it.
std::string enterpriseDatabaseFile();

// The engine root of the build tree ("firebird" at its top: our engine
// configuration and the card cipher's module), for a copy of the program
// that is started away from it.
std::string engineRootFolder();

} // namespace qx::test
