// Script host: the stored scripts' settings window ("Настройка скриптов")
// with its tree of ListScripts, cards, compiling, export and import, and the
// ready dialog forms that scripts create, fill and show.

#include "core/data/Module.h"
#include "script/host/ScriptDialogForms.h"
#include "script/host/ScriptSetting.h"
#include "script/library/csScripter.h"
#include "trade/core/Shop.h"

void QuaxelRegisterModule_script_host() {
    using namespace qx::modules;
    Module m;
    m.Name = "script_host";
    m.Depends = {"script_library", "references"};
    m.Sections = {
        {.Code = 375,
         .Opener = "ShowScriptSettings",
         .Open =
             [](const TSectionRequest&) {
                 if (MainShop) MainShop->scripter().ShowScriptSettings();
             },
         .Menu = {"itemSetting", "itemSetScripts", "Настройка скриптов", 140},
         .Rights = {.Parent = 87, .Caption = "Редактирование скриптов (FastScript)"}},
    };
    m.WindowHooks.push_back({.Name = "the stored scripts' settings window", .Install = [] {
                                 ScripterWindows().ShowScriptSettings = [](TcsScripter& Runner) {
                                     ShowScriptSettingsWindow(Runner);
                                 };
                             }});
    m.ScriptClasses = {{.Name = "TcsScriptDialogForms", .Install = RegisterScriptDialogForms}};
    RegisterModule(std::move(m));
}
