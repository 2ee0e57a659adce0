/*
 * Hands the whole installation over to the module layer's single call.
 */
#include "shell/SubsystemServices.h"

#include "core/data/Module.h"

void InstallTradeCoreHooks() { qx::modules::InstallModuleServiceHooks(); }
