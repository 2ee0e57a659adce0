#pragma once

// The trade core's fixture with the subsystems that serve the business
// object installed, as the program's start installs them: for the test
// programs that link the shell (their CMakeLists names the database with
// quaxel_test_enterprise_database).

#include "core/data/Module.h"
#include "trade/core/TradeCoreFixture.h"

#include <gtest/gtest.h>

// The modules register themselves before main, in no fixed order with this
// header's statics, so the services go in once the tests start.
struct TradeCoreHooksEnvironment : ::testing::Environment {
    void SetUp() override { qx::modules::InstallModuleServiceHooks(); }
};
inline ::testing::Environment* const tradeCoreHooksInstalled =
    ::testing::AddGlobalTestEnvironment(new TradeCoreHooksEnvironment);
