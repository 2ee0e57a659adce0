// The code memo of the script, formula and SQL editors, with its find and
// replace dialogs.

#include "core/data/Module.h"

void QuaxelRegisterModule_script_editor() {
    using namespace qx::modules;
    Module m;
    m.Name = "script_editor";
    m.Depends = {"script_library"};
    RegisterModule(std::move(m));
}
