#include "trade/core/ShopRightsTree.h"

#include "core/data/AppExceptionHandler.h"
#include "core/data/DataSections.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/qxSQLQuery.h"
#include "platform/os/NameValue.h"
#include "trade/core/Moves.h"
#include "trade/core/Shop.h"
#include "trade/core/ShopMakeRights.h"
#include "users/RightsTree.h"

#include <map>
#include <memory>

namespace {

users::RightsTreeHost hostOf(TShop& Shop) {
    users::RightsTreeHost host{Shop, Shop.Connection()};
    host.User = Shop.User;
    TShopMakeRights* rights = Shop.ShopMakeRights();
    host.AddNode = [rights](int Code, int Parent, std::string_view Name, int Id1, int Id2, bool MenuItem) {
        return rights->AddTreeTaskRow(Code, Parent, Name, Id1, Id2, MenuItem ? 1 : 0);
    };
    host.AddOperation = [rights, &Shop](int Code, int Task) {
        // Printing is no right of its own while rights on printing are off.
        if (Task == TShopMakeRights::PrintTask && !Shop.UseRightsOnPrint) return true;
        return rights->AddTreeTaskFromTask(Code, Task, 0);
    };
    host.Claim = [&Shop](std::string& Holder, TDateTime& Begin) { return Shop.ClaimProcess(2, Holder, Begin); };
    host.Release = [&Shop] { Shop.ReleaseProcess(2); };
    return host;
}

using qx::modules::RightsTreeBuild;
using qx::modules::TSlotList;

// The trade core's families share their state: the groups of the kinds of
// movement and of the business owners hang the registers made after them.
struct TradeSections {
    TSlotList objects, regrading, groups, revaluation;
    std::string counterparties;
    int counter = 30;
    std::map<int, int> kindGroups;   // warehouse kind -> group node
    std::map<int, int> ownerGroups;  // business owner -> group node
    int generalGroup = 0;

    void collect(RightsTreeBuild& B) {
        *this = TradeSections{};
        const TSelectedRows c = B.Rows("SELECT Id FROM Type_oper WHERE Status >= 0 AND TypeKontragent in (1,2)");
        for (size_t i = 0; i < c.Rows.size(); ++i) counterparties += std::to_string(B.IntAt(c, i, "Id")) + ",";
        {
            const TSelectedRows r = B.Rows("SELECT Id, IdTreeTaskKart, IdTreeTaskResort FROM Type_oper WHERE Has_Row>=1");
            for (size_t i = 0; i < r.Rows.size(); ++i) {
                const std::string id = std::to_string(B.IntAt(r, i, "Id"));
                if (const int s = B.IntAt(r, i, "IdTreeTaskKart"); s > 0 && !objects.HasSlot(s)) objects.Add(id, s);
                if (const int s = B.IntAt(r, i, "IdTreeTaskResort"); s > 0 && !regrading.HasSlot(s)) regrading.Add(id, s);
            }
        }
        {
            const TSelectedRows r = B.Rows("SELECT Id, IdTreeTaskPrice, IdTreeTaskChangeCena FROM Shops");
            for (size_t i = 0; i < r.Rows.size(); ++i) {
                const std::string id = std::to_string(B.IntAt(r, i, "Id"));
                if (const int s = B.IntAt(r, i, "IdTreeTaskPrice"); s > 0 && !groups.HasSlot(s)) groups.Add(id, s);
                if (const int s = B.IntAt(r, i, "IdTreeTaskChangeCena"); s > 0 && !revaluation.HasSlot(s))
                    revaluation.Add(id, s);
            }
        }
        B.SlotsFromOldTree(30100, 30200, objects);
        B.SlotsFromOldTree(31000, 31100, regrading);
        B.SlotsFromOldTree(30400, 30500, groups);
        B.SlotsFromOldTree(30200, 30300, revaluation);
    }

    void cardIndex(RightsTreeBuild& B) {
        B.Wait("Восстановление дерева прав: Картотека");
        const TSelectedRows r = B.Rows("SELECT * FROM Type_oper WHERE Has_row >= 1 AND Status >= 0 ORDER BY Code");
        for (size_t i = 0; i < r.Rows.size(); ++i) {
            const int id = B.IntAt(r, i, "Id");
            const std::string key = std::to_string(id), name = B.TextAt(r, i, "Name");
            const int slot = objects.SlotForKey(key, 100);
            if (slot <= 0) continue;
            B.Node(31800 + slot, 318, "Автозакрытие заказов. " + name, id, 0, false);
            B.Node(30100 + slot, 81, "Картотека по объектам учета. " + name, id, 0, true);
            B.Operations(30100 + slot, {2, 3, 12, 24});
            B.Node(30600 + slot, 81, "Ревизия по объектам учета. " + name, id, 0, true);
            B.Operations(30600 + slot, {2, 1, 3, 6, 5, 24, 30});
            if (!objects.HasKey(key)) objects.Add(key, slot);
        }
    }

