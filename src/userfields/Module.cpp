// User fields: the additional information of documents and the additional
// reference tables.

#include "core/data/Module.h"
#include "userfields/UserFieldsSchema.h"
#include "userfields/CardDesignHook.h"
#include "userfields/csCardDesignForm.h"
#include "userfields/csControlsFromBase.h"
#include "core/report/ReportFunctions.h"

void QuaxelRegisterModule_userfields() {
    using namespace qx::modules;
    Module m;
    m.Name = "userfields";
    m.Depends = {"trade_core", "references"};
    m.Schema = {schema::userFieldsSchema};
    m.Sections = {
        {.Code = 389, .Opener = "OpenDefineSpr" /* the reference designer */, .Menu = {"itemSetting", "itemSetAnyFieldsForDoc", "Дополнительная информация в документах", 140},
         .Rights = {.Parent = 87, .Caption = "Дополнительная информация в документах"}},
        {.Code = 394, .Opener = "OpenDefineSpr" /* the reference designer */, .Menu = {"itemSetting", "itemSetFieldsAnyTable", "Настройка дополнительных справочников", 170},
         .Rights = {.Parent = 87, .Caption = "Настройка дополнительных справочников"}},
    };
    // The reference setup opens a card of user fields in the designer.
    m.WindowHooks.push_back({.Name = "the card designer",
                         .Install = [] {
                             CardDesignHook() = [](std::string_view Kind, int Id, bool Filter) {
                                 ShowCardDesigner(Kind, Id, Filter);
                             };
                         }});
    // Card scripts' report commands (FR_PREVIEWREPORT and its kin) are the
    // report requests scripts and report formulas make.
    m.WindowHooks.push_back({.Name = "the card scripts' report commands",
                         .Install =
                             [] {
                                 CardReportCommandHook() = [](const std::string& Name, std::vector<::Variant>& Args) {
                                     ::Variant value(false);
                                     qx::report::CallReportFunction(Name, Args, value);
                                     return value;
                                 };
                             },
                         .Unattended = true});
    RegisterModule(std::move(m));
}
