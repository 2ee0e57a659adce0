// The closing of a trade period: its parameters window and settings, the
// run with its record of runs, its checks, and the refusal of changes to
// the days a closing is closing while it runs.

#include "closing/SeasonClosingProcess.h"
#include "closing/SeasonClosingSchema.h"
#include "closing/SeasonClosingScript.h"
#include "closing/SeasonClosingPaidSums.h"
#include "closing/ShopSeasonClosing.h"
#include "core/data/AppHooks.h"
#include "core/data/Module.h"
#include "platform/db/Field.h"
#include "core/data/ModifySettingU.h"
#include "core/data/qxSqlConnection.h"
#include "costing/CalcSum0KolCheck.h"
#include "references/DateActualWrite.h"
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

// The same again after the document's own work, in its transaction: a
// closing that claimed or ended meanwhile refuses the change still.
qx::modules::DocumentStep trailingGuardStep(qx::modules::DocumentOperation Operation) {
    return {.Operation = Operation,
            .Order = 99,
            .Name = "period closed meanwhile",
            .Run = [](qx::modules::DocumentStepContext& C) {
                const qx::db::Field* date = C.Header.findField("DateDoc");
                if (date && !date->isNull()) RefuseChangeOfClosedDays(C.Shop, date->asDateTime());
            }};
}

} // namespace

void QuaxelRegisterModule_closing() {
    using namespace qx::modules;
    Module m;
    m.Name = "closing";
    // Its script class adds its members to the class the script library declares.
    // The deletion of the old documents reaches the stocktakings of the warehouse.
    m.Depends = {"documents", "payments", "stock", "warehouse", "costing", "script_library"};
    m.Schema = {schema::seasonClosingSchema};
    // The section ЗАКРЫТИЕ_ПЕРИОДА: its keys are of kinds the settings
    // groups of modules do not know (values and sets from tables, dates,
    // memos), so the start creates them as the closing reads them.
    m.StartSteps = {
        {.Phase = "payments",
         .Order = 95,
         .Run =
             [](StartContext&) {
                 if (MainShop && MainShop->csCommonSetting) ReadSeasonClosingSettings(*MainShop->csCommonSetting);
                 // A claim left by a closing whose workstation died goes now.
                 if (MainShop) try {
                         SeasonClosingInProgress(*MainShop);
                     } catch (const std::exception& e) {
                         WriteErrorLog(std::string("Закрытие периода: отметка не проверена: ") + e.what());
                     }
             }},
        // The archive takes the columns that Main and Doc gained (a new
        // version, user fields, link columns of the kinds of movement).
        {.Phase = "components",
         .Order = 90,
         .Run =
             [](StartContext&) {
                 if (!MainShop) return;
                 // A column that cannot be added now is tried again by the
                 // next start and by a real run, which fails on it.
                 try {
                     EnsureArchiveColumns(MainShop->Connection().Attachment());
                 } catch (const std::exception& e) {
                     WriteErrorLog(std::string("Архив документов: поля не добавлены: ") + e.what());
                 }
             }},
    };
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
    m.DocumentSteps = {guardStep(DocumentOperation::Save),          guardStep(DocumentOperation::Post),
                       guardStep(DocumentOperation::Unpost),        guardStep(DocumentOperation::Delete),
                       trailingGuardStep(DocumentOperation::Save),  trailingGuardStep(DocumentOperation::Post),
                       trailingGuardStep(DocumentOperation::Unpost), trailingGuardStep(DocumentOperation::Delete),
                       trailingGuardStep(DocumentOperation::Recalc), trailingGuardStep(DocumentOperation::Import)};
    // A card that moves a kind's or an analytic record's date of actuality
    // holds the whole gate while it writes, as the window of the
    // enterprise's dates does: a change of a document under way, which
    // read the date again holding its slot, ends first.
    m.ServiceHooks.push_back({.Name = "the dates of actuality of references are written under the closing's gate",
                              .Install = [] { SetDateActualWriteGate(HoldSeasonClosingGate); }});
    m.ScriptClasses = {{.Name = "TSeasonClosingScript", .Install = RegisterSeasonClosingScriptClass}};
    // The goods balances of the new period start.
    RegisterSeasonClosingGoodsWorks();
    // The money balances: objects and analytic records, suppliers, buyers, internal moves.
    auto& works = SeasonClosingStepWorks();
    works[5] = [](TShopSeasonClosing& c, std::string& e) { return c.CalcOperQuantity(e); };
    works[6] = [](TShopSeasonClosing& c, std::string& e) { return c.CalcOperQuantityByKontragent1(e); };
    works[7] = [](TShopSeasonClosing& c, std::string& e) { return c.CalcOperQuantityByKontragent2(e); };
    works[8] = [](TShopSeasonClosing& c, std::string& e) { return c.CalcOperQuantityByInnerMoves(e); };
    // The archive, the deletion of the old period and the purges.
    RegisterSeasonClosingArchiveWorks();
    // The opening balances written as documents.
    RegisterSeasonClosingWriteWorks();
    // The paid sums of the closed period repaired in the run's transaction.
    works[20] = RunSeasonClosingPaidSums;
    // The quantities matched by the cost price, repaired in the run's transaction.
    works[21] = [](TShopSeasonClosing& c, std::string& e) { return ReCalcSum0KolForClosing(c.Shop(), e); };
    RegisterModule(std::move(m));
}
