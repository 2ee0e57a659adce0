// Scripts: the stored scripts and their settings, the program's function
// library in the script engine.

#include "core/data/Module.h"
#include "script/library/ScriptSchema.h"
#include "script/library/csFunctions.h"

void QuaxelRegisterModule_script_library() {
    using namespace qx::modules;
    Module m;
    m.Name = "script_library";
    m.Depends = {"reports"};
    m.Schema = {schema::scriptSchema};
    m.Sections = {
        {.Code = 375, .Opener = "ShowScriptSettings"},
        {.Code = 375001, .CodeTo = 375999, .Opener = "RunScriptById", .OpenerCaption = "скрипт"},
    };
    m.ScriptClasses = {{.Name = "TcsFunctions", .Install = RegisterFunctionLibrary}};
    RegisterModule(std::move(m));
}