    void goodsGroups(RightsTreeBuild& B) {
        const TSelectedRows r = B.Rows("SELECT * FROM Shops ORDER BY Id");
        if (r.Rows.size() <= 1) return;
        for (size_t i = 0; i < r.Rows.size(); ++i) {
            const int id = B.IntAt(r, i, "Id");
            const std::string key = std::to_string(id), name = B.TextAt(r, i, "Name");
            const int slot = groups.SlotForKey(key, 100);
            if (slot <= 0) continue;
            B.Node(30400 + slot, 81, "Номенклатурный справочник. " + name, id, 0, true);
            B.Operations(30400 + slot, {2, 3, 1, 11, 4, 24});
            B.Node(30800 + slot, 81, "Расчет себестоимости. " + name, id, 0, true);
            B.Node(31500 + slot, 81, "Распоряжения на изменение цены. " + name, id, 0, true);
            B.Operations(31500 + slot, {2, 1, 3, 11, 4, 17, 18, 5, 24});
            if (!groups.HasKey(key)) groups.Add(key, slot);
        }
        for (size_t i = 0; i < r.Rows.size(); ++i) {
            const int id = B.IntAt(r, i, "Id");
            B.Family(revaluation, std::to_string(id), 100, 30200, 81, "Переоценки. " + B.TextAt(r, i, "Name"), id, 0,
                     {2, 3, 1, 4, 17, 18, 24});
        }
    }

    void regradingActs(RightsTreeBuild& B) {
        B.Wait("Восстановление дерева прав: Пересортица");
        const TSelectedRows r = B.Rows("SELECT * FROM Type_oper WHERE Has_row >= 1 ORDER BY Code");
        if (r.Rows.size() <= 1) return;
        for (size_t i = 0; i < r.Rows.size(); ++i) {
            const int id = B.IntAt(r, i, "Id");
            B.Family(regrading, std::to_string(id), 100, 31000, 81,
                     "Акты на пересортицу по объектам учета. " + B.TextAt(r, i, "Name"), id, 0,
                     {2, 1, 3, 4, 10, 6, 5, 17, 18, 24});
        }
    }

    void kindsOfMovement(RightsTreeBuild& B) {
        TShopMakeRights* rights = B.Shop().ShopMakeRights();
        TcsViewQuery q;
        q.SetSQLConnection(&B.Shop().Connection());
        q.SetSQL("SELECT * FROM Moves where Status>=0");
        q.open();
        for (int n = 1; !q.eof(); q.next(), ++n) {
            B.Wait("Восстановление дерева прав: Виды движения: " + std::to_string(n));
            Moves move;
            rights->AddMovesRights(q, move, kindGroups, counter, counterparties);
        }
    }

    void objectsOfAccounting(RightsTreeBuild& B) {
        B.Wait("Восстановление дерева прав: Объекты учета");
        const TSelectedRows owned = B.Rows("SELECT Type_oper.IdSpr, CommonSpr.Name FROM Type_oper, CommonSpr "
                                           "WHERE Type_Oper.IdSpr > 0 AND Type_oper.IdSpr = CommonSpr.Id");
        const TSelectedRows owners = B.Rows("SELECT Type_oper.IdSpr, CommonSpr.Name FROM Type_oper, CommonSpr "
                                            "WHERE Type_Oper.IdSpr > 0 AND Type_oper.IdSpr = CommonSpr.Id "
                                            "GROUP BY Type_oper.IdSpr, CommonSpr.Name");
        generalGroup = TShopMakeRights::NextGroupCode(counter);
        const size_t ownedCount = owned.Rows.size();
        if (ownedCount > 1) {
            B.Node(generalGroup, 2, "Общие объекты учета", 0, 0, true);
            TShopMakeRights::NextGroupCode(counter);
            for (size_t i = 0; i < owners.Rows.size(); ++i) {
                TShopMakeRights::NextGroupCode(counter);
                B.Node(counter, 2, B.TextAt(owners, i, "Name"), 0, 0, true);
                ownerGroups[B.IntAt(owners, i, "IdSpr")] = counter;
            }
        }
        const TSelectedRows r = B.Rows("SELECT * FROM Type_oper");
        for (size_t i = 0; i < r.Rows.size(); ++i) {
            B.Wait("Восстановление дерева прав: Объекты учета: " + std::to_string(i + 1));
            const std::vector<std::string> optionLines = qx::os::splitLines(B.TextAt(r, i, "SettingValues"));
            auto option = [&](const std::string& key) { return Trim(qx::os::valueOfName(optionLines, key)); };
            int parent = generalGroup;
            if (ownedCount < 2) parent = 2;
            else if (const int owner = B.IntAt(r, i, "IdSpr"); owner >= 1 && ownerGroups.count(owner))
                parent = ownerGroups[owner];
            auto opsFor = [&](bool budget) {
                std::vector<int> ops = {2, 1, 3, 4, 17, 18, 5, 6, 27};
                if (budget) ops.push_back(28);
                if (B.IntAt(r, i, "UsePlat") > 0) ops.push_back(7);
                if (qx::modules::HasCommonId(B.TextAt(r, i, "CorrOper"), counterparties) ||
                    B.IntAt(r, i, "TypeKontragent") >= 1)
                    ops.push_back(8);
                ops.insert(ops.end(), {14, 13, 24});
                return ops;
            };
            if (B.IntAt(r, i, "ShowInReestr") <= 0) continue;
            if (B.IntAt(r, i, "Make2Reestr") == 0) {
                const int code = B.IntAt(r, i, "IdRights");
                if (code <= 0) continue;
                B.Node(code, parent, B.TextAt(r, i, "Name"), 0, 0, true);
                B.Operations(code, opsFor(option("INPUTBUDGETINFO1") == "1" || option("INPUTBUDGETINFO2") == "1"));
            } else {
                for (int k : {1, 2}) {
                    const std::string n = std::to_string(k);
                    const int code = B.IntAt(r, i, "IdRights" + n);
                    const std::string name = B.TextAt(r, i, "NameReestr" + n);
                    if (code <= 0 || Trim(name).empty()) continue;
                    B.Node(code, parent, name, 0, 0, true);
                    B.Operations(code, opsFor(option("INPUTBUDGETINFO" + n) == "1"));
                }
            }
        }
    }

