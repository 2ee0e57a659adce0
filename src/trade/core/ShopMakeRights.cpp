/*
 * Edits the rights tree in TreeTask and carries its new rows into the administrator's stored
 * rights. The Add methods check their own conditions and end in one shared insert, which turns a
 * database error into false; a failed delete is also reported to the user. For a grant, TreeNodes
 * has to be read before the rows are added, because GrantNewNodesToAdministrator compares that
 * earlier set with the tree as it stands afterwards. The kept queries work on the shop's
 * connection, so the shop has to live as long as this object is used.
 */
#include "trade/core/ShopMakeRights.h"

#include "core/data/ReadQuery.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "core/data/csViewQuery.h"
#include "core/data/qxSQLQuery.h"
#include "trade/core/Shop.h"
#include "users/Rights.h"
#include "users/User.h"
#include "core/data/Module.h"
#include "core/data/ShopTransaction.h"

#include <set>
#include <vector>

TShopMakeRights::TShopMakeRights(TShop& Shop) : shop_(Shop) {}
TShopMakeRights::~TShopMakeRights() = default;

TShopMakeRights::TTreeNodes TShopMakeRights::TreeNodes() const {
    if (!treeQuery_) {
        treeQuery_ = std::make_unique<TcsViewQuery>();
        treeQuery_->SetSQL("SELECT Parent, TypeOper FROM TreeTask");
    }
    TcsViewQuery& q = *treeQuery_;
    // The query is kept between calls while the shop's connection may change, so it is compared
    // each time and reset only on a difference.
    if (q.SQLConnection() != &shop_.Connection()) q.SetSQLConnection(&shop_.Connection());
    const TSelectedRows r = OpenKeptRows(q);
    TTreeNodes nodes;
    for (size_t i = 0; i < r.Rows.size(); ++i)
        nodes.emplace(r.Field(i, "Parent").asString(), r.Field(i, "TypeOper").asString());
    return nodes;
}

void TShopMakeRights::GrantNewNodesToAdministrator(const TTreeNodes& Before) {
    const TTreeNodes after = TreeNodes();
    TcsViewQuery q;
    q.SetSQLConnection(&shop_.Connection());
    // Account 1 is updated only when it is a user; if it is a group or absent, no row comes back
    // and nothing is granted.
    q.SetSQL("SELECT UserRight FROM Users WHERE Id = 1 AND (IsGroup = 0 OR IsGroup IS NULL)");
    const TSelectedRows r = OpenRows(q);
    if (r.Empty()) return;
    TRights rights(r.Rows[0][0].isNull() ? std::string() : r.Rows[0][0].asString());
    bool added = false;
    for (const auto& [parent, kind] : after) {
        if (Before.count({parent, kind})) continue;
        // Each line is a node with its operations in commas. With no line for node 12, operation 3
        // adds "12=,3,"; operation 5 then makes it "12=,3,5,". The closing comma is what lets the
        // next code be appended directly.
        const int line = rights.IndexOfName(parent);
        if (line < 0) rights.Add(parent + "=," + kind + ",");
        else if (!CodeInCommaText(rights.ValueAt(line), kind)) rights.SetValue(parent, rights.ValueAt(line) + kind + ",");
        else continue;
        added = true;
    }
    if (!added) return;
    NormalizeRights(rights);
    const std::string text = rights.Text();
    TcsExecSQLQuery u;
    u.SetSQLConnection(&shop_.Connection());
    u.SetSQL("UPDATE Users SET UserRight = :Rights WHERE Id = 1");
    u.ParamByName("Rights") = qx::db::Value(text);
    u.ExecSQL();
    // A logged-in administrator gets the very text that was stored, so his rights in memory and in
    // the table agree without a new login.
    if (shop_.User && shop_.User->UserId == 1) shop_.User->LoadRightsFromBlob(text, 0);
}

int TShopMakeRights::NextGroupCode(int& Counter) {
    std::set<int> taken;
    for (const qx::modules::RightsNode& n : qx::modules::ModuleRightsNodes()) taken.insert(n.Code);
    // The counter moves at least once, so a code already handed out is not repeated: from 4, with
    // 5 and 6 taken by modules, the result is 7, and Counter stays at 7 for the next call.
    do ++Counter;
    while (taken.count(Counter));
    return Counter;
}

