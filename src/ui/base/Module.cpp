// The base forms: the message boxes and the memo window that every other
// window and the unattended runs answer through.

#include "core/data/Module.h"
#include "ui/base/InfoMemo.h"
#include "ui/base/MessageBoxForms.h"

void QuaxelRegisterModule_ui_base() {
    using namespace qx::modules;
    Module m;
    m.Name = "ui_base";
    m.Depends = {"core_data"};
    m.WindowHooks = {
        {.Name = "MessageBoxForms", .Install = InstallMessageBoxForms, .Unattended = true},
        {.Name = "InfoMemo", .Install = InstallInfoMemoWindow, .Unattended = true},
    };
    RegisterModule(std::move(m));
}