    void cellMoves(RightsTreeBuild& B) {
        B.Wait("Восстановление дерева прав: Перемещение ТМЦ между ячейками");
        const TSelectedRows r = B.Rows("SELECT * FROM Type_oper WHERE Has_row >= 1 AND Status >= 0 ORDER BY Code");
        if (r.Rows.size() <= 1) return;
        for (size_t i = 0; i < r.Rows.size(); ++i) {
            const int id = B.IntAt(r, i, "Id");
            const std::string key = std::to_string(id);
            if (!objects.HasKey(key)) continue;
            const int slot = objects.SlotForKey(key, 100);
            auto g = kindGroups.find(id);
            const int group = g == kindGroups.end() ? 0 : g->second;
            if (slot <= 0 || group <= 0) continue;
            B.Node(31300 + slot, group, "Перемещение ТМЦ между ячейками. <" + B.TextAt(r, i, "Name") + ">", id, 0, true);
            B.Operations(31300 + slot, {3, 1, 2, 4, 5, 6, 24});
        }
    }

    void additionalRegisters(RightsTreeBuild& B) {
        B.Wait("Восстановление дерева прав: Дополнительные реестры документов");
        const TSelectedRows r = B.Rows(
            "SELECT additionreestrdoc.*,  Type_oper.CorrOper, Type_oper.TypeKontragent, Type_oper.IdSpr as "
            "Type_oper_IdSpr, Type_oper.UsePlat FROM additionreestrdoc LEFT OUTER JOIN Type_oper ON Type_oper.Id = "
            "Additionreestrdoc.IdTypeOper WHERE additionreestrdoc.IdRights > 0 AND additionreestrdoc.Status >= 0 ");
        // The operations of making warehouse orders from the registers, while
        // the warehouse logistics is on.
        const bool storeHouse = B.Shop().UseStoreHouse;
        for (size_t i = 0; i < r.Rows.size(); ++i) {
            B.Wait("Восстановление дерева прав: Реестры документов: " + std::to_string(i + 1));
            const std::vector<std::string> optionLines = qx::os::splitLines(B.TextAt(r, i, "SettingValues"));
            auto option = [&](const std::string& key) { return Trim(qx::os::valueOfName(optionLines, key)); };
            const int code = B.IntAt(r, i, "IdRights");
            const int idTypeOper = B.IntAt(r, i, "IdTypeOper");
            const bool counterparty = qx::modules::HasCommonId(option("CORROPER"), counterparties) ||
                                      B.IntAt(r, i, "TypeKontragent") >= 1;
            std::vector<int> ops;
            int parent = 0;
            if (B.IntAt(r, i, "IdMoves") < 1) {
                const int owner = B.IntAt(r, i, "Type_oper_IdSpr");
                if (owner > 0 && ownerGroups.size() > 1 && ownerGroups.count(owner)) parent = ownerGroups[owner];
                else if (ownerGroups.empty()) parent = 2;
                else parent = generalGroup;
                ops = {23, 2, 1, 3, 4, 17, 18, 5, 6, 24};
                if (B.IntAt(r, i, "UsePlat") >= 1 || idTypeOper == 0) ops.push_back(7);
                if (counterparty || idTypeOper == 0) ops.push_back(8);
                if (option("INPUTBUDGETINFO") == "1") ops.push_back(28);
                ops.insert(ops.end(), {14, 13});
            } else {
                const TSelectedRows k =
                    B.Rows("SELECT * FROM Moves WHERE ID = :Id", {{"Id", qx::db::Value(B.IntAt(r, i, "IdMoves"))}});
                if (!k.Empty()) {
                    auto g = kindGroups.find(B.IntAt(k, 0, "IdTypeSection"));
                    parent = g == kindGroups.end() ? 0 : g->second;
                }
                if (!B.IntAt(r, i, "IsRestrictChangeDoc")) ops = {2, 1, 3};
                ops.insert(ops.end(), {4, 9, 10, 11, 17, 18, 5, 6, 24, 27});
                if (!k.Empty() && B.IntAt(k, 0, "UsePlat") > 0) ops.push_back(7);
                if (counterparty) ops.push_back(8);
                if (!k.Empty() && B.IntAt(k, 0, "IsInvoice") >= 1) ops.push_back(23);
                ops.insert(ops.end(), {14, 13});
                if (!k.Empty()) {
                    if (B.IntAt(k, 0, "IsKKM") > 0) ops.push_back(16);
                    if (B.IntAt(k, 0, "IgnoreRedKolSetting") == 2) ops.push_back(21);
                    if (B.IntAt(k, 0, "EditCena1") == 2) ops.push_back(19);
                    if (B.IntAt(k, 0, "EditCena2") == 2) ops.push_back(20);
                }
            }
            if (storeHouse) ops.insert(ops.end(), {25, 26, 29});
            B.Node(code, parent, B.TextAt(r, i, "Name"), 0, 0, true);
            B.Operations(code, ops);
        }
    }

