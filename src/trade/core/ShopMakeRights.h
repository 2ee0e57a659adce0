#pragma once

// TShopMakeRights: the writer of rows of the rights tree (table TreeTask),
// held by the business object. A node row carries its code; an operation row
// carries 999, with its node in Parent.

#include <memory>
#include <string>
#include <string_view>

class TShop;
class TcsExecSQLQuery;
class TcsViewQuery;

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

    // The task of printing and exporting from registers: in the tree only
    // while rights on printing are checked.
    static constexpr int PrintTask = 24;

private:
    bool insert(int Id, int Parent, int TypeOper, std::string_view Name, int IsMenuItem, int Id1, int Id2);

    TShop& shop_;
    std::unique_ptr<TcsExecSQLQuery> insertTreeTaskQuery_;
    std::unique_ptr<TcsViewQuery> tasksQuery_;
};
