/*
 * Rebuilds the tree of rights (TreeTask) from the nodes the modules declare and from the
 * database's own objects, and hands new rights to the administrator. RightsTreeAtStart decides
 * whether a rebuild is due and calls ReTreeTask, which runs one Rebuild. That collects the slot
 * each object already holds, empties the table, writes the nodes anew and stores the slots with
 * their objects. The code of a generated node is a family base plus the object's slot, and the
 * users' rights texts are keyed by such codes, so slots have to survive a rebuild. Later steps
 * read the group nodes and the counter left by earlier ones, which fixes the order of the calls in
 * Run.
 */
#include "costing/RightsTree.h"

#include "core/data/CommonUtil.h"
#include "core/data/Module.h"
#include "core/data/ModifySettingU.h"
#include "core/data/ReadQuery.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/qxSQLQuery.h"
#include "core/data/qxSqlConnection.h"
#include "platform/os/NameValue.h"
#include "trade/core/Moves.h"
#include "trade/core/Shop.h"
#include "trade/core/ShopMakeRights.h"
#include "ui/base/WaitMessage.h"
#include "users/Rights.h"
#include "users/User.h"
#include "core/data/AppExceptionHandler.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <optional>

namespace costing {

// ---------------------------------------------------------------------------
// Slot lists

bool TSlotList::HasKey(std::string_view Key) const {
    return std::any_of(lines_.begin(), lines_.end(), [&](const auto& l) { return l.first == Key; });
}

// Asked before a slot is given out, whichever key holds it. Objects that get no node in this
// rebuild can still occupy a slot here.
bool TSlotList::HasSlot(int Slot) const {
    return std::any_of(lines_.begin(), lines_.end(), [&](const auto& l) { return l.second == Slot; });
}

// Duplicates are not checked: callers ask HasKey or HasSlot first. Were a key added twice,
// SlotForKey would return the first entry.
void TSlotList::Add(std::string Key, int Slot) { lines_.emplace_back(std::move(Key), Slot); }

// A known key keeps its slot even above Limit; a new one gets the lowest free slot from 1 to
// Limit, or 0 when all are taken. With "7" on slot 1 and "9" on slot 3, "9" gives 3 and "12" gives
// 2. The slot is not reserved here: the caller must Add it before asking for another new key, or
// the same number is handed out twice.
int TSlotList::SlotForKey(std::string_view Key, int Limit) const {
    for (const auto& l : lines_)
        if (l.first == Key) return l.second;
    for (int s = 1; s <= Limit; ++s)
        if (!HasSlot(s)) return s;
    return 0;
}

namespace {

// The operations the rebuild makes sure the catalogue of operations holds.
struct TaskRow {
    // The operation's number as the rebuild's steps list it, such as 27 in objectsOfAccounting.
    int Id;
    const char* Name;
    const char* Prim;
};
const TaskRow kTasks[] = {
    {23, "Закрывать неактуальные заказы", "Закрывать неактуальные заказы"},
    {25, "Формировать распоряжения на сборку", "Формировать распоряжения на сборку"},
    {26, "Формировать документы на отгрузку по приходу", "Сформировать документы на отгрузку на отгрузку"},
    {27, "Редактирование заголовка закрытого документа", "Редактирование заголовка закрытого документа"},
    {28, "Ввод информации по бюджету", "Ввод информации по бюджету"},
    {29, "Формировать распоряжения на приемку", "Формировать распоряжения на приемку"},
    {30, "Ввод информации для алкогольной декларации", "Ввод информации для алкогольной декларации"},
    {31, "Оправка SMS", "Оправка SMS"},
    {32, "Оправка Email", "Оправка Email"},
    {33, "Ручной ввод начислений", "Ручной ввод начислений"},
};

// Compares whole ids with blanks trimmed: "1, 12" and "12,3," share 12, while "1" and "12" share
// nothing. Empty parts are skipped, because counterparties_ ends in a comma and would otherwise
// match any list with an empty part.
bool hasCommonId(std::string_view A, std::string_view B) {
    for (const std::string& a : SplitText(std::string(A), ',')) {
        const std::string id = Trim(a);
        if (id.empty()) continue;
        for (const std::string& b : SplitText(std::string(B), ','))
            if (Trim(b) == id) return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// The rebuild

class Rebuild {
public:
    // Dereferences the rights object at once, so ReTreeTask tests it for null before it creates a
    // Rebuild.
    explicit Rebuild(TShop& Shop) : shop_(Shop), rights_(*Shop.ShopMakeRights()) {}

    void Run();

private:
    // Reads on the shop's connection, the one Run opens its transaction on, so the steps see the
    // rebuild's own uncommitted changes.
    TSelectedRows rows(const std::string& Sql, const std::vector<std::pair<std::string, qx::db::Value>>& Params = {}) {
        TcsViewQuery q;
        q.SetSQLConnection(&shop_.Connection());
        q.SetSQL(Sql);
        for (const auto& [name, value] : Params) q.ParamByName(name) = value;
        return OpenRows(q);
    }
    void exec(const std::string& Sql, const std::vector<std::pair<std::string, qx::db::Value>>& Params = {}) {
        TcsExecSQLQuery q;
        q.SetSQLConnection(&shop_.Connection());
        q.SetSQL(Sql);
        for (const auto& [name, value] : Params) q.ParamByName(name) = value;
        q.ExecSQL();
    }
    // A missing column and NULL both read as 0, so the steps can ask a SELECT * row for a column
    // the database may lack. A value that does not convert to a number directly is parsed from its
    // text.
    static int intAt(const TSelectedRows& R, size_t Row, std::string_view Column) {
        const int c = R.IndexOf(Column);
        if (c < 0) return 0;
        const qx::db::Value& v = R.Rows[Row][size_t(c)];
        if (v.isNull()) return 0;
        try {
            return int(v.asInt64());
        } catch (...) {
            return StrToIntSafe(v.asString());
        }
    }
    // Trailing blanks are cut, so names can be joined into captions and compared; a missing column
    // gives an empty text.
    static std::string textAt(const TSelectedRows& R, size_t Row, std::string_view Column) {
        const int c = R.IndexOf(Column);
        return c < 0 ? std::string() : TrimRight(R.Rows[Row][size_t(c)].asString());
    }
    // Does nothing while no message window exists, that is before Run opens it and after Run
    // resets it.
    void wait(const std::string& Text) {
        if (wait_) wait_->ShowMessage(Text);
    }

    // A generated node passes its object's id as Id1. collectOldTree depends on that: node code
    // and Id1 together give back an object's slot when the object's own row has none. Nodes
    // without an object pass 0.
    void node(int Code, int Parent, const std::string& Name, int Id1, int Id2, bool MenuItem) {
        rights_.AddTreeTaskRow(Code, Parent, Name, Id1, Id2, MenuItem ? 1 : 0);
    }
    void operations(int Code, const std::vector<int>& Ops) {
        for (int op : Ops) rights_.AddTreeTaskFromTask(Code, op, 0);
    }
    // The nodes the modules declare, each where its condition holds.
    void declared() {
        wait("Восстановление дерева прав: Разделы программы");
        for (const qx::modules::RightsNode& n : qx::modules::ModuleRightsNodes()) {
            if (!n.Condition.empty() && !conditions_.count(n.Condition)) continue;
            node(n.Code, n.Parent, n.Caption, 0, 0, n.MenuItem);
            operations(n.Code, n.Operations);
        }
    }

    // One generated node of a family; false when the object has no slot.
    bool family(TSlotList& List, const std::string& Key, int Limit, int Base, int Parent, const std::string& Name,
                int Id1, int Id2, const std::vector<int>& Ops, bool MenuItem = true) {
        // Base 35100 and slot 4 give node 35104. The key is added after the node is written, which
        // keeps the next object off the slot and lets writeBack store it with the object.
        const int slot = List.SlotForKey(Key, Limit);
        if (slot <= 0) return false;
        node(Base + slot, Parent, Name, Id1, Id2, MenuItem);
        operations(Base + slot, Ops);
        if (!List.HasKey(Key)) List.Add(Key, slot);
        return true;
    }

    void prepare();
    void collectSlots();
    void collectRightInfo(const std::string& Sql, TSlotList& List, bool IgnoreErrors);
    void collectStored(const std::string& Sql, const char* SlotColumn, TSlotList& List);
    void collectOldTree();

    void storeHouse();
    void cardIndex();
    void contracts();
    void groups();
    void regrading();
    void bookkeeping();
    void reports();
    void references();
    void userTables();
    void scripts();
    void kindsOfMovement();
    void objectsOfAccounting();
    void cellMoves();
    void additionalRegisters();
    void writeBack();
    void writeRightInfo(const std::string& Sql, const std::string& Table, TSlotList& List);

    TShop& shop_;
    TShopMakeRights& rights_;
    std::unique_ptr<TWaitMessage> wait_;
    // Ids of two setting groups, 0 where the database has no such group. userTables therefore
    // tests for more than 0 before comparing, or tables without a group would match.
    int budgetGroup_ = 0, hotelGroup_ = 0;
    // The conditions that hold in this database, read once by prepare; declared leaves out nodes
    // whose condition is not among them.
    std::set<std::string, std::less<>> conditions_;
    // Ids of the accounting objects that stand for counterparties, each followed by a comma, such
    // as "3,8,". An object or register related to one of them gets operation 8.
    std::string counterparties_;
    // One list per numbering, not per node range: objects_ alone numbers four ranges. The
    // contract, order and receiving lists use keys of two parts ("7_3"), the others the plain id.
    TSlotList objects_, regrading_, groups_, revaluation_, owners_, books_, userTables_, scripts_, references_,
        contracts_, orderTypes_, incomingTypes_;
    // The last code used for a group node. The movement kinds work with it first and
    // objectsOfAccounting counts on from there. These codes are not stored with any object; they
    // are dealt out again in each rebuild.
    int counter_ = 30;
    std::map<int, int> kindGroups_;   // warehouse kind -> group node
    std::map<int, int> ownerGroups_;  // business owner -> group node
    // The group for accounting objects without an owner's group. objectsOfAccounting sets it and
    // additionalRegisters reads it.
    int generalGroup_ = 0;
};

// Runs before Run claims the process and outside the main transaction, so the operations it adds
// stay even when the rebuild itself then fails.
void Rebuild::prepare() {
    auto groupId = [&](const char* name) {
        // The stored name is put in upper case for the comparison, so the group is found however
        // its name is capitalised.
        const TSelectedRows r = rows("select id from SETTINGGROUP where upper(Name) = :Name", {{"Name", qx::db::Value(name)}});
        return r.Empty() ? 0 : intAt(r, 0, "Id");
    };
    budgetGroup_ = groupId("БЮДЖЕТИРОВАНИЕ");
    hotelGroup_ = groupId("ОТЕЛЬ");
    conditions_ = qx::modules::HoldingConditions(shop_);
    // The operations the tree needs, added where missing: one look-up and
    // one transaction for all of them (a new database lacks every one, and
    // with forced writes each commit waits for the disk). A row that cannot
    // be added is reported and the others are still added.
    std::set<int> present;
    // If this look-up fails, present stays empty and an insert is tried for each operation; those
    // already stored then fail one by one and are reported.
    try {
        std::string ids;
        for (const TaskRow& t : kTasks) ids += (ids.empty() ? "" : ",") + std::to_string(t.Id);
        const TSelectedRows r = rows("select id from tasks where id in (" + ids + ")");
        for (size_t i = 0; i < r.Rows.size(); ++i) present.insert(intAt(r, i, "Id"));
    } catch (const std::exception& e) {
        ShowError(e.what());
    }
    // With all operations present no transaction is opened at all.
    if (std::any_of(std::begin(kTasks), std::end(kTasks), [&](const TaskRow& t) { return !present.count(t.Id); })) {
        try {
            OwnGlobalTransaction tx(shop_.Connection());
            for (const TaskRow& t : kTasks) {
                if (present.count(t.Id)) continue;
                try {
                    exec("insert into Tasks (Id, Name, Prim) values (:Id, :Name, :Prim)",
                         {{"Id", qx::db::Value(t.Id)}, {"Name", qx::db::Value(t.Name)}, {"Prim", qx::db::Value(t.Prim)}});
                } catch (const std::exception& e) {
                    ShowError(e.what());
                }
            }
            tx.commit();
        } catch (const std::exception& e) {
            ShowError(e.what());
        }
    }
    const TSelectedRows c = rows("SELECT Id FROM Type_oper WHERE Status >= 0 AND TypeKontragent in (1,2)");
    for (size_t i = 0; i < c.Rows.size(); ++i) counterparties_ += std::to_string(intAt(c, i, "Id")) + ",";
}

// Reads slots kept as "name=slot" lines in the RightInfo text of each row; writeRightInfo writes
// them the same way. With IgnoreErrors a table that cannot be read leaves the list as far as it
// was filled, and the rebuild goes on.
void Rebuild::collectRightInfo(const std::string& Sql, TSlotList& List, bool IgnoreErrors) {
    try {
        const TSelectedRows r = rows(Sql);
        std::vector<int> met;
        for (size_t i = 0; i < r.Rows.size(); ++i) {
            const std::string id = std::to_string(intAt(r, i, "Id"));
            for (std::string line : SplitText(textAt(r, i, "RightInfo"), '\n')) {
                if (!line.empty() && line.back() == '\r') line.pop_back();
                const std::string name = qx::os::nameOf(line);
                const int slot = StrToIntSafe(qx::os::valueOf(line));
                // met spans all rows, so the first line that names a slot keeps it. Lines starting
                // with "0_" are repeated in each row by writeRightInfo, and this drops the repeats
                // too.
                if (name.empty() || slot <= 0 || std::find(met.begin(), met.end(), slot) != met.end()) continue;
                met.push_back(slot);
                // A name is relative to its row unless it starts with "0_": in row 7 the line
                // "3=12" becomes key "7_3" with slot 12, while "0_5=4" stays "0_5" with slot 4.
                const std::string key = name.rfind("0_", 0) == 0 ? name : id + "_" + name;
                if (!List.HasKey(key)) List.Add(key, slot);
            }
        }
    } catch (...) {
        if (!IgnoreErrors) throw;
    }
}

// When two rows hold the same slot, the first one read keeps it. The other is left without an
// entry here and gets its slot from the old tree or a new one later.
void Rebuild::collectStored(const std::string& Sql, const char* SlotColumn, TSlotList& List) {
    const TSelectedRows r = rows(Sql);
    for (size_t i = 0; i < r.Rows.size(); ++i) {
        const int slot = intAt(r, i, SlotColumn);
        if (slot > 0 && !List.HasSlot(slot)) List.Add(std::to_string(intAt(r, i, "Id")), slot);
    }
}

// A fallback for objects whose own row stores no slot: the slot is worked out from the node the
// object had in the old tree.
void Rebuild::collectOldTree() {
    struct Range {
        int From, To;
        TSlotList* List;
    };
    // Both bounds are exclusive and From is the base the family's step adds the slot to. Node
    // 31007 with Id1 42 gives regrading_ the key "42" with slot 7. A changed base in a step has to
    // be changed here as well, or old slots are read wrongly.
    const Range ranges[] = {{30100, 30200, &objects_},  {31000, 31100, &regrading_}, {30400, 30500, &groups_},
                            {30200, 30300, &revaluation_}, {32200, 32300, &owners_}, {32000, 32100, &books_},
                            {36500, 36900, &userTables_}, {375000, 376000, &scripts_}, {35100, 35300, &references_}};
    const TSelectedRows r = rows("SELECT * FROM TreeTask WHERE  Id1 > 0 ORDER BY Id");
    for (size_t i = 0; i < r.Rows.size(); ++i) {
        const int id = intAt(r, i, "Id");
        const std::string key = std::to_string(intAt(r, i, "Id1"));
        // HasKey lets a slot already read from the object's own row win over the old tree's.
        for (const Range& g : ranges)
            if (id > g.From && id < g.To && !g.List->HasKey(key)) g.List->Add(key, id - g.From);
    }
}

// Has to finish before Run deletes TreeTask, because its last step still reads the old tree.
void Rebuild::collectSlots() {
    if (shop_.UseContracts) collectRightInfo("SELECT * FROM ContractsVid WHERE Status >= 0", contracts_, false);
    if (shop_.UseStoreHouse) {
        collectRightInfo("SELECT * FROM STOREHOUSE_INCOMINGTYPES WHERE Status >= 0", incomingTypes_, true);
        collectRightInfo("SELECT * FROM STOREHOUSE_ORDERTYPES WHERE Status >= 0", orderTypes_, true);
    }
    {
        // There is no filter on Status, so an object that is switched off keeps its slots
        // reserved. Otherwise a new object could take its node code, and with it the rights users
        // hold for that code.
        const TSelectedRows r = rows("SELECT Id, IdTreeTaskKart, IdTreeTaskResort FROM Type_oper WHERE Has_Row>=1");
        for (size_t i = 0; i < r.Rows.size(); ++i) {
            const std::string id = std::to_string(intAt(r, i, "Id"));
            // The two slots are independent: an object may have 4 for its card index and 9 for
            // regrading.
            if (const int s = intAt(r, i, "IdTreeTaskKart"); s > 0 && !objects_.HasSlot(s)) objects_.Add(id, s);
            if (const int s = intAt(r, i, "IdTreeTaskResort"); s > 0 && !regrading_.HasSlot(s)) regrading_.Add(id, s);
        }
    }
    {
        const TSelectedRows r = rows("SELECT Id, IdTreeTaskPrice, IdTreeTaskChangeCena FROM Shops");
        for (size_t i = 0; i < r.Rows.size(); ++i) {
            const std::string id = std::to_string(intAt(r, i, "Id"));
            if (const int s = intAt(r, i, "IdTreeTaskPrice"); s > 0 && !groups_.HasSlot(s)) groups_.Add(id, s);
            if (const int s = intAt(r, i, "IdTreeTaskChangeCena"); s > 0 && !revaluation_.HasSlot(s))
                revaluation_.Add(id, s);
        }
    }
    collectStored("SELECT Id, IdTreeTask FROM CommonSpr WHERE Id_Type=" + std::to_string(shop_.IdTypeSprOfOwners),
                  "IdTreeTask", owners_);
    collectStored("SELECT Id, IdTreeTask FROM BuhBooks", "IdTreeTask", books_);
    collectStored("SELECT Id, IdTreeTask FROM DefineSprInAnyTable WHERE (HideInMenu = 0 or HideInMenu is null) and "
                  "(IsVirtual = 0 or IsVirtual is null) and Status >= 0",
                  "IdTreeTask", userTables_);
    collectStored("SELECT Id, IdTreeTask FROM listscripts WHERE IsMenu=1", "IdTreeTask", scripts_);
    collectStored("SELECT Id, IdTreeTask FROM DefineSpr", "IdTreeTask", references_);
    // Last, so that it only fills the gaps left by the stored slots.
    collectOldTree();
}

// The key "<id>_0" is the form collectRightInfo builds from a line "0=3" in the type's own row, so
// type 5 finds slot 3 again under "5_0". Slots up to 1000 end the first range at 6003000, and the
// second starts at 6003001.
void Rebuild::storeHouse() {
    if (!shop_.UseStoreHouse) return;
    const std::vector<int> ops = {2, 3, 1, 18, 17, 5, 6, 24};
    const TSelectedRows o = rows("SELECT * FROM STOREHOUSE_ORDERTYPES WHERE Status >= 0 ORDER BY Name");
    for (size_t i = 0; i < o.Rows.size(); ++i) {
        const int id = intAt(o, i, "Id");
        family(orderTypes_, std::to_string(id) + "_0", 1000, 6002000, 6002,
               "Распоряжения на сборку товара. " + textAt(o, i, "Name"), id, 0, ops);
    }
    const TSelectedRows n = rows("SELECT * FROM STOREHOUSE_INCOMINGTYPES WHERE Status >= 0 ORDER BY Name");
    for (size_t i = 0; i < n.Rows.size(); ++i) {
        const int id = intAt(n, i, "Id");
        family(incomingTypes_, std::to_string(id) + "_0", 1000, 6003000, 6003,
               "Распоряжения на приемку товара. " + textAt(n, i, "Name"), id, 0, ops);
    }
}

// Does not use family, because one slot numbers several nodes: slot 4 gives 31804, 30104 and
// 30604. cellMoves later takes a fourth node from the same slot.
void Rebuild::cardIndex() {
    wait("Восстановление дерева прав: Картотека");
    const TSelectedRows r = rows("SELECT * FROM Type_oper WHERE Has_row >= 1 AND Status >= 0 ORDER BY Code");
    for (size_t i = 0; i < r.Rows.size(); ++i) {
        const int id = intAt(r, i, "Id");
        const std::string key = std::to_string(id), name = textAt(r, i, "Name");
        const int slot = objects_.SlotForKey(key, 100);
        // With all 100 slots taken a new object gets no nodes, and the other objects are still
        // processed.
        if (slot <= 0) continue;
        node(31800 + slot, 318, "Автозакрытие заказов. " + name, id, 0, false);
        node(30100 + slot, 81, "Картотека по объектам учета. " + name, id, 0, true);
        operations(30100 + slot, {2, 3, 12, 24});
        node(30600 + slot, 81, "Ревизия по объектам учета. " + name, id, 0, true);
        operations(30600 + slot, {2, 1, 3, 6, 5, 24, 30});
        if (!objects_.HasKey(key)) objects_.Add(key, slot);
    }
}

// Makes nodes for each contract kind ("2_0"), for each kind with each owner ("2_15") and for each
// owner over all kinds ("0_15"). Two kinds and three owners take 2 + 6 + 3 = 11 slots.
void Rebuild::contracts() {
    if (!shop_.UseContracts) return;
    const std::vector<int> ops = {2, 3, 1, 4, 24};
    const TSelectedRows kinds = rows("SELECT * FROM ContractsVid WHERE Status >= 0 ORDER BY Name");
    const TSelectedRows owners = rows("SELECT * FROM CommonSpr WHERE Id_Type=" + std::to_string(shop_.IdTypeSprOfOwners) +
                                      " AND Status >= 0 ORDER BY Code");
    auto pair = [&](const std::string& key, const std::string& contracts, const std::string& appendix, int id1,
                    int id2, bool withAppendix) {
        // Contracts and their appendices share a slot: 12 gives 338012 and 339012. The limit of
        // 1000 keeps the first range at or below 339000, where the second has no node yet.
        const int slot = contracts_.SlotForKey(key, 1000);
        if (slot <= 0) return;
        node(338000 + slot, 98, contracts, id1, id2, true);
        operations(338000 + slot, ops);
        if (withAppendix) {
            node(339000 + slot, 98, appendix, id1, id2, true);
            operations(339000 + slot, ops);
        }
        if (!contracts_.HasKey(key)) contracts_.Add(key, slot);
    };
    for (size_t k = 0; k < kinds.Rows.size(); ++k) {
        const int kind = intAt(kinds, k, "Id");
        const std::string name = textAt(kinds, k, "Name");
        // Only kinds with this flag have a node for appendices; the nodes per owner below have one
        // regardless.
        const bool appendix = intAt(kinds, k, "IsAppCenaInput") == 1;
        pair(std::to_string(kind) + "_0", "Реестр договоров вида " + name, "Реестр приложений к договорам вида " + name,
             kind, 0, appendix);
        for (size_t o = 0; o < owners.Rows.size(); ++o) {
            const int owner = intAt(owners, o, "Id");
            const std::string ownerName = textAt(owners, o, "Name");
            pair(std::to_string(kind) + "_" + std::to_string(owner), "Реестр договоров " + ownerName + " вида " + name,
                 "Реестр приложений к договорам " + ownerName + " вида " + name, kind, owner, appendix);
        }
    }
    for (size_t o = 0; o < owners.Rows.size(); ++o) {
        const int owner = intAt(owners, o, "Id");
        const std::string ownerName = textAt(owners, o, "Name");
        pair("0_" + std::to_string(owner), "Реестр договоров " + ownerName, "Реестр приложений к договорам " + ownerName,
             0, owner, true);
    }
}

// With a single shop no nodes per shop are made. The slots collected for it stay in the lists and
// are written back, so they hold when a second shop is added.
void Rebuild::groups() {
    const TSelectedRows r = rows("SELECT * FROM Shops ORDER BY Id");
    if (r.Rows.size() > 1) {
        for (size_t i = 0; i < r.Rows.size(); ++i) {
            const int id = intAt(r, i, "Id");
            const std::string key = std::to_string(id), name = textAt(r, i, "Name");
            const int slot = groups_.SlotForKey(key, 100);
            if (slot <= 0) continue;
            node(30400 + slot, 81, "Номенклатурный справочник. " + name, id, 0, true);
            operations(30400 + slot, {2, 3, 1, 11, 4, 24});
            node(30800 + slot, 81, "Расчет себестоимости. " + name, id, 0, true);
            node(31500 + slot, 81, "Распоряжения на изменение цены. " + name, id, 0, true);
            operations(31500 + slot, {2, 1, 3, 11, 4, 17, 18, 5, 24});
            if (!groups_.HasKey(key)) groups_.Add(key, slot);
        }
        // Revaluation has its own list and its own column in Shops, so a shop may have slot 2
        // above and slot 5 here.
        for (size_t i = 0; i < r.Rows.size(); ++i) {
            const int id = intAt(r, i, "Id");
            family(revaluation_, std::to_string(id), 100, 30200, 81, "Переоценки. " + textAt(r, i, "Name"), id, 0,
                   {2, 3, 1, 4, 17, 18, 24});
        }
    }
}

void Rebuild::regrading() {
    wait("Восстановление дерева прав: Пересортица");
    const TSelectedRows r = rows("SELECT * FROM Type_oper WHERE Has_row >= 1 ORDER BY Code");
    // Nodes are made only from two accounting objects up.
    if (r.Rows.size() > 1)
        for (size_t i = 0; i < r.Rows.size(); ++i) {
            const int id = intAt(r, i, "Id");
            family(regrading_, std::to_string(id), 100, 31000, 81,
                   "Акты на пересортицу по объектам учета. " + textAt(r, i, "Name"), id, 0,
                   {2, 1, 3, 4, 10, 6, 5, 17, 18, 24});
        }
}

void Rebuild::bookkeeping() {
    wait("Восстановление дерева прав: Бухгалтерия");
    const TSelectedRows b = rows("SELECT * FROM BuhBooks WHERE Status >= 0 ORDER BY Id");
    for (size_t i = 0; i < b.Rows.size(); ++i) {
        const int id = intAt(b, i, "Id");
        const std::string key = std::to_string(id), name = textAt(b, i, "Name");
        // One slot numbers all three nodes of a book: slot 3 gives 32003, 32403 and 32603. Adding
        // the key once at the end is therefore enough.
        const int slot = books_.SlotForKey(key, 100);
        if (slot <= 0) continue;
        node(32000 + slot, 82, "Проводки по книге: " + name, id, 0, true);
        operations(32000 + slot, {2, 3, 1, 24});
        node(32400 + slot, 82, "Вступительный баланс по книге: " + name, id, 0, true);
        node(32600 + slot, 82, "Установка даты актуальности счетов по книге: " + name, id, 0, true);
        operations(32600 + slot, {1});
        if (!books_.HasKey(key)) books_.Add(key, slot);
    }
    const TSelectedRows o = rows("SELECT * FROM CommonSpr WHERE Status >= 0 AND Id_Type=" +
                                 std::to_string(shop_.IdTypeSprOfOwners));
    // A single owner needs no nodes of its own. From two up each gets a pair, 32203 and 32703 for
    // slot 3.
    if (o.Rows.size() > 1)
        for (size_t i = 0; i < o.Rows.size(); ++i) {
            const int id = intAt(o, i, "Id");
            const std::string key = std::to_string(id), name = textAt(o, i, "Name");
            const int slot = owners_.SlotForKey(key, 100);
            if (slot <= 0) continue;
            node(32200 + slot, 82, "Генерация проводок. " + name, id, 0, true);
            node(32700 + slot, 82, "Настройка форм бухгалтерской отчетности. " + name, id, 0, true);
            operations(32700 + slot, {2, 4, 1, 3, 24});
            if (!owners_.HasKey(key)) owners_.Add(key, slot);
        }
}

// A report carries its complete node code in IdTreeTask, so no slot is involved and nothing is
// written back. Reports without a code get no node.
void Rebuild::reports() {
    wait("Восстановление дерева прав: Отчеты");
    // Without the salary module every user report hangs under the reports.
    const TSelectedRows r = rows("SELECT * FROM UserReportList WHERE Status >= 0");
    for (size_t i = 0; i < r.Rows.size(); ++i) {
        const int code = intAt(r, i, "IdTreeTask");
        if (code > 0) node(code, 84, textAt(r, i, "Name"), 0, 0, true);
    }
}

void Rebuild::references() {
    wait("Восстановление дерева прав: Справочники");
    const TSelectedRows r = rows("SELECT * FROM DefineSpr WHERE Status>= 0 ORDER BY Id");
    for (size_t i = 0; i < r.Rows.size(); ++i) {
        const int id = intAt(r, i, "Id");
        // Two hundred slots from base 35100 fill 35101 to 35300, the stretch collectOldTree reads
        // this family from.
        family(references_, std::to_string(id), 200, 35100, 11, "Аналитические справочники. " + textAt(r, i, "Name"),
               id, 0, {2, 3, 1, 24, 4});
    }
}

void Rebuild::userTables() {
    const TSelectedRows r = rows("SELECT * FROM DefineSprInAnyTable WHERE (HideInMenu = 0 or HideInMenu is null) and "
                                 "(IsVirtual = 0 or IsVirtual is null) and Status >= 0 ORDER BY Id");
    // The commas at both ends make the search below match whole names only: ",SHOP," is not found
    // although SHOPS is listed.
    static const std::string kNoNode = ",ZATRAT,SHOPS,CURRENCYLIST,LABELSKIDKA,SKIDKASCALEBYDOCLIST,SKIDKASCALEBYDOCSUM,";
    for (size_t i = 0; i < r.Rows.size(); ++i) {
        const int id = intAt(r, i, "Id");
        const std::string table = UpperCaseRus(textAt(r, i, "TableName"));
        const int group = intAt(r, i, "IdSettingGroup");
        const bool system = intAt(r, i, "IsSystem") >= 1;
        int parent = 0;
        if (!system) {
            // The first match wins: the two warehouse type tables go under 6 whatever their
            // setting group, and a table in none of the special groups falls through to 86.
            if (table == "STOREHOUSE_ORDERTYPES" || table == "STOREHOUSE_INCOMINGTYPES") parent = 6;
            else if (group == 10) parent = 94;
            else if (shop_.ISUSEBUDGET && budgetGroup_ > 0 && group == budgetGroup_) parent = 93;
            else if (hotelGroup_ > 0 && group == hotelGroup_) parent = 12;
            else parent = 86;
        } else {
            // Leaves before a slot is looked up, so these system tables neither get a node nor use
            // up a number.
            if (kNoNode.find("," + table + ",") != std::string::npos) continue;
            parent = 88;
        }
        const std::string key = std::to_string(id);
        const int slot = userTables_.SlotForKey(key, 400);
        if (slot <= 0) continue;
        const int code = 36500 + slot;
        node(code, parent, textAt(r, i, "Name"), id, 0, true);
        std::vector<int> ops;
        // The flags are restrictions and a missing column reads as 0, so an operation is offered
        // unless it is expressly forbidden.
        if (!intAt(r, i, "IsRestrictAdd")) ops.push_back(2);
        if (!intAt(r, i, "IsRestrictDelete")) ops.push_back(3);
        if (!intAt(r, i, "IsRestrictEdit")) {
            ops.push_back(1);
            ops.push_back(4);
            // Only tables whose status works like a document's get these four, and only when
            // editing is allowed.
            if (intAt(r, i, "ISSTATUSASDOCUMENT") == 1) ops.insert(ops.end(), {18, 17, 5, 6});
        }
        ops.push_back(24);
        operations(code, ops);
        if (table == "MAGAZIN_SCHEDULE") {
            // These two operations belong to this one table and are not in kTasks, so they are
            // stored here before they are attached to the node.
            for (const auto& [op, name] : {std::pair{8001, "Функция окончательного контроля"},
                                           std::pair{8002, "Функция редактирования заказов из графика"}}) {
                try {
                    // The statement matches on the primary key, so a repeated rebuild refreshes
                    // the row instead of failing on a duplicate.
                    exec("UPDATE OR INSERT INTO TASKS (Id, NAME, Prim) VALUES (:Id, :Name, :Prim)",
                         {{"Id", qx::db::Value(op)}, {"Name", qx::db::Value(name)}, {"Prim", qx::db::Value(name)}});
                } catch (const std::exception& e) {
                    ShowError(e.what());
                }
                operations(code, {op});
            }
        }
        if (!userTables_.HasKey(key)) userTables_.Add(key, slot);
    }
}

void Rebuild::scripts() {
    const TSelectedRows r = rows("SELECT * FROM ListScripts WHERE IsMenu = 1 ORDER BY Id");
    for (size_t i = 0; i < r.Rows.size(); ++i) {
        const int id = intAt(r, i, "Id");
        // The base is also the parent's code. Slots start at 1, so the first script is 375001 and
        // cannot collide with the parent. Scripts have no operations.
        family(scripts_, std::to_string(id), 1000, 375000, 375000, textAt(r, i, "Description"), id, 0, {});
    }
}

// Has to run before cellMoves and additionalRegisters, which look up their parent in kindGroups_,
// and before objectsOfAccounting, which counts on from counter_.
void Rebuild::kindsOfMovement() {
    TcsViewQuery q;
    q.SetSQLConnection(&shop_.Connection());
    q.SetSQL("SELECT * FROM Moves where Status>=0");
    q.open();
    for (int n = 1; !q.eof(); q.next(), ++n) {
        wait("Восстановление дерева прав: Виды движения: " + std::to_string(n));
        // A new object for each row, so nothing read for one kind of movement carries over to the
        // next.
        Moves move;
        rights_.AddMovesRights(q, move, kindGroups_, counter_, counterparties_);
    }
}

// Creates the owner groups and then a register node for each accounting object shown in the
// registers. The node codes come complete from the rows (IdRights and its numbered forms), so no
// slots are used.
void Rebuild::objectsOfAccounting() {
    // One row per object that has an owner, while the next query gives one row per owner. Three
    // objects of a single owner make three rows here and one there.
    const TSelectedRows owned = rows("SELECT Type_oper.IdSpr, CommonSpr.Name FROM Type_oper, CommonSpr "
                                     "WHERE Type_Oper.IdSpr > 0 AND Type_oper.IdSpr = CommonSpr.Id");
    const TSelectedRows owners = rows("SELECT Type_oper.IdSpr, CommonSpr.Name FROM Type_oper, CommonSpr "
                                      "WHERE Type_Oper.IdSpr > 0 AND Type_oper.IdSpr = CommonSpr.Id "
                                      "GROUP BY Type_oper.IdSpr, CommonSpr.Name");
    // The code is taken even when no group is made below, so generalGroup_ is set for
    // additionalRegisters in either case.
    generalGroup_ = ++counter_;
    const size_t ownedCount = owned.Rows.size();
    if (ownedCount > 1) {
        node(generalGroup_, 2, "Общие объекты учета", 0, 0, true);
        // Leaves one code unused: from 40 the general group is 41, and the first owner gets 43.
        ++counter_;
        for (size_t i = 0; i < owners.Rows.size(); ++i) {
            ++counter_;
            node(counter_, 2, textAt(owners, i, "Name"), 0, 0, true);
            ownerGroups_[intAt(owners, i, "IdSpr")] = counter_;
        }
    }
    const TSelectedRows r = rows("SELECT * FROM Type_oper");
    for (size_t i = 0; i < r.Rows.size(); ++i) {
        wait("Восстановление дерева прав: Объекты учета: " + std::to_string(i + 1));
        const std::string options = textAt(r, i, "SettingValues");
        const std::vector<std::string> optionLines = qx::os::splitLines(options);
        auto option = [&](const std::string& key) { return Trim(qx::os::valueOfName(optionLines, key)); };
        int parent = generalGroup_;
        // Below two owned objects there are no groups, so the node hangs directly under 2.
        // Otherwise it goes to its owner's group, or to the general one when it has no known
        // owner.
        if (ownedCount < 2) parent = 2;
        else if (const int owner = intAt(r, i, "IdSpr"); owner >= 1 && ownerGroups_.count(owner))
            parent = ownerGroups_[owner];
        // Builds the operations for one register of the current row. 28 depends on the register's
        // budget option, 7 on UsePlat, and 8 on a counterparty among the corresponding objects or
        // on the object being one itself.
        auto opsFor = [&](bool budget) {
            std::vector<int> ops = {2, 1, 3, 4, 17, 18, 5, 6, 27};
            if (budget) ops.push_back(28);
            if (intAt(r, i, "UsePlat") > 0) ops.push_back(7);
            if (hasCommonId(textAt(r, i, "CorrOper"), counterparties_) || intAt(r, i, "TypeKontragent") >= 1)
                ops.push_back(8);
            ops.insert(ops.end(), {14, 13, 24});
            return ops;
        };
        if (intAt(r, i, "ShowInReestr") <= 0) continue;
        if (intAt(r, i, "Make2Reestr") == 0) {
            const int code = intAt(r, i, "IdRights");
            if (code <= 0) continue;
            node(code, parent, textAt(r, i, "Name"), 0, 0, true);
            // A single register covers both directions, so either budget option is enough; with
            // two registers each looks only at its own.
            operations(code, opsFor(option("INPUTBUDGETINFO1") == "1" || option("INPUTBUDGETINFO2") == "1"));
        } else {
            for (int k : {1, 2}) {
                const std::string n = std::to_string(k);
                const int code = intAt(r, i, "IdRights" + n);
                const std::string name = textAt(r, i, "NameReestr" + n);
                // Each of the two registers is judged alone: one without a code or a name is
                // skipped and the other still gets its node.
                if (code <= 0 || Trim(name).empty()) continue;
                node(code, parent, name, 0, 0, true);
                operations(code, opsFor(option("INPUTBUDGETINFO" + n) == "1"));
            }
        }
    }
}

void Rebuild::cellMoves() {
    wait("Восстановление дерева прав: Перемещение ТМЦ между ячейками");
    const TSelectedRows r = rows("SELECT * FROM Type_oper WHERE Has_row >= 1 AND Status >= 0 ORDER BY Code");
    if (r.Rows.size() <= 1) return;
    for (size_t i = 0; i < r.Rows.size(); ++i) {
        const int id = intAt(r, i, "Id");
        const std::string key = std::to_string(id);
        // Asked first because SlotForKey would offer a free slot to an object that has none, and
        // that slot is never added here.
        if (!objects_.HasKey(key)) continue;
        const int slot = objects_.SlotForKey(key, 100);
        auto g = kindGroups_.find(id);
        const int group = g == kindGroups_.end() ? 0 : g->second;
        // Without a group node from the movement kinds there is no parent to hang the node on, so
        // the object is skipped.
        if (slot <= 0 || group <= 0) continue;
        node(31300 + slot, group, "Перемещение ТМЦ между ячейками. <" + textAt(r, i, "Name") + ">", id, 0, true);
        operations(31300 + slot, {3, 1, 2, 4, 5, 6, 24});
    }
}

void Rebuild::additionalRegisters() {
    wait("Восстановление дерева прав: Дополнительные реестры документов");
    // The outer join keeps registers tied to no accounting object; their Type_oper columns are
    // NULL and read as 0.
    const TSelectedRows r = rows(
        "SELECT additionreestrdoc.*,  Type_oper.CorrOper, Type_oper.TypeKontragent, Type_oper.IdSpr as Type_oper_IdSpr, "
        "Type_oper.UsePlat FROM additionreestrdoc LEFT OUTER JOIN Type_oper ON Type_oper.Id = Additionreestrdoc.IdTypeOper "
        "WHERE additionreestrdoc.IdRights > 0 AND additionreestrdoc.Status >= 0 ");
    for (size_t i = 0; i < r.Rows.size(); ++i) {
        wait("Восстановление дерева прав: Реестры документов: " + std::to_string(i + 1));
        const std::string options = textAt(r, i, "SettingValues");
        const std::vector<std::string> optionLines = qx::os::splitLines(options);
        auto option = [&](const std::string& key) { return Trim(qx::os::valueOfName(optionLines, key)); };
        const int code = intAt(r, i, "IdRights");
        const int idTypeOper = intAt(r, i, "IdTypeOper");
        const bool counterparty = hasCommonId(option("CORROPER"), counterparties_) || intAt(r, i, "TypeKontragent") >= 1;
        std::vector<int> ops;
        int parent = 0;
        // Without a kind of movement the register lists an accounting object's documents and is
        // placed like the object itself; otherwise it goes under the group of its movement kind.
        if (intAt(r, i, "IdMoves") < 1) {
            const int owner = intAt(r, i, "Type_oper_IdSpr");
            // A register joins its owner's group only when there are several groups. With exactly
            // one it goes to the general group, and with none directly under 2.
            if (owner > 0 && ownerGroups_.size() > 1 && ownerGroups_.count(owner)) parent = ownerGroups_[owner];
            else if (ownerGroups_.empty()) parent = 2;
            else parent = generalGroup_;
            ops = {23, 2, 1, 3, 4, 17, 18, 5, 6, 24};
            // A register tied to no object has nothing to narrow its operations, so it gets both 7
            // and 8.
            if (intAt(r, i, "UsePlat") >= 1 || idTypeOper == 0) ops.push_back(7);
            if (counterparty || idTypeOper == 0) ops.push_back(8);
            if (option("INPUTBUDGETINFO") == "1") ops.push_back(28);
            ops.insert(ops.end(), {14, 13});
        } else {
            const TSelectedRows k = rows("SELECT * FROM Moves WHERE ID = :Id", {{"Id", qx::db::Value(intAt(r, i, "IdMoves"))}});
            if (!k.Empty()) {
                auto g = kindGroups_.find(intAt(k, 0, "IdTypeSection"));
                parent = g == kindGroups_.end() ? 0 : g->second;
            }
            // A register whose documents may not be changed goes without 2, 1 and 3 but keeps the
            // rest of the list.
            if (!intAt(r, i, "IsRestrictChangeDoc")) ops = {2, 1, 3};
            ops.insert(ops.end(), {4, 9, 10, 11, 17, 18, 5, 6, 24, 27});
            if (!k.Empty() && intAt(k, 0, "UsePlat") > 0) ops.push_back(7);
            if (counterparty) ops.push_back(8);
            if (!k.Empty() && intAt(k, 0, "IsInvoice") >= 1) ops.push_back(23);
            ops.insert(ops.end(), {14, 13});
            if (!k.Empty()) {
                if (intAt(k, 0, "IsKKM") > 0) ops.push_back(16);
                if (intAt(k, 0, "IgnoreRedKolSetting") == 2) ops.push_back(21);
                if (intAt(k, 0, "EditCena1") == 2) ops.push_back(19);
                if (intAt(k, 0, "EditCena2") == 2) ops.push_back(20);
            }
        }
        // Added for both sorts of register, whenever the warehouse module is in use.
        if (shop_.UseStoreHouse) ops.insert(ops.end(), {25, 26, 29});
        node(code, parent, textAt(r, i, "Name"), 0, 0, true);
        operations(code, ops);
    }
}

// The reverse of collectRightInfo: the row id is cut from the key again, so "7_3" with slot 12
// becomes "3=12" in row 7. The two must keep the same format, or slots are lost at the next
// rebuild.
void Rebuild::writeRightInfo(const std::string& Sql, const std::string& Table, TSlotList& List) {
    const TSelectedRows r = rows(Sql);
    for (size_t i = 0; i < r.Rows.size(); ++i) {
        const std::string id = std::to_string(intAt(r, i, "Id"));
        std::string text;
        for (const auto& [key, slot] : List.Lines()) {
            // The underscore belongs to the compared prefix, so row 7 does not pick up "71_3".
            // Keys starting with "0_" belong to no single row and are written whole into each one.
            if (key.rfind(id + "_", 0) == 0) text += key.substr(id.size() + 1, 20) + "=" + std::to_string(slot) + "\r\n";
            else if (key.rfind("0_", 0) == 0) text += key + "=" + std::to_string(slot) + "\r\n";
        }
        if (text == textAt(r, i, "RightInfo")) continue;
        exec("UPDATE " + Table + " SET RightInfo = :Info WHERE Id = :Id",
             {{"Info", qx::db::Value(text)}, {"Id", qx::db::Value(intAt(r, i, "Id"))}});
    }
}

// Stores the slots with their objects, so the next rebuild finds them without the old tree. It
// belongs to the same transaction as the new nodes, so codes and slots change together.
void Rebuild::writeBack() {
    wait("Восстановление дерева прав: Запись сгенерированных ID прав");
    auto store = [&](const char* table, const char* column, const TSlotList& list) {
        for (const auto& [key, slot] : list.Lines()) {
            // Only rows whose slot differs are touched. NULL needs its own test, because in SQL a
            // comparison with NULL is not true. A key whose object is gone matches no row.
            const std::string sql = std::string("UPDATE ") + table + " SET " + column + "=" + std::to_string(slot) +
                                    " WHERE Id=" + std::to_string(StrToIntSafe(key)) + " AND (" + column + " IS NULL OR " +
                                    column + " <>" + std::to_string(slot) + ")";
            std::string error;
            // A failed update is reported and the remaining slots are still stored.
            if (!shop_.ExecSQLWithError(sql, error))
                ShowError("Запись сгенерированных ID прав. SQL запрос: . Текст ошибки: " + error);
        }
    };
    store("Type_oper", "IdTreeTaskKart", objects_);
    store("Type_oper", "IdTreeTaskResort", regrading_);
    store("Shops", "IdTreeTaskPrice", groups_);
    // The same switch as in collectSlots: with the module off the list was never filled, and
    // writing it would replace the stored slots with an empty text. The contracts below follow the
    // same rule.
    if (shop_.UseStoreHouse) {
        writeRightInfo("select * from STOREHOUSE_ORDERTYPES where Status >= 0", "STOREHOUSE_ORDERTYPES", orderTypes_);
        try {
            writeRightInfo("select * from STOREHOUSE_INCOMINGTYPES where Status >= 0", "STOREHOUSE_INCOMINGTYPES",
                           incomingTypes_);
        } catch (...) {
            LogSwallowedError("the slots of the receiving order types were not written");
        }
    }
    if (shop_.UseContracts) try {
            writeRightInfo("select * from ContractsVid where Status >= 0", "ContractsVid", contracts_);
        } catch (...) {
            LogSwallowedError("the slots of the contract kinds were not written");
        }
    store("CommonSpr", "IdTreeTask", owners_);
    store("Shops", "IdTreeTaskChangeCena", revaluation_);
    store("BuhBooks", "IdTreeTask", books_);
    store("DefineSprInAnyTable", "IdTreeTask", userTables_);
    store("listscripts", "IdTreeTask", scripts_);
    store("DefineSpr", "IdTreeTask", references_);
}

void Rebuild::Run() {
    prepare();
    wait_ = ShowWaitMessage("Восстановление дерева прав");
    std::string holder;
    TDateTime begin;
    // The same number has to be used for the claim and the release. A filled holder means another
    // computer is at work; an empty one means the claim failed for some other reason.
    if (!shop_.ClaimProcess(2, holder, begin)) {
        wait_.reset();
        if (!holder.empty())
            ShowError("Процедура восстановления дерева прав запущена на другом компьютере.\rДождитесь завершения, "
                      "затем повторите попытку\rКомпьютер: " +
                      holder + "\rНачало работы: " + DateTimeToStrOrEmpty(begin));
        else
            ShowError("Не удается запустить процедуру восстановления дерева прав.");
        // The user has been told already; ReTreeTask takes the empty message as the sign to show
        // nothing more.
        throw std::runtime_error("");
    }
    // The claim holds the guard row in a transaction of its own until the
    // rebuild ends, whichever way; everything else runs in one transaction,
    // so other workstations read the old tree until the commit.
    struct Release {
        TShop& shop;
        ~Release() { shop.ReleaseProcess(2); }
    } release{shop_};
    // Declared after release and so destroyed before it: on each way out the transaction has ended
    // by the time another computer can claim the process.
    OwnGlobalTransaction tx(shop_.Connection());
    collectSlots();
    // Everything still needed from the old tree is in the slot lists by now. Until the commit this
    // delete is visible to this transaction only.
    exec("DELETE FROM TreeTask");
    declared();
    storeHouse();
    cardIndex();
    contracts();
    groups();
    regrading();
    bookkeeping();
    reports();
    references();
    userTables();
    scripts();
    kindsOfMovement();
    wait("Восстановление дерева прав: Объекты учета");
    objectsOfAccounting();
    cellMoves();
    additionalRegisters();
    writeBack();
    tx.commit();
    wait_.reset();
}

} // namespace

// Returns false, without a message, when the shop has no rights object. Errors of the rebuild end
// here and are shown, so callers only have to test the result.
bool ReTreeTask(TShop& Shop) {
    if (!Shop.ShopMakeRights()) return false;
    try {
        TShopMakeRights& rights = *Shop.ShopMakeRights();
        // Taken before the rebuild, since the nodes new to the tree can only be told by comparison
        // with the old set.
        const TShopMakeRights::TTreeNodes before = rights.TreeNodes();
        Rebuild(Shop).Run();
        // A new database's tree is handed over whole at the start.
        if (!before.empty()) rights.GrantNewNodesToAdministrator(before);
        return true;
    } catch (const std::exception& e) {
        if (*e.what()) ShowError(std::string("Восстановление дерева прав: ") + e.what());
        return false;
    }
}

// Turns the whole tree into one rights text, a line per parent with all kinds below it. Rows (81,
// 5) and (81, 7) give "81=,5,7,"; the comma on both sides lets a kind be looked up as a whole
// number.
std::string WholeTreeRights(TShop& Shop) {
    TcsViewQuery q;
    q.SetSQLConnection(&Shop.Connection());
    q.SetSQL("SELECT Parent, TypeOper FROM TreeTask ORDER BY Parent, Id");
    const TSelectedRows r = OpenRows(q);
    TRights rights;
    for (size_t i = 0; i < r.Rows.size(); ++i) {
        const std::string parent = r.Field(i, "Parent").asString();
        const std::string kind = r.Field(i, "TypeOper").asString();
        const int line = rights.IndexOfName(parent);
        if (line < 0) rights.Add(parent + "=," + kind + ",");
        else rights.SetValue(parent, rights.ValueAt(line) + kind + ",");
    }
    NormalizeRights(rights);
    return rights.Text();
}

namespace {

TSelectedRows treeRows(TShop& Shop, const std::string& Sql) {
    TcsViewQuery q;
    q.SetSQLConnection(&Shop.Connection());
    q.SetSQL(Sql);
    return OpenRows(q);
}

std::set<int> treeNodes(TShop& Shop) {
    std::set<int> out;
    // Rows with Id 999 are the operations under a node, not nodes, and would all fall into one set
    // entry.
    const TSelectedRows r = treeRows(Shop, "SELECT Id FROM TreeTask WHERE Id <> 999");
    for (const auto& row : r.Rows) out.insert(int(row[0].asInt64()));
    return out;
}

// The codes of the modules' nodes that should be in the tree and are not.
std::set<int> missingModuleNodes(TShop& Shop, const std::set<int>& Present) {
    // Nodes whose condition does not hold are not counted as missing. Otherwise a switched-off
    // module would cause a rebuild at each start, as the rebuild leaves those nodes out.
    const auto on = qx::modules::HoldingConditions(Shop);
    std::set<int> out;
    for (const qx::modules::RightsNode& n : qx::modules::ModuleRightsNodes())
        if ((n.Condition.empty() || on.count(n.Condition)) && !Present.count(n.Code)) out.insert(n.Code);
    return out;
}

// Adds the rights of some nodes of the tree (each node and every operation
// under it) to the administrator's account, keeping what it holds.
bool grantToAdministrator(TShop& Shop, const std::set<int>& Codes) {
    const TSelectedRows admin =
        treeRows(Shop, "SELECT UserRight FROM Users WHERE Id = 1 AND UserCode = 'ADMIN'");
    // Without the standard administrator account nothing is written, and the caller leaves the
    // rights out of its message.
    if (admin.Empty()) return false;
    TRights rights(admin.Rows[0][0].isNull() ? std::string() : admin.Rows[0][0].asString());
    const TSelectedRows r = treeRows(Shop, "SELECT Id, Parent, TypeOper FROM TreeTask ORDER BY Parent, Id");
    for (size_t i = 0; i < r.Rows.size(); ++i) {
        const int id = int(r.Field(i, "Id").asInt64()), parent = int(r.Field(i, "Parent").asInt64());
        // An operation row has Id 999, so its node is its parent: (999, 500) belongs to node 500.
        // Giving a node therefore gives the operations under it too.
        if (!Codes.count(id == 999 ? parent : id)) continue;
        const std::string name = std::to_string(parent), kind = r.Field(i, "TypeOper").asString();
        const int line = rights.IndexOfName(name);
        // A kind already on the line is not added again, so granting the same node twice changes
        // nothing.
        if (line < 0) rights.Add(name + "=," + kind + ",");
        else if (!CodeInCommaText(rights.ValueAt(line), kind)) rights.SetValue(name, rights.ValueAt(line) + kind + ",");
    }
    NormalizeRights(rights);
    const std::string text = rights.Text();
    TcsExecSQLQuery q;
    q.SetSQLConnection(&Shop.Connection());
    q.SetSQL("UPDATE Users SET UserRight = :Rights WHERE Id = 1");
    q.ParamByName("Rights") = qx::db::Value(text);
    q.ExecSQL();
    // When the administrator is the one logged in, the rights in memory are replaced as well, so
    // the new sections open without another login.
    if (Shop.User && Shop.User->UserId == 1) Shop.User->LoadRightsFromBlob(text, 0);
    return true;
}

} // namespace

// Returns the text to report, empty when there was nothing to do. The tree is rebuilt when it is
// empty, when the database schema has changed, or when a module's node is missing from it.
std::string RightsTreeAtStart(TShop& Shop, bool SchemaChanged) {
    auto count = [&](const char* sql) {
        const TSelectedRows r = treeRows(Shop, sql);
        return r.Empty() ? 0 : int(r.Rows[0][0].asInt64());
    };
    const std::set<int> before = treeNodes(Shop);
    const bool empty = before.empty();
    // A module added since the last start (or one whose condition has come
    // to hold) brings nodes the tree lacks.
    const std::set<int> missing = empty ? std::set<int>{} : missingModuleNodes(Shop, before);
    if (!empty && !SchemaChanged && missing.empty()) return {};
    if (!ReTreeTask(Shop)) return "Дерево прав не восстановлено";
    if (!empty) {
        // The administrator may open every section of a module from its
        // first start: the module's nodes new to the tree are given to the
        // administrator's account, which holds everything else it was given.
        std::set<int> added;
        // The tree is read again because only nodes that really arrived may be granted.
        const std::set<int> after = treeNodes(Shop);
        for (int code : missing)
            if (after.count(code)) added.insert(code);
        std::string done = missing.empty() ? "Дерево прав восстановлено после обновления базы данных"
                                           : "Дерево прав восстановлено: в нем новые разделы программы";
        // The grant runs only when there is something to give, and the message mentions it only
        // when it succeeded.
        if (!added.empty() && grantToAdministrator(Shop, added))
            done += "; учетной записи администратора даны права новых разделов";
        return done;
    }
    // A new database: its only account is the administrator's, without a
    // right yet.
    std::string done = "Построено дерево прав новой базы данных";
    // Both counts must be 1: a single account that is not a group, and that one the administrator
    // without rights. A database with an empty tree but with other users, or with rights already
    // given, keeps its accounts as they are.
    if (count("SELECT COUNT(*) FROM Users WHERE (IsGroup = 0 OR IsGroup IS NULL)") == 1 &&
        count("SELECT COUNT(*) FROM Users WHERE Id = 1 AND UserCode = 'ADMIN' AND "
              "(UserRight IS NULL OR CHAR_LENGTH(UserRight) = 0)") == 1) {
        // Read after the rebuild, so the text covers every node and operation just written.
        const std::string text = WholeTreeRights(Shop);
        TcsExecSQLQuery q;
        q.SetSQLConnection(&Shop.Connection());
        q.SetSQL("UPDATE Users SET UserRight = :Rights WHERE Id = 1");
        q.ParamByName("Rights") = qx::db::Value(text);
        q.ExecSQL();
        if (Shop.User && Shop.User->UserId == 1) Shop.User->LoadRightsFromBlob(text, 0);
        done += "; учетной записи администратора даны все права";
    }
    return done;
}

} // namespace costing