    void store(RightsTreeBuild& B) {
        B.StoreSlots("Type_oper", "IdTreeTaskKart", objects);
        B.StoreSlots("Type_oper", "IdTreeTaskResort", regrading);
        B.StoreSlots("Shops", "IdTreeTaskPrice", groups);
        B.StoreSlots("Shops", "IdTreeTaskChangeCena", revaluation);
    }
};

} // namespace

bool ReTreeTask(TShop& Shop) {
    if (!Shop.ShopMakeRights()) return false;
    try {
        TShopMakeRights& rights = *Shop.ShopMakeRights();
        const TShopMakeRights::TTreeNodes before = rights.TreeNodes();
        users::RightsTreeHost host = hostOf(Shop);
        users::RebuildRightsTree(host);
        // A new database's tree is handed over whole at the start.
        if (!before.empty()) rights.GrantNewNodesToAdministrator(before);
        return true;
    } catch (const std::exception& e) {
        if (*e.what()) ShowError(std::string("Восстановление дерева прав: ") + e.what());
        return false;
    }
}

std::string WholeTreeRights(TShop& Shop) { return users::WholeTreeRights(Shop.Connection()); }

std::string RightsTreeAtStart(TShop& Shop, bool SchemaChanged) {
    if (!Shop.ShopMakeRights()) return {};
    users::RightsTreeHost host = hostOf(Shop);
    return users::RightsTreeAtStart(host, SchemaChanged, [&Shop] { return ReTreeTask(Shop); });
}

std::vector<qx::modules::DataSectionFamily> TradeCoreRightsFamilies() {
    auto state = std::make_shared<TradeSections>();
    return {
        {.Name = "Объекты учета и виды движения",
         .Order = 20,
         .Collect = [state](RightsTreeBuild& B) { state->collect(B); },
         .Build =
             [state](RightsTreeBuild& B) {
                 state->cardIndex(B);
                 state->goodsGroups(B);
                 state->regradingActs(B);
                 state->kindsOfMovement(B);
                 state->objectsOfAccounting(B);
                 state->cellMoves(B);
                 state->additionalRegisters(B);
             },
         .Store = [state](RightsTreeBuild& B) { state->store(B); }},
    };
}

std::vector<qx::modules::TreeOperation> TradeCoreTreeOperations() {
    return {
        {23, "Закрывать неактуальные заказы", "Закрывать неактуальные заказы"},
        {27, "Редактирование заголовка закрытого документа", "Редактирование заголовка закрытого документа"},
        {28, "Ввод информации по бюджету", "Ввод информации по бюджету"},
        {30, "Ввод информации для алкогольной декларации", "Ввод информации для алкогольной декларации"},
        {31, "Оправка SMS", "Оправка SMS"},
        {32, "Оправка Email", "Оправка Email"},
        {33, "Ручной ввод начислений", "Ручной ввод начислений"},
    };
}
