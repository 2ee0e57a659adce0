// Contracts with counterparties: their kinds, appendices of agreed prices
// and the contracts' rows that documents of a contract read.

#include "core/data/Module.h"
#include "core/data/csDialog.h"
#include "logistics/contracts/ContractsSchema.h"
#include "logistics/contracts/ShopContracts.h"
#include "references/CommonSprListForm.h"
#include "trade/core/Shop.h"

namespace {

TShopContracts* contracts() { return MainShop ? ShopContracts(*MainShop) : nullptr; }

} // namespace

void QuaxelRegisterModule_logistics_contracts() {
    using namespace qx::modules;
    Module m;
    m.Name = "logistics_contracts";
    m.Depends = {"logistics", "documents", "references"};
    m.Schema = {schema::contractsSchema};
    const std::string off = "Модуль <Управление договорами> в системе не подключен";
    // The registers of the menu and of the rights tree's families (a kind
    // in Id1, a business entity in Id2).
    m.Sections = {
        {.Code = 338, .Opener = "ShowContracts",
         .Open = [](const TSectionRequest& R) {
             if (TShopContracts* c = contracts()) c->ShowContracts(0, 0, 0, 0, R.Code);
         },
         .Condition = "UseContracts", .ConditionOffText = off,
         .Rights = {.Parent = 98, .Caption = "Реестр договоров", .Operations = {2, 1, 3, 4, 24}, .Condition = "UseContracts"}},
        {.Code = 339, .Opener = "ShowContractApps",
         .Open = [](const TSectionRequest& R) {
             if (TShopContracts* c = contracts()) c->ShowContractApps(0, 0, 0, 0, R.Code);
         },
         .Condition = "UseContracts", .ConditionOffText = off,
         .Rights = {.Parent = 98, .Caption = "Реестр приложений к договорам", .Operations = {2, 1, 3, 4, 24},
                    .Condition = "UseContracts"}},
        {.Code = 338001, .CodeTo = 338999, .Opener = "ShowContracts",
         .Open = [](const TSectionRequest& R) {
             if (TShopContracts* c = contracts()) c->ShowContracts(R.Id1, R.Id2, 0, 0, R.Code);
         },
         .Condition = "UseContracts"},
        {.Code = 339001, .CodeTo = 339999, .Opener = "ShowContractApps",
         .Open = [](const TSectionRequest& R) {
             if (TShopContracts* c = contracts()) c->ShowContractApps(0, R.Id1, R.Id2, 0, R.Code);
         },
         .Condition = "UseContracts"},
    };
    // The analytic reference list opens the contracts and appendices of its
    // current record.
    m.WindowHooks.push_back({.Name = "the contracts of an analytic record", .Install = [] {
        SetCommonSprContractsOpener([](int Kind, int RightId, int IdSpr, int IdTypeSpr, bool Apps) {
            TShopContracts* c = contracts();
            if (!c) return;
            if (Apps) c->ShowContractApps(0, Kind, 0, IdSpr, RightId);
            else c->ShowContracts(Kind, 0, IdTypeSpr, IdSpr, RightId);
        });
    }});
    // The designer's command that writes the definitions.
    InstallContractsReferenceSet();
    RegisterModule(std::move(m));
}
