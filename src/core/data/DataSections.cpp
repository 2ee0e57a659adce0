/*
 * Gives the generated nodes of the rights tree codes that last from one rebuild to the next. Slots
 * are collected from the objects' rows into a TSlotList, Family makes a node per object and adds
 * the slots it newly hands out, and the list is then written back to the rows. Collecting has to
 * come before Family, because a number counts as free when the list does not hold it.
 */
#include "core/data/DataSections.h"

#include "core/data/CommonUtil.h"
#include "core/data/StrProc.h"
#include "core/data/csDialog.h"
#include "platform/os/NameValue.h"

#include <algorithm>

namespace qx::modules {

bool TSlotList::HasKey(std::string_view Key) const {
    return std::any_of(lines_.begin(), lines_.end(), [&](const auto& l) { return l.first == Key; });
}

bool TSlotList::HasSlot(int Slot) const {
    return std::any_of(lines_.begin(), lines_.end(), [&](const auto& l) { return l.second == Slot; });
}

void TSlotList::Add(std::string Key, int Slot) { lines_.emplace_back(std::move(Key), Slot); }

// With the lines a=1 and b=3 and a Limit of 3, key c gets 2. The number is not reserved here:
// until the caller adds it, another new key gets the same one. A stored slot is returned even when
// it is above Limit.
int TSlotList::SlotForKey(std::string_view Key, int Limit) const {
    for (const auto& l : lines_)
        if (l.first == Key) return l.second;
    for (int s = 1; s <= Limit; ++s)
        if (!HasSlot(s)) return s;
    return 0;
}

bool RightsTreeBuild::Family(TSlotList& List, const std::string& Key, int Limit, int Base, int Parent,
                             const std::string& Name, int Id1, int Id2, const std::vector<int>& Ops, bool MenuItem) {
    const int slot = List.SlotForKey(Key, Limit);
    if (slot <= 0) return false;
    Node(Base + slot, Parent, Name, Id1, Id2, MenuItem);
    Operations(Base + slot, Ops);
    // Recording the slot keeps the next new object from getting the same number and lets the store
    // step write it back.
    if (!List.HasKey(Key)) List.Add(Key, slot);
    return true;
}

int RightsTreeBuild::IntAt(const TSelectedRows& R, size_t Row, std::string_view Column) {
    const int c = R.IndexOf(Column);
    if (c < 0) return 0;
    const qx::db::Value& v = R.Rows[Row][size_t(c)];
    if (v.isNull()) return 0;
    // A value that does not convert to an integer is read through its text instead.
    try {
        return int(v.asInt64());
    } catch (...) {
        return StrToIntSafe(v.asString());
    }
}

std::string RightsTreeBuild::TextAt(const TSelectedRows& R, size_t Row, std::string_view Column) {
    const int c = R.IndexOf(Column);
    return c < 0 ? std::string() : TrimRight(R.Rows[Row][size_t(c)].asString());
}

void RightsTreeBuild::CollectStored(const std::string& Sql, const char* SlotColumn, TSlotList& List) {
    const TSelectedRows r = Rows(Sql);
    for (size_t i = 0; i < r.Rows.size(); ++i) {
        const int slot = IntAt(r, i, SlotColumn);
        // The first row to claim a slot keeps it. A later row with the same slot stays out of the
        // list, so Family gives it a free one.
        if (slot > 0 && !List.HasSlot(slot)) List.Add(std::to_string(IntAt(r, i, "Id")), slot);
    }
}

void RightsTreeBuild::CollectRightInfo(const std::string& Sql, TSlotList& List, bool IgnoreErrors) {
    try {
        const TSelectedRows r = Rows(Sql);
        std::vector<int> met;
        for (size_t i = 0; i < r.Rows.size(); ++i) {
            const std::string id = std::to_string(IntAt(r, i, "Id"));
            for (std::string line : SplitText(TextAt(r, i, "RightInfo"), '\n')) {
                if (!line.empty() && line.back() == '\r') line.pop_back();
                const std::string name = qx::os::nameOf(line);
                const int slot = StrToIntSafe(qx::os::valueOf(line));
                // A slot already met in an earlier line or row of this query is skipped, so two
                // names never take one slot from it.
                if (name.empty() || slot <= 0 || std::find(met.begin(), met.end(), slot) != met.end()) continue;
                met.push_back(slot);
                // In row 5 the line "abc=7" becomes key "5_abc", while "0_abc=7" keeps its name
                // and is shared by all rows.
                const std::string key = name.rfind("0_", 0) == 0 ? name : id + "_" + name;
                if (!List.HasKey(key)) List.Add(key, slot);
            }
        }
    } catch (...) {
        if (!IgnoreErrors) throw;
    }
}

void RightsTreeBuild::StoreSlots(const char* Table, const char* Column, const TSlotList& List) {
    // Table and column are the family's own names, never data.
    const std::string sql = std::string("UPDATE ") + Table + " SET " + Column + " = :Slot WHERE Id = :Id AND (" + Column +
                            " IS NULL OR " + Column + " <> :Slot)";
    // The keys of this list must be plain row ids, as CollectStored makes them. A row that fails
    // is reported and the others are still written.
    for (const auto& [key, slot] : List.Lines()) {
        try {
            Exec(sql, {{"Slot", qx::db::Value(slot)}, {"Id", qx::db::Value(StrToIntSafe(key))}});
        } catch (const std::exception& e) {
            ShowError(std::string("Запись сгенерированных ID прав. SQL запрос: . Текст ошибки: ") + e.what());
        }
    }
}

void RightsTreeBuild::WriteRightInfo(const std::string& Sql, const std::string& Table, const TSlotList& List) {
    const TSelectedRows r = Rows(Sql);
    for (size_t i = 0; i < r.Rows.size(); ++i) {
        const std::string id = std::to_string(IntAt(r, i, "Id"));
        std::string text;
        for (const auto& [key, slot] : List.Lines()) {
            // For row 5 the key "5_abc" with slot 7 gives "abc=7", the reverse of
            // CollectRightInfo. Keys of other rows are passed over.
            if (key.rfind(id + "_", 0) == 0) text += key.substr(id.size() + 1, 20) + "=" + std::to_string(slot) + "\r\n";
            else if (key.rfind("0_", 0) == 0) text += key + "=" + std::to_string(slot) + "\r\n";
        }
        if (text == TextAt(r, i, "RightInfo")) continue;
        Exec("UPDATE " + Table + " SET RightInfo = :Info WHERE Id = :Id",
             {{"Info", qx::db::Value(text)}, {"Id", qx::db::Value(IntAt(r, i, "Id"))}});
    }
}

// Ids are compared as trimmed text, so "1, 2" and "2,3" share one but "01" and "1" do not. Empty
// pieces never match.
bool HasCommonId(std::string_view A, std::string_view B) {
    for (const std::string& a : SplitText(std::string(A), ',')) {
        const std::string id = Trim(a);
        if (id.empty()) continue;
        for (const std::string& b : SplitText(std::string(B), ','))
            if (Trim(b) == id) return true;
    }
    return false;
}

} // namespace qx::modules
