#pragma once

// The period closing as a process: the new period start, the test run and
// the leaving out of the goods balances in a test run. Its command, its
// task-file line and its script function are made from it; the menu item
// opens the closing's own parameters window (section 395).

#include "core/data/Module.h"

qx::modules::Process SeasonClosingProcess();
