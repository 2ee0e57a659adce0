// The base forms: the message boxes and the memo window that every other
// window and the unattended runs answer through, and the application
// object's answers to the data layer (a person stopping a script, the end
// of the program). Its components are scripts' objects in every program
// that links it: their classes join the script engine's own as it registers.

#include "core/data/Module.h"
#include "ui/base/FormModelHooks.h"
#include "ui/base/InfoMemo.h"
#include "ui/base/MessageBoxForms.h"
#include "ui/base/ScriptComponents.h"

void QuaxelRegisterModule_ui_base() {
    using namespace qx::modules;
    qx::script::installScriptFormClasses();
    Module m;
    m.Name = "ui_base";
    m.Depends = {"core_data"};
    m.WindowHooks = {
        {.Name = "MessageBoxForms", .Install = InstallMessageBoxForms, .Unattended = true},
        {.Name = "InfoMemo", .Install = InstallInfoMemoWindow, .Unattended = true},
        {.Name = "ScriptStopPoll", .Install = InstallScriptStopPoll, .Unattended = true},
        {.Name = "ProgramEnd", .Install = InstallProgramEnd, .Unattended = true},
    };
    RegisterModule(std::move(m));
}
