// Cross tables: the editable cross table frame over the frozen-column tree,
// offered to scripts by its script module.

#include "analysis/crosstable/csScriptCrossTableFunction.h"
#include "core/data/Module.h"

void QuaxelRegisterModule_analysis_crosstable() {
    using namespace qx::modules;
    Module m;
    m.Name = "analysis_crosstable";
    // After the script library's modules (the frame is a TFrame, which the
    // picture functions bring).
    m.Depends = {"script_library"};
    m.ScriptClasses.push_back({.Name = "TcsCrossTableFunction", .Install = RegisterCrossTableScriptFunctions});
    RegisterModule(std::move(m));
}
