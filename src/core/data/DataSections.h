#pragma once

// Sections defined by data: the nodes of the rights tree that a module makes
// from rows of its own tables (a node per kind of warehouse order, per
// accounting book, per analytic reference). The module declares the family
// (qx::modules::DataSectionFamily); the rebuild of the tree runs every
// declared family through this interface, inside its one transaction.
//
// Stored rights point at node codes, so a generated node keeps its code from
// one rebuild to the next: the code is a fixed base plus a "slot" that
// belongs to one object, kept in the object's own row and read back from
// the previous tree.

#include "core/data/CommonSql.h"
#include "core/data/ReadQuery.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TShop;

namespace qx::modules {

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

// What a family works with while the tree is rebuilt.
class RightsTreeBuild {
public:
    virtual ~RightsTreeBuild() = default;

    virtual TShop& Shop() = 0;
    // Queries and statements on the rebuild's connection and transaction.
    virtual TSelectedRows Rows(const std::string& Sql, const TSqlParamValues& Params = {}) = 0;
    virtual void Exec(const std::string& Sql, const TSqlParamValues& Params = {}) = 0;
    // A node of the tree (a code already there is left as it is).
    virtual void Node(int Code, int Parent, const std::string& Name, int Id1, int Id2, bool MenuItem) = 0;
    // The operations (Tasks ids) a right on the node may list.
    virtual void Operations(int Code, const std::vector<int>& Ops) = 0;
    // The step shown in the please-wait window.
    virtual void Wait(const std::string& Text) = 0;
    // Whether a module condition holds in the enterprise.
    virtual bool Holds(std::string_view Condition) const = 0;
    // The slots of the previous tree's nodes with codes From < code < To
    // (slot = code - From, key = the node's Id1) the list lacks.
    virtual void SlotsFromOldTree(int From, int To, TSlotList& List) = 0;

    // One generated node of a family, its code Base + the object's slot;
    // false when no slot is left for the object.
    bool Family(TSlotList& List, const std::string& Key, int Limit, int Base, int Parent, const std::string& Name,
                int Id1, int Id2, const std::vector<int>& Ops, bool MenuItem = true);

    // The slots stored in a column of the objects' rows (Id, SlotColumn).
    void CollectStored(const std::string& Sql, const char* SlotColumn, TSlotList& List);
    // The slots stored as "name=slot" lines in the rows' RightInfo (keys
    // "<row id>_<name>", or the name itself when it begins with "0_").
    // With IgnoreErrors a failed read leaves the list as it is.
    void CollectRightInfo(const std::string& Sql, TSlotList& List, bool IgnoreErrors);
    // Writes the slots back to the objects' rows: a column, and RightInfo.
    void StoreSlots(const char* Table, const char* Column, const TSlotList& List);
    void WriteRightInfo(const std::string& Sql, const std::string& Table, const TSlotList& List);

    static int IntAt(const TSelectedRows& R, size_t Row, std::string_view Column);
    static std::string TextAt(const TSelectedRows& R, size_t Row, std::string_view Column);
};

// True when the two comma lists of ids share one.
bool HasCommonId(std::string_view A, std::string_view B);

} // namespace qx::modules
