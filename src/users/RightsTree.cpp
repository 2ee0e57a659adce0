#include "users/RightsTree.h"

#include "core/data/CommonUtil.h"
#include "core/data/DataSections.h"
#include "core/data/LockedState.h"
#include "core/data/Module.h"
#include "core/data/ReadQuery.h"
#include "core/data/ShopTransaction.h"
#include "core/data/csDialog.h"
#include "core/data/qxSQLQuery.h"
#include "core/data/qxSqlConnection.h"
#include "users/Rights.h"
#include "users/User.h"

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

namespace users {

namespace {

RightsTreeWaitWindow& waitWindow() {
    static RightsTreeWaitWindow maker;
    return maker;
}

TSelectedRows selectRows(TqxSqlConnection& Connection, const std::string& Sql, const TSqlParamValues& Params = {}) {
    TcsViewQuery q;
    q.SetSQLConnection(&Connection);
    q.SetSQL(Sql);
    for (const auto& [name, value] : Params) q.ParamByName(name) = value;
    return OpenRows(q);
}

void execute(TqxSqlConnection& Connection, const std::string& Sql, const TSqlParamValues& Params = {}) {
    TcsExecSQLQuery q;
    q.SetSQLConnection(&Connection);
    q.SetSQL(Sql);
    for (const auto& [name, value] : Params) q.ParamByName(name) = value;
    q.ExecSQL();
}

class Rebuild final : public qx::modules::RightsTreeBuild {
public:
    explicit Rebuild(RightsTreeHost& Host) : host_(Host) {}

    void Run();

    TShop& Shop() override { return host_.Shop; }
    TSelectedRows Rows(const std::string& Sql, const TSqlParamValues& Params) override {
        return selectRows(host_.Connection, Sql, Params);
    }
    void Exec(const std::string& Sql, const TSqlParamValues& Params) override { execute(host_.Connection, Sql, Params); }
    // A row that cannot be written fails the rebuild, naming it: the old
    // tree stays rather than a tree without a section nobody notices.
    void Node(int Code, int Parent, const std::string& Name, int Id1, int Id2, bool MenuItem) override {
        if (host_.AddNode && !host_.AddNode(Code, Parent, Name, Id1, Id2, MenuItem))
            throw std::runtime_error("не записан узел " + std::to_string(Code) + " \"" + Name + "\" (под узлом " +
                                     std::to_string(Parent) + ")");
    }
    void Operations(int Code, const std::vector<int>& Ops) override {
        if (host_.AddOperation)
            for (int op : Ops)
                if (!host_.AddOperation(Code, op))
                    throw std::runtime_error("не записана операция " + std::to_string(op) + " узла " +
                                             std::to_string(Code));
    }
    void Wait(const std::string& Text) override {
        if (show_) show_(Text);
    }
    bool Holds(std::string_view Condition) const override { return conditions_.count(Condition) > 0; }
    void SlotsFromOldTree(int From, int To, qx::modules::TSlotList& List) override {
        for (const auto& [id, id1] : oldTree_) {
            const std::string key = std::to_string(id1);
            if (id > From && id < To && !List.HasKey(key)) List.Add(key, id - From);
        }
    }

private:
    void prepare();
    bool runs(const qx::modules::DataSectionFamily& F) const { return F.Condition.empty() || Holds(F.Condition); }

