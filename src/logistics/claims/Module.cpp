// Claims against documents: the claim window, its rows from the source
// document, the documents formed from it, and its deletion.

#include "core/data/Module.h"
#include "documents/Reestr.h"
#include "logistics/claims/ClaimsSchema.h"
#include "logistics/claims/Pretension.h"
#include "references/AnyTableRoutes.h"
#include "trade/core/Shop.h"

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
    RegisterModule(std::move(m));
}
