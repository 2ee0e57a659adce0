// The closing of a trade period: its parameters window and settings, the
// run with its record of runs, its checks, and the refusal of changes to
// the days a closing is closing while it runs.

#include "closing/SeasonClosingProcess.h"
#include "closing/SeasonClosingSchema.h"
#include "closing/SeasonClosingScript.h"
#include "closing/ShopSeasonClosing.h"
#include "core/data/Module.h"
#include "platform/db/Field.h"
#include "trade/core/Shop.h"

namespace {

qx::modules::DocumentStep guardStep(qx::modules::DocumentOperation Operation) {
    return {.Operation = Operation,
            .Order = 1,
            .Name = "period closing under way",
            .Run = [](qx::modules::DocumentStepContext& C) {
                const qx::db::Field* date = C.Header.findField("DateDoc");
                if (date && !date->isNull()) RefuseChangeWhileClosing(C.Shop, date->asDateTime());
            }};
}

} // namespace

void QuaxelRegisterModule_closing() {
    using namespace qx::modules;
    Module m;
    m.Name = "closing";
    // Its script class adds its members to the class the script library declares.
    m.Depends = {"documents", "payments", "stock", "costing", "script_library"};
    m.Schema = {schema::seasonClosingSchema};
    m.Settings = {{kSeasonClosingSection,
                   {{"LetStatus0DocInArc", SettingKind::Flag, "false",
                     "Разрешено закрывать период при наличии документов-черновиков"},
                    {"UseProcedureForDelete", SettingKind::Flag, "true",
                     "Для удаления даных исаользовать процедуру SEASONCLOSEDELETEDOC"},
                    {"SaveCalcSum0", SettingKind::Flag, "false", "Сохранять таблицу расчета себестоимости"},
                    {"DoWriteDocsToArchve", SettingKind::Flag, "true", "Записывать документы в архив"}}}};
    m.Sections = {
        {.Code = kSeasonClosingCode,
         .Opener = "SeasonClosing",
         .Open =
             [](const TSectionRequest&) {
                 if (!MainShop) return;
                 TShopSeasonClosing closing(*MainShop);
                 closing.Execute();
             },
         .Menu = {"itemSetting", "itemSeasonClosing", "Закрытие периода", 130},
         .Rights = {.Parent = 87, .Caption = "Закрытие периода"}},
    };
    // Its command and script function; the menu item is the section's window.
    m.Processes = {SeasonClosingProcess()};
    // While a real run holds the closing, no workstation changes what it closes.
    m.DocumentSteps = {guardStep(DocumentOperation::Save), guardStep(DocumentOperation::Post),
                       guardStep(DocumentOperation::Unpost), guardStep(DocumentOperation::Delete)};
    m.ScriptClasses = {{.Name = "TSeasonClosingScript", .Install = RegisterSeasonClosingScriptClass}};
    RegisterModule(std::move(m));
}
