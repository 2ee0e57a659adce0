#pragma once

// The subsystems' services that lower layers reach through hooks: each
// module declares its own (qx::modules::ServiceHook). The main window
// installs them when it is made; a test program that works with a business
// object without the main window calls this itself, once main has started
// (the modules register themselves before main).
void InstallTradeCoreHooks();
