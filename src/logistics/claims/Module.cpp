// Claims against documents: the claim window, its rows from the source
// document, the documents formed from it, and its deletion.

#include "core/data/Module.h"
#include "core/script/Ops.h"
#include "core/script/Registry.h"
#include "documents/Reestr.h"
#include "logistics/claims/ClaimsSchema.h"
#include "logistics/claims/Pretension.h"
#include "references/AnyTableRoutes.h"
#include "trade/core/Shop.h"

namespace {

// The claim windows for scripts, as the register's button opens them.
class TPretensionFunctions : public qx::script::Module {
public:
    explicit TPretensionFunctions(qx::script::Unit& u) {
        u.setOwnerMark(this);
        using Args = std::vector<Variant>;
        auto idAndMode = [](const Args& a, int& Id, int& Mode) {
            Id = static_cast<int>(qx::script::toInt(a.at(0)));
            Mode = static_cast<int>(qx::script::toInt(a.at(1)));
        };
        u.addFunction(
            "procedure ShowPretension(IdDoc : Integer; DocMode: Integer)",
            [idAndMode](const Variant&, const qx::script::ClassInfo*, const std::string&, Args& a) {
                int id = 0, mode = 0;
                idAndMode(a, id, mode);
                ShowPretension(id, mode);
                return Variant();
            },
            "Работа с документами", "Показывает документ претензию");
        u.addFunction(
            "procedure ShowPretensionByDoc(IdMain : Integer; DocMode: Integer)",
            [idAndMode](const Variant&, const qx::script::ClassInfo*, const std::string&, Args& a) {
                int id = 0, mode = 0;
                idAndMode(a, id, mode);
                ShowPretensionByDoc(id, mode);
                return Variant();
            },
            "Работа с документами", "Показывает претензию по документу основанию");
    }
};

} // namespace

void QuaxelRegisterModule_logistics_claims() {
    using namespace qx::modules;
    Module m;
    m.Name = "logistics_claims";
    m.Depends = {"logistics", "documents", "references"};
    m.Schema = {schema::claimsSchema};
    // The register's button of a kind that keeps claims: the claim of the
    // current document.
    m.ReestrCommands = {
        {.Name = "btnShowPretension",
         .Caption = "Претензия",
         .Place = ReestrPlace::Bar,
         .Visible = [](const ReestrCommandContext& C) {
             return C.Reestr && C.Reestr->IdMoves > 0 && C.Reestr->Move.ShowPretension;
         },
         .Run = [](ReestrCommandContext& C) {
             if (C.IdDoc > 0) ShowPretensionByDoc(C.IdDoc, 1);
         },
         .Order = 14},
    };
    // The lists of user-defined tables open a claim in its window and delete
    // it with its rows.
    m.ServiceHooks.push_back({.Name = "the card and the deletion of claims", .Install = [] {
        SetAnyTableCardRoute("PRETENSIONS", [](const TAnyTableCardRequest& R) {
            return ShowPretensionCard(R.Id, R.ViewOnly);
        });
        SetAnyTableDeleteRoute("PRETENSIONS", [](TShop&, int Id, std::string& Error) {
            return DeletePretension(Id, false, Error);
        });
    }});
    m.ScriptClasses.push_back({.Name = "TPretensionFunctions", .Install = [] {
                                   qx::script::registerModuleClass("TPretensionFunctions", [](qx::script::Unit& u) {
                                       return std::make_unique<TPretensionFunctions>(u);
                                   });
                               }});
    RegisterModule(std::move(m));
}
