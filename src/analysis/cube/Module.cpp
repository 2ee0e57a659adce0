// Analysis cubes: the cube over a dataset, its viewer and editors.

#include "core/data/Module.h"

void QuaxelRegisterModule_analysis_cube() {
    using namespace qx::modules;
    Module m;
    m.Name = "analysis_cube";
    RegisterModule(std::move(m));
}
