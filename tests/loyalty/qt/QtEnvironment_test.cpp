// The one QApplication of this test program, shared by all its files.

#include "support/QtTestEnvironment.h"

namespace {

const auto* const gEnv = ::testing::AddGlobalTestEnvironment(new QtTestEnvironment("loyalty_qt_tests"));

} // namespace
