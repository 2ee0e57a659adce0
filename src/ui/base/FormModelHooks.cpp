/*
 * Registers callbacks that look up the application object at each call, not when they are
 * installed.
 */
#include "ui/base/FormModelHooks.h"

#include "core/data/AppHooks.h"
#include "core/data/ScriptTimeLimits.h"
#include "platform/ui/Application.h"

void InstallScriptStopPoll() {
    SetScriptStopPoll([] { return qx::ui::app().pollStopRequest(); });
}

void InstallProgramEnd() {
    SetProgramEndHandler([] { qx::ui::app().terminate(); });
}
