#pragma once

// The rebuild of the rights tree (table TreeTask): the whole table is thrown
// away and written again from the nodes the modules declare (their sections'
// places in the tree and their groups, qx::modules::ModuleRightsNodes) and
// from the data that defines further sections (objects of accounting,
// their groups, kinds of movement, additional registers, analytic
// references, user-defined tables, accounting books, business owners, user
// reports, menu scripts, contract kinds and warehouse order types).
//
// Stored rights point at node codes, so a generated node keeps its code from
// one rebuild to the next: the code is a fixed base plus a "slot" that
// belongs to one object, kept in the object's own row and read back from
// the previous tree.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TShop;
class TUser;

namespace costing {

// A list of key=slot lines in the order they were added.
class TSlotList {
public:
    bool HasKey(std::string_view Key) const;
    // True when some line has exactly this slot.
    bool HasSlot(int Slot) const;
    void Add(std::string Key, int Slot);
    // The slot stored for the key; otherwise the smallest number from 1 to
    // Limit that no line holds; 0 when all are used.
    int SlotForKey(std::string_view Key, int Limit) const;
    const std::vector<std::pair<std::string, int>>& Lines() const { return lines_; }

private:
    std::vector<std::pair<std::string, int>> lines_;
};

// Rebuilds the tree inside one transaction of the main connection; only one
// workstation at a time (process 2 of ProcessesList). Shows its errors;
// false when the tree was not rebuilt.
bool ReTreeTask(TShop& Shop);

// The rights lines of an account that may do everything the tree holds
// (every node with every operation under it), as the rights editor stores
// them with the whole tree ticked.
std::string WholeTreeRights(TShop& Shop);

// What the program does with the tree at its start, once the common
// settings are read: a database without a tree (a new one), one whose
// schema this start changed, or one whose tree lacks a node a module
// declares (a module added since) gets its tree rebuilt. In a new database
// the administrator's account, the only one there is, gets every right of
// the tree (nobody could grant one otherwise); later the administrator's
// account (ADMIN) gets the rights of the modules' nodes new to the tree.
// Returns what it did, for the start protocol (empty: nothing).
std::string RightsTreeAtStart(TShop& Shop, bool SchemaChanged);

} // namespace costing
