// The one QApplication of this test program, shared by all its files.

#include "support/QtTestEnvironment.h"

namespace {

// The windows on a person's display of 1280 by 800 pixels.
const auto* const gEnv = ::testing::AddGlobalTestEnvironment(new QtTestEnvironment("loyalty_qt_tests", 1280, 800));

} // namespace
