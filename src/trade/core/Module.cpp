// The trade core: the business object TShop with its common settings, the
// objects of accounting and the kinds of movement, and the stored scripts it
// runs unattended.

#include "core/data/Module.h"
#include "core/data/ReadQuery.h"
#include "core/data/StrProc.h"
#include "script/library/csScripter.h"
#include "trade/core/Shop.h"
#include "trade/core/TradeCoreSchema.h"

#include <exception>

namespace {

int commandObjectId(const std::string& Text) {
    const std::string u = UpperCaseRus(Text);
    if (u.rfind("REPORTFILENAME=", 0) == 0) {
        const qx::db::Value id = SelectOneValue("RADerovi", "SELECT Id FROM ListReports WHERE Upper(FileName) = Upper(:Name)",
                                                {{"Name", qx::db::Value(Text.substr(15))}});
        return id.isNull() ? 0 : static_cast<int>(id.asInt64());
    }
    try {
        size_t used = 0;
        const int v = std::stoi(Trim(u), &used);
        return used == Trim(u).size() ? v : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

// RUNSCRIPT: the business object's scripter runs a stored script by its id.
bool runScript(const std::vector<std::string>& Args, std::vector<std::string>& Protocol) {
    std::string line;
    for (const auto& a : Args) line += (line.empty() ? "" : " ") + a;
    auto fail = [&](const std::string& why) {
        Protocol.push_back("ОШИБКА: " + line + ": " + why);
        return false;
    };
    // The script's id, or REPORTFILENAME= and a name of the report list, as
    // the report commands take their report.
    const int id = Args.size() < 2 ? 0 : commandObjectId(Args[1]);
    if (id <= 0) return fail("не указан скрипт");
    if (!MainShop) return fail("предприятие не открыто");
    try {
        TcsScripter& scripter = MainShop->scripter();
        if (!scripter.RunScriptById(id)) return fail("скрипт " + std::to_string(id) + ": " + scripter.ErrorMessage);
    } catch (const std::exception& e) {
        return fail("скрипт " + std::to_string(id) + ": " + e.what());
    }
    return true;
}

} // namespace

void QuaxelRegisterModule_trade_core() {
    using namespace qx::modules;
    Module m;
    m.Name = "trade_core";
    m.Depends = {"users"};
    m.Schema = {schema::tradeCoreSchema};
    m.Sections = {
        {.Code = 378, .Opener = "itemSetMovesClick", .Menu = {"itemSetting", "itemSetMoves", "Виды движения", 60}},
        {.Code = 382, .Opener = "itemSetTypeOperClick", .Menu = {"itemSetting", "itemSetTypeOper", "Объекты учета", 70}},
    };
    m.Commands = {
        {.Name = "RUNSCRIPT",
         .RightCode = 375,
         .Subsystem = "",
         .Help = {"RUNSCRIPT  -  Запуск скрипа FSScript",
              "Параметры:",
              "\tIdScript - Id скрипта",
              "\t\t\t",
              "Н-р: Quaxel.exe RUNSCRIPT 109"}},
    };
    m.Commands.front().Run = runScript;
    RegisterModule(std::move(m));
}
