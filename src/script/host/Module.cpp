// Script host: the frames and windows the stored scripts' settings are
// edited in.

#include "core/data/Module.h"

void QuaxelRegisterModule_script_host() {
    using namespace qx::modules;
    Module m;
    m.Name = "script_host";
    m.Depends = {"script_library", "references"};
    RegisterModule(std::move(m));
}