bool TShopMakeRights::DeleteTreeTaskGroup(int Id) {
    if (Id <= 0) return false;
    try {
        TqxSqlConnection& conn = shop_.Connection();
        OwnTransaction t(conn);
        // The whole subtree, walked level by level; a parent chain that
        // loops back is followed only once.
        std::set<int> subtree{Id};
        std::vector<int> level{Id};
        // Operation rows all share 999, so they are kept out of the walk; followed as a node, 999
        // would lead to rows that do not belong to this subtree.
        qx::db::Statement children(t.att(), "SELECT Id FROM TreeTask WHERE Parent = :Parent AND Id <> 999");
        while (!level.empty()) {
            std::vector<int> next;
            for (int parent : level) {
                children.set("Parent", parent);
                qx::db::Cursor c = children.open(t.tx());
                while (c.next()) {
                    const int child = static_cast<int>(c[0].asInt64());
                    if (subtree.insert(child).second) next.push_back(child);
                }
            }
            level = std::move(next);
        }
        // A node goes with its operation rows (999 under it).
        qx::db::Statement del(t.att(), "DELETE FROM TreeTask WHERE (Id = :Id AND Id <> 999) OR (Id = 999 AND Parent = :Id)");
        for (int id : subtree) {
            del.set("Id", id);
            del.execute(t.tx());
        }
        // The one commit comes after the last delete, so a subtree is never committed half
        // removed.
        t.commit();
        return true;
    } catch (...) {
        ShowInfo("Ошибка при попытке удалить группу прав");
        return false;
    }
}

bool TShopMakeRights::insert(int Id, int Parent, int TypeOper, std::string_view Name, int IsMenuItem, int Id1,
                             int Id2) {
    try {
        if (!insertTreeTaskQuery_) {
            insertTreeTaskQuery_ = std::make_unique<TcsExecSQLQuery>();
            insertTreeTaskQuery_->SetSQLConnection(&shop_.Connection());
            insertTreeTaskQuery_->SetSQL("INSERT INTO TreeTask (Id, Parent, TypeOper, Name, IsMenuItem, Id1,Id2) VALUES \n"
                                         " (:Id, :Parent, :TypeOper, :Name, :IsMenuItem, :Id1, :Id2)");
        }
        TcsExecSQLQuery& q = *insertTreeTaskQuery_;
        // The statement is reused, so every parameter is set on each call; one left out would keep
        // the value of the row before.
        q.ParamByName("Id") = qx::db::Value(Id);
        q.ParamByName("Parent") = qx::db::Value(Parent);
        q.ParamByName("TypeOper") = qx::db::Value(TypeOper);
        q.ParamByName("Name") = qx::db::Value(std::string(Name));
        q.ParamByName("IsMenuItem") = qx::db::Value(IsMenuItem);
        q.ParamByName("Id1") = qx::db::Value(Id1);
        q.ParamByName("Id2") = qx::db::Value(Id2);
        q.ExecSQL();
        return true;
    } catch (...) {
        return false;
    }
}

bool TShopMakeRights::AddTreeTaskItem(int Parent, int TypeOper, std::string_view Name, int IsMenuItem) {
    // False here means the row is not wanted, yet the caller sees the same result as for a failed
    // insert.
    if (TypeOper == PrintTask && !shop_.UseRightsOnPrint) return false;
    return insert(999, Parent, TypeOper, Name, IsMenuItem, 0, 0);
}

bool TShopMakeRights::AddTreeTaskFromTask(int Parent, int TaskId, int IsMenuItem) {
    if (TaskId == PrintTask && !shop_.UseRightsOnPrint) return false;
    std::string name;
    try {
        if (!tasksQuery_) {
            tasksQuery_ = std::make_unique<TcsViewQuery>();
            tasksQuery_->SetSQLConnection(&shop_.Connection());
            tasksQuery_->SetSQL("SELECT * FROM Tasks WHERE Id = :Id");
        }
        tasksQuery_->close();
        tasksQuery_->ParamByName("Id") = qx::db::Value(TaskId);
        const TSelectedRows rows = OpenRows(*tasksQuery_);
        // A task without a row in Tasks is still inserted, with an empty name; only a failing
        // query stops the insert.
        if (!rows.Empty()) name = TrimRight(rows.Field(0, "Name").asString());
    } catch (...) {
        return false;
    }
    return insert(999, Parent, TaskId, name, IsMenuItem, 0, 0);
}

bool TShopMakeRights::AddTreeTaskRow(int Id, int Parent, std::string_view Name, int Id1, int Id2, int IsMenuItem) {
    std::string name(Name);
    int length = 0;
    // The name is cut to the column's length so that a long one does not make the insert fail;
    // when the length cannot be found it goes in as given.
    if (shop_.GetFieldLength("TREETASK", "NAME", length) && length > 0) name = StrLeft(name, length);
    if (Id <= 0) return false;
    // A node's id is its own (only the operation rows share 999): an id
    // that is there already is refused, as the table's key would refuse it.
    try {
        TcsViewQuery q;
        q.SetSQLConnection(&shop_.Connection());
        q.SetSQL("SELECT FIRST 1 Id FROM TreeTask WHERE Id = :Id");
        q.ParamByName("Id") = qx::db::Value(Id);
        if (!OpenRows(q).Empty()) return false;
    } catch (...) {
        return false;
    }
    // A node row repeats its own code in TypeOper, which is how it appears in the pairs of
    // TreeNodes.
    return insert(Id, Parent, Id, name, IsMenuItem, Id1, Id2);
}
