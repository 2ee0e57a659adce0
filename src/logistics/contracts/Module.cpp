// Contracts with counterparties: their kinds, appendices of agreed prices
// and the contracts' rows that documents of a contract read.

#include "core/data/Module.h"
#include "core/data/CommonUtil.h"
#include "core/data/CommonUtilDataSet.h"
#include "core/data/LockedState.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/qxSqlConnection.h"
#include "logistics/contracts/ContractsSchema.h"
#include "logistics/contracts/ShopContracts.h"
#include "platform/db/FieldReaders.h"
#include "references/AnyTableRoutes.h"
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
    // An appendix's card writes a draft only, and under the rows its
    // activation holds: one activated on another workstation while the card
    // was open would keep its old prices in the contract's rows, and a new
    // one holds its contract against the contract's deletion.
    m.ServiceHooks.push_back({.Name = "the appendices' card writes drafts only", .Install = [] {
        SetAnyTableWriteGuard("CONTRACTSAPP", [](TShop& Shop, int Id, const TRecordStrings& Values) {
            TqxSqlConnection& conn = Shop.Connection();
            if (Id <= 0) {
                const int line = Values.IndexOfName("IDCONTRACT");
                HoldContract(conn, line < 0 ? 0 : StrToIntSafe(Trim(TRecordStrings::ValueOf(Values[line].Text))));
                return;
            }
            const TSelectedRows held = HoldContractApp(conn, Id);
            if (held.Empty())
                throw TStateRefused("Приложение к договору (IdContractApp=" + std::to_string(Id) + ") не найдено");
            if (qx::db::intOf(held.Field(0, "STATUS")) != 0)
                throw TStateRefused("Приложение к договору должно быть в статусе <Черновик>");
        });
    }});
    // The designer's command that writes the definitions.
    InstallContractsReferenceSet();
    RegisterModule(std::move(m));
}