    RightsTreeHost& host_;
    std::function<void(const std::string&)> show_;
    std::set<std::string, std::less<>> conditions_;
    // The previous tree's generated nodes: code and Id1.
    std::vector<std::pair<int, int>> oldTree_;
};

void Rebuild::prepare() {
    conditions_ = qx::modules::HoldingConditions(host_.Shop);
    // The operations the tree needs, added where missing: one look-up and
    // one transaction for all of them (a new database lacks every one, and
    // with forced writes each commit waits for the disk). A row that cannot
    // be added is reported and the others are still added.
    const std::vector<qx::modules::TreeOperation> tasks = qx::modules::ModuleTreeOperations();
    if (tasks.empty()) return;
    std::set<int> present;
    try {
        std::string ids;
        for (const auto& t : tasks) ids += (ids.empty() ? "" : ",") + std::to_string(t.Id);
        const TSelectedRows r = Rows("select id from tasks where id in (" + ids + ")", {});
        for (size_t i = 0; i < r.Rows.size(); ++i) present.insert(IntAt(r, i, "Id"));
    } catch (const std::exception& e) {
        ShowError(e.what());
    }
    if (std::all_of(tasks.begin(), tasks.end(), [&](const auto& t) { return present.count(t.Id) > 0; })) return;
    try {
        OwnGlobalTransaction tx(host_.Connection);
        for (const auto& t : tasks) {
            if (!present.insert(t.Id).second) continue;
            try {
                Exec("insert into Tasks (Id, Name, Prim) values (:Id, :Name, :Prim)",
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

void Rebuild::Run() {
    prepare();
    if (waitWindow()) show_ = waitWindow()("Восстановление дерева прав");
    std::string holder;
    TDateTime begin;
    if (host_.Claim && !host_.Claim(holder, begin)) {
        show_ = nullptr;
        if (!holder.empty())
            ShowError("Процедура восстановления дерева прав запущена на другом компьютере.\rДождитесь завершения, затем повторите попытку\rКомпьютер: " +
                      holder + "\rНачало работы: " + DateTimeToStrOrEmpty(begin));
        else
            ShowError("Не удается запустить процедуру восстановления дерева прав.");
        throw std::runtime_error("");
    }
    // The claim holds the guard row in a transaction of its own until the
    // rebuild ends, whichever way; everything else runs in one transaction,
    // so other workstations read the old tree until the commit.
    struct Release {
        RightsTreeHost& host;
        ~Release() {
            if (host.Release) host.Release();
        }
    } release{host_};
    OwnGlobalTransaction tx(host_.Connection);
    const std::vector<const qx::modules::DataSectionFamily*> families = qx::modules::ModuleDataSections();
    {
        const TSelectedRows r = Rows("SELECT Id, Id1 FROM TreeTask WHERE Id1 > 0 ORDER BY Id", {});
        for (size_t i = 0; i < r.Rows.size(); ++i) oldTree_.emplace_back(IntAt(r, i, "Id"), IntAt(r, i, "Id1"));
    }
    for (const auto* f : families)
        if (runs(*f) && f->Collect) f->Collect(*this);
    Exec("DELETE FROM TreeTask", {});
    Wait("Восстановление дерева прав: Разделы программы");
    for (const qx::modules::RightsNode& n : qx::modules::ModuleRightsNodes()) {
        if (!n.Condition.empty() && !Holds(n.Condition)) continue;
        Node(n.Code, n.Parent, n.Caption, 0, 0, n.MenuItem);
        Operations(n.Code, n.Operations);
    }
    for (const auto* f : families)
        if (runs(*f) && f->Build) {
            if (!f->Name.empty()) Wait("Восстановление дерева прав: " + f->Name);
            f->Build(*this);
        }
    Wait("Восстановление дерева прав: Запись сгенерированных ID прав");
    for (const auto* f : families)
        if (runs(*f) && f->Store) f->Store(*this);
    tx.commit();
    show_ = nullptr;
}

std::set<int> treeNodes(TqxSqlConnection& Connection) {
    std::set<int> out;
    const TSelectedRows r = selectRows(Connection, "SELECT Id FROM TreeTask WHERE Id <> 999");
    for (const auto& row : r.Rows) out.insert(int(row[0].asInt64()));
    return out;
}

// The codes of the modules' nodes that should be in the tree and are not.
std::set<int> missingModuleNodes(TShop& Shop, const std::set<int>& Present) {
    const auto on = qx::modules::HoldingConditions(Shop);
    std::set<int> out;
    for (const qx::modules::RightsNode& n : qx::modules::ModuleRightsNodes())
        if ((n.Condition.empty() || on.count(n.Condition)) && !Present.count(n.Code)) out.insert(n.Code);
    return out;
}

void storeAdministratorRights(RightsTreeHost& Host, const std::string& Text) {
    execute(Host.Connection, "UPDATE Users SET UserRight = :Rights WHERE Id = 1", {{"Rights", qx::db::Value(Text)}});
    if (Host.User && Host.User->UserId == 1) Host.User->LoadRightsFromBlob(Text, 0);
}

// Adds the rights of some nodes of the tree (each node and every operation
// under it) to the administrator's account, keeping what it holds.
bool grantToAdministrator(RightsTreeHost& Host, const std::set<int>& Codes) {
    // The account's rights are read and written back with its row held: a
    // second start, or the account's rights edited on another workstation,
    // in between would lose what the other wrote.
    OwnGlobalTransaction tx(Host.Connection);
    TSelectedRows admin;
    try {
        admin = RequireLockedState(Host.Connection,
                                   {.Table = "Users",
                                    .KeyColumn = "Id",
                                    .Key = qx::db::Value(1),
                                    .Columns = "UserRight, UserCode",
                                    .Allows =
                                        [](const TSelectedRows& R) {
                                            return !R.Empty() && !R.First("UserCode").isNull() &&
                                                   Trim(R.First("UserCode").asString()) == "ADMIN";
                                        },
                                    .Refusal = "Нет учетной записи администратора",
                                    .Busy = "Учетная запись администратора изменяется на другом рабочем месте"});
    } catch (const TStateRefused&) {
        return false;
    }
    TRights rights(admin.Rows[0][0].isNull() ? std::string() : admin.Rows[0][0].asString());
    const TSelectedRows r = selectRows(Host.Connection, "SELECT Id, Parent, TypeOper FROM TreeTask ORDER BY Parent, Id");
    for (size_t i = 0; i < r.Rows.size(); ++i) {
        const int id = int(r.Field(i, "Id").asInt64()), parent = int(r.Field(i, "Parent").asInt64());
        if (!Codes.count(id == 999 ? parent : id)) continue;
        const std::string name = std::to_string(parent), kind = r.Field(i, "TypeOper").asString();
        const int line = rights.IndexOfName(name);
        if (line < 0) rights.Add(name + "=," + kind + ",");
        else if (!CodeInCommaText(rights.ValueAt(line), kind)) rights.SetValue(name, rights.ValueAt(line) + kind + ",");
    }
    NormalizeRights(rights);
    storeAdministratorRights(Host, rights.Text());
    tx.commit();
    return true;
}

} // namespace

void RebuildRightsTree(RightsTreeHost& Host) { Rebuild(Host).Run(); }

RightsTreeWaitWindow SetRightsTreeWaitWindow(RightsTreeWaitWindow Maker) {
    RightsTreeWaitWindow previous = std::move(waitWindow());
    waitWindow() = std::move(Maker);
    return previous;
}

std::string WholeTreeRights(TqxSqlConnection& Connection) {
    const TSelectedRows r = selectRows(Connection, "SELECT Parent, TypeOper FROM TreeTask ORDER BY Parent, Id");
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

std::string RightsTreeAtStart(RightsTreeHost& Host, bool SchemaChanged, const std::function<bool()>& Rebuild) {
    auto count = [&](const char* sql) {
        const TSelectedRows r = selectRows(Host.Connection, sql);
        return r.Empty() ? 0 : int(r.Rows[0][0].asInt64());
    };
    const std::set<int> before = treeNodes(Host.Connection);
    const bool empty = before.empty();
    // A module added since the last start (or one whose condition has come
    // to hold) brings nodes the tree lacks.
    const std::set<int> missing = empty ? std::set<int>{} : missingModuleNodes(Host.Shop, before);
    if (!empty && !SchemaChanged && missing.empty()) return {};
    if (!Rebuild()) return "Дерево прав не восстановлено";
    if (!empty) {
        // The administrator may open every section of a module from its
        // first start: the module's nodes new to the tree are given to the
        // administrator's account, which holds everything else it was given.
        std::set<int> added;
        const std::set<int> after = treeNodes(Host.Connection);
        for (int code : missing)
            if (after.count(code)) added.insert(code);
        std::string done = missing.empty() ? "Дерево прав восстановлено после обновления базы данных"
                                           : "Дерево прав восстановлено: в нем новые разделы программы";
        if (!added.empty() && grantToAdministrator(Host, added))
            done += "; учетной записи администратора даны права новых разделов";
        return done;
    }
    // A new database: its only account is the administrator's, without a
    // right yet.
    std::string done = "Построено дерево прав новой базы данных";
    if (count("SELECT COUNT(*) FROM Users WHERE (IsGroup = 0 OR IsGroup IS NULL)") == 1 &&
        count("SELECT COUNT(*) FROM Users WHERE Id = 1 AND UserCode = 'ADMIN' AND "
              "(UserRight IS NULL OR CHAR_LENGTH(UserRight) = 0)") == 1) {
        storeAdministratorRights(Host, WholeTreeRights(Host.Connection));
        done += "; учетной записи администратора даны все права";
    }
    return done;
}

} // namespace users
