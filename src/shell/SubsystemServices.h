#pragma once

// The subsystems' services that lower layers reach through hooks, installed
// together: the shell is the one module that sees every subsystem. The main
// window installs them when it is made; a test program that works with a
// business object without the main window calls this itself.
void InstallTradeCoreHooks();
