// Scripts: the stored scripts and their settings, the program's function
// library in the script engine, and the stored scripts run unattended.

#include "core/data/ModifySettingU.h"
#include "core/data/DataSections.h"
#include "core/data/Module.h"
#include "script/library/csXLSFunctions.h"
#include "core/data/ReportVariables.h"
#include "script/library/ExternalPrograms.h"
#include "script/library/NamedFiles.h"
#include "script/library/ScriptSchema.h"
#include "script/library/csFunctions.h"
#include "script/library/csImageFunction.h"
#include "script/library/csScripter.h"
#include "script/library/csSocketFunctions.h"
#include "trade/core/Shop.h"
#include "trade/core/TradeCoreHooks.h"

#include <exception>

#include <memory>

namespace {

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
    const int id = Args.size() < 2 ? 0 : ResolveReportArg(Args[1]);
    if (id <= 0) return fail("не указан скрипт");
    if (!MainShop) return fail("предприятие не открыто");
    try {
        TcsScripter& scripter = MainShop->scripter();
        if (!scripter.RunScriptById(id)) return fail("скрипт " + std::to_string(id) + ": " + scripter.LastError);
    } catch (const std::exception& e) {
        return fail("скрипт " + std::to_string(id) + ": " + e.what());
    }
    return true;
}

} // namespace

void QuaxelRegisterModule_script_library() {
    using namespace qx::modules;
    Module m;
    m.Name = "script_library";
    m.ServiceHooks = {
        {.Name = "the business object's scripter", .Install = InstallShopScripter},
    };
    m.Depends = {"reports", "trade_core"};
    m.Schema = {schema::scriptSchema};
    m.Sections = {
        {.Code = 375001, .CodeTo = 375999, .Opener = "RunScriptById", .OpenerCaption = "скрипт"},
    };
    m.ScriptClasses = {{.Name = "TcsFunctions", .Install = RegisterFunctionLibrary},
                       {.Name = "TcsXLSFunctions", .Install = RegisterXLSScriptFunctions},
                       {.Name = "TcsImageFunction", .Install = RegisterImageScriptFunctions},
                       {.Name = "TcsSocketFunctions", .Install = RegisterSocketFunctions}};
    m.Commands = {
        {.Name = "RUNSCRIPT",
         .RightCode = 375,
         .Subsystem = "",
         .Help = {"RUNSCRIPT  -  Запуск скрипа FSScript",
              "Параметры:",
              "\tIdScript - Id скрипта",
              "\t\t\t",
              "Н-р: quaxel RUNSCRIPT 109"}},
    };
    m.Commands.front().Run = runScript;
    // With the business object of an enterprise (a new one after a change
    // of enterprise) comes its runner; the date switch of query parameters
    // is read once.
    m.StartSteps = {
        {.Phase = "components",
         .Order = 5,
         .Caption = "Инициализация компонентов: Скрипты",
         .Run =
             [](qx::modules::StartContext&) {
                 // Files that reports of the enterprise before left open
                 // are closed, and their names forgotten.
                 MainTextFiles().CloseAll();
                 MainBinaryFiles().CloseAll();
                 if (!MainShop) return;
                 ReadArchiverSettings();
                 TrustedCertificateFingerprints();
                 if (MainShop->csCommonSetting)
                     FunctionsHost().DateTimeAsDate = MainShop->csCommonSetting->ReadBool(
                         "FASTSCRIPT", "IsDateTimeAsDate", true, "В параметрах AsDateTime использовать как AsDate");
                 if (TradeCoreHooks().MakeScripter) MainShop->scripter();
             }},
    };
    m.RightsNodes = {
        {.Code = 375000, .Parent = 0, .Caption = "Скрипты"},
    };
    // A section per script of the menu, its slot kept in the script's row.
    auto scripts = std::make_shared<TSlotList>();
    m.DataSections.push_back(
        {.Name = "Сценарии меню",
         .Order = 90,
         .Collect =
             [scripts](RightsTreeBuild& B) {
                 *scripts = TSlotList{};
                 B.CollectStored("SELECT Id, IdTreeTask FROM listscripts WHERE IsMenu=1", "IdTreeTask", *scripts);
                 B.SlotsFromOldTree(375000, 376000, *scripts);
             },
         .Build =
             [scripts](RightsTreeBuild& B) {
                 const TSelectedRows r = B.Rows("SELECT * FROM ListScripts WHERE IsMenu = 1 ORDER BY Id");
                 for (size_t i = 0; i < r.Rows.size(); ++i) {
                     const int id = B.IntAt(r, i, "Id");
                     B.Family(*scripts, std::to_string(id), 1000, 375000, 375000, B.TextAt(r, i, "Description"), id, 0,
                              {});
                 }
             },
         .Store = [scripts](RightsTreeBuild& B) { B.StoreSlots("listscripts", "IdTreeTask", *scripts); },
         // The scripts' sections are offered on a page of their own.
         .Page = "Скрипты",
         .CodeFrom = 375000,
         .CodeTo = 376000});
    // The main window's tables of named open files, for report formulas.
    RegisterNamedFileReportFunctions();
    RegisterModule(std::move(m));
}
