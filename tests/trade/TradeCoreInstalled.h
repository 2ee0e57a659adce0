#pragma once

// The trade core's fixture with the subsystems that serve the business
// object installed, as the program's start installs them: for the test
// programs that link the shell (their CMakeLists names the database with
// quaxel_test_enterprise_database).

#include "shell/SubsystemServices.h"
#include "trade/core/TradeCoreFixture.h"

inline const bool tradeCoreHooksInstalled = (InstallTradeCoreHooks(), true);
