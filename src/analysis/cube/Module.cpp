// Analysis cubes: the cube over a dataset, its viewer and editors.

#include "analysis/cube/CubeSchemaUnit.h"
#include "analysis/cube/csCubeFunctions.h"
#include "analysis/cube/frDesCube.h"
#include "core/data/Module.h"

void QuaxelRegisterModule_analysis_cube() {
    using namespace qx::modules;
    Module m;
    m.Name = "analysis_cube";
    m.Depends = {"reports", "users"};
    m.Schema = {schema::analysisCubeSchema};
    // Scripts define, show, save and read cubes.
    // Report templates keep cubes on their dialog pages.
    m.ServiceHooks = {{.Name = "the cube report object", .Install = RegisterCubeReportObject}};
    m.ScriptClasses.push_back({.Name = "TcsCubeFunctions", .Install = RegisterCubeScriptFunctions});
    RegisterModule(std::move(m));
}
