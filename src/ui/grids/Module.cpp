// The list grids: the layouts of grids kept per user and the settings
// editor.

#include "core/data/Module.h"
#include "ui/grids/GridsSchema.h"
#include "ui/grids/SettingsEditor.h"

void QuaxelRegisterModule_ui_grids() {
    using namespace qx::modules;
    Module m;
    m.Name = "ui_grids";
    m.Depends = {"core_data", "ui_base"};
    m.Schema = {schema::gridsSchema};
    m.WindowHooks = {{.Name = "SettingsEditor", .Install = InstallSettingsEditor}};
    m.Settings = {
        {"ИНТЕРФЕЙС", {{"UseDXGridPrint", SettingKind::Flag, "true", "Использовать подсистему печати DX для таблиц"}}}};
    RegisterModule(std::move(m));
}
