#include "shell/ScriptHost.h"

#include <stdexcept>

#include "core/data/Module.h"
#include "core/script/Script.h"
#include "platform/ui/Application.h"
#include "script/library/csFunctions.h"
#include "trade/core/Shop.h"

std::string startScriptHost(const std::string& databaseName) {
    FunctionsHost().MainForm = [] { return qx::ui::app().mainForm(); };
    FunctionsHost().MainDatabaseName = [databaseName] { return databaseName; };
    // The script constants are the business object's.
    auto shop = []() -> TShop& {
        if (!MainShop) throw std::runtime_error("Бизнес-объект не создан: констант скриптов нет");
        return *MainShop;
    };
    FunctionsHost().SetConst = [shop](std::string_view n, const Variant& v) { shop().SetConst(n, v); };
    FunctionsHost().GetConst = [shop](std::string_view n) { return shop().GetConst(n); };
    FunctionsHost().ClearConst = [shop] { shop().ClearConst(); };
    FunctionsHost().DeleteConst = [shop](std::string_view n) { return shop().DeleteConst(n); };
    // The script classes of every module (the program's function library
    // among them) go into the engine's list of module classes.
    qx::modules::InstallModuleScriptClasses();
    // A unit made before (by an earlier start in the same process) is made again with the library.
    qx::script::resetGlobalUnit();
    qx::script::Unit& unit = qx::script::globalUnit();
    qx::script::Script probe;
    probe.setText("var Ok: Boolean; begin Ok := IsScriptRunFromQuaxel; end.");
    bool ok = probe.compile();
    if (ok) probe.execute();
    return "script engine: " + std::to_string(unit.functions().size()) + " functions, " +
           std::to_string(unit.classes().size()) + " classes" +
           (ok && probe.variable("Ok").toBool() ? "" : " (not ready: " + probe.errorMessage() + ")");
}
