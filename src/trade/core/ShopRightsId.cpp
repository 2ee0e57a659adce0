// Free rights numbers for new kinds of movement, objects of accounting and
// additional registers.
//
// Each allocator keeps its own search over the numbers in use. The number
// found is then claimed in RightsIdClaim, whose key refuses a number that
// another workstation claimed first; the search then runs again with that
// number counted as used. Claimed numbers count as used from then on, so a
// number handed out and not saved is simply skipped.

#include "trade/core/ShopRightsIds.h"

#include "trade/core/Shop.h"

#include "core/data/ReadQuery.h"
#include "core/data/csViewQuery.h"
#include "core/data/ShopTransaction.h"

#include <algorithm>
#include <optional>
#include <set>

namespace {

std::optional<int> walk(const std::vector<int>& ids, int lo, int hi, int start, int bound, int (*step)(int)) {
    std::vector<int> rows;
    for (int id : ids)
        if (id > lo && id < hi) rows.push_back(id);
    if (rows.empty()) return start;
    int candidate = start;
    for (int row : rows) {
        if (candidate >= bound) break;
        if (row > candidate) return candidate;
        candidate = step(candidate);
    }
    if (candidate < bound) return candidate;
    return std::nullopt;
}

int nextOne(int c) { return c + 1; }

// The next odd number whose last digit is not 1.
int nextOdd(int c) {
    c += 2;
    if (c % 10 == 1) c += 2;
    return c;
}

} // namespace

std::vector<int> TShopRightsIds::idsOf(const char* Table, const std::string& Sql) {
    std::set<int> ids;
    TcsViewQuery q;
    q.SetSQLConnection(&shop_.Connection());
    q.SetSQL(Sql);
    const TSelectedRows rows = OpenRows(q);
    for (const auto& row : rows.Rows)
        for (const qx::db::Value& v : row)
            if (!v.isNull() && v.asInt64() > 0) ids.insert(static_cast<int>(v.asInt64()));
    TcsViewQuery c;
    c.SetSQLConnection(&shop_.Connection());
    c.SetSQL("SELECT IdRights FROM RightsIdClaim WHERE TableName = :TableName");
    c.ParamByName("TableName") = qx::db::Value(std::string(Table));
    for (const auto& row : OpenRows(c).Rows) ids.insert(static_cast<int>(row[0].asInt64()));
    return {ids.begin(), ids.end()};
}

int TShopRightsIds::claim(const char* Table, const std::function<int(const std::vector<int>&)>& Search) {
    std::set<int> refused;
    for (int attempt = 0; attempt < 20; ++attempt) {
        std::vector<int> ids;
        if (std::string_view(Table) == "MOVES")
            ids = idsOf(Table, "SELECT IdRights FROM Moves WHERE IdRights > 0");
        else if (std::string_view(Table) == "TYPE_OPER")
            ids = idsOf(Table, "SELECT IdRights, IdRights1, IdRights2 FROM Type_oper\n"
                                     "  WHERE Type_oper.IdRights > 0 or Type_oper.IdRights1 > 0 or "
                                     "Type_oper.IdRights2 > 0 ");
        else
            ids = idsOf(Table, "SELECT IdRights FROM additionreestrdoc WHERE additionreestrdoc.IdRights > 0");
        ids.insert(ids.end(), refused.begin(), refused.end());
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        const int id = Search(ids);
        if (id <= 0) return -1;
        try {
            OwnTransaction t(shop_.Connection());
            qx::db::Statement ins(t.att(), "INSERT INTO RightsIdClaim (IdRights, TableName, DateClaim) "
                                           "VALUES (:IdRights, :TableName, current_timestamp)");
            ins.set("IdRights", id);
            ins.set("TableName", std::string(Table));
            ins.execute(t.tx());
            t.commit();
            return id;
        } catch (...) {
            refused.insert(id);  // another workstation has it
        }
    }
    return -1;
}

int TShopRightsIds::FreeAdditionReestrRightsId() {
    return claim("ADDITIONREESTRDOC", [](const std::vector<int>& ids) {
        if (ids.empty()) return 3001;
        int candidate = 3001;
        for (int id : ids) {
            if (id > candidate) return candidate;
            ++candidate;
        }
        return ids.back() + 1;
    });
}

int TShopRightsIds::FreeMovesRightsId() {
    return claim("MOVES", [](const std::vector<int>& ids) {
        if (auto id = walk(ids, 100, 200, 101, 200, nextOne)) return *id;
        if (auto id = walk(ids, 1000, 2000, 1001, 2000, nextOne)) return *id;
        if (auto id = walk(ids, 10000, 20000, 10003, 20000, nextOdd)) return *id;
        return -1;
    });
}

int TShopRightsIds::FreeTypeOperRightsId() {
    return claim("TYPE_OPER", [](const std::vector<int>& ids) {
        if (ids.empty()) return 201;
        const int largest = ids.back();
        int found = 0;
        int candidate = 201;
        for (int id : ids) {
            if (candidate >= 300 || found) break;
            if (id > candidate) found = candidate;
            ++candidate;
        }
        if (largest > 200 && largest < 299) found = largest + 1;
        if (found) return found;
        // The second range; 2001 straight away while it is free.
        if (ids.front() < 2000 && !std::binary_search(ids.begin(), ids.end(), 2001)) return 2001;
        candidate = 2001;
        for (int id : ids) {
            if (candidate >= 3000 || found) break;
            if (id > candidate) found = candidate;
            ++candidate;
        }
        if (largest > 2000 && largest < 2999) found = largest + 1;
        return found ? found : -1;
    });
}

int TShop::GetFreeAdditionReestrRightsId() { return Service<TShopRightsIds>().FreeAdditionReestrRightsId(); }
int TShop::GetFreeMovesRightsId() { return Service<TShopRightsIds>().FreeMovesRightsId(); }
int TShop::GetFreeTypeOperRightsId() { return Service<TShopRightsIds>().FreeTypeOperRightsId(); }
