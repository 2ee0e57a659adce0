#pragma once

// TShopMakeRights: the writer of rows of the rights tree (table TreeTask),
// held by the business object. A node row carries its code; an operation row
// carries 999, with its node in Parent.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>

class TShop;
class TcsExecSQLQuery;
class TcsViewQuery;
struct Moves;
namespace qx::db {
class DataSet;
}

class TShopMakeRights {
public:
    explicit TShopMakeRights(TShop& Shop);
    ~TShopMakeRights();
    TShop& Shop() const { return shop_; }

    // Removes a node of the tree with everything under it.
    bool DeleteTreeTaskGroup(int Id);
    bool AddTreeTaskItem(int Parent, int TypeOper, std::string_view Name, int IsMenuItem);
    bool AddTreeTaskFromTask(int Parent, int TaskId, int IsMenuItem);
    bool AddTreeTaskRow(int Id, int Parent, std::string_view Name, int Id1, int Id2, int IsMenuItem);

    // The nodes of the kind of movement that Query (a Moves row) stands on:
    // its warehouse type's group node when GroupNodes has none yet (ids from
    // NodeCounter), its own node with the action nodes its options make
    // meaningful, and its quick-input node. Move is filled from the row.
    // A node or operation row that cannot be written raises (naming it), so
    // the rebuild fails whole rather than losing a section.
    bool AddMovesRights(const qx::db::DataSet& Query, Moves& Move, std::map<int, int>& GroupNodes, int& NodeCounter,
                        const std::string& CounterpartyOpers);

    // The next code of a group node of the rebuild (the warehouse kinds',
    // the owners' groups): counted on from Counter, stepping over every
    // code a module's node holds, so that a group never takes the place of
    // a section however many groups there are.
    static int NextGroupCode(int& Counter);

    // The rows of the tree as (Parent, TypeOper).
    using TTreeNodes = std::set<std::pair<std::string, std::string>>;
    TTreeNodes TreeNodes() const;
    // The administrator's account (the one every database starts with)
    // keeps every right of the tree: the rows in the tree now that Before
    // lacks (a new reference's, object's or kind's) become his, stored and,
    // when he is logged in, at once. Rights he took away stay away.
    void GrantNewNodesToAdministrator(const TTreeNodes& Before);

    // The task of printing and exporting from registers: in the tree only
    // while rights on printing are checked.
    static constexpr int PrintTask = 24;

private:
    bool insert(int Id, int Parent, int TypeOper, std::string_view Name, int IsMenuItem, int Id1, int Id2);

    TShop& shop_;
    std::unique_ptr<TcsExecSQLQuery> insertTreeTaskQuery_;
    std::unique_ptr<TcsViewQuery> tasksQuery_;
    // Kept prepared: an installer reads the tree before and after its run.
    mutable std::unique_ptr<TcsViewQuery> treeQuery_;
};
