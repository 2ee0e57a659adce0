#pragma once

// Free rights numbers for new rows of AdditionReestrDoc, Moves and
// Type_oper: a service of the business object (TShop::Service). A number is
// claimed in RightsIdClaim, so two workstations never get the same one.

#include <functional>
#include <string>
#include <vector>

class TShop;

class TShopRightsIds {
public:
    explicit TShopRightsIds(TShop& Shop) : shop_(Shop) {}

    // -1 when the ranges are full.
    int FreeAdditionReestrRightsId();
    int FreeMovesRightsId();
    int FreeTypeOperRightsId();

private:
    int claim(const char* Table, const std::function<int(const std::vector<int>&)>& Search);
    std::vector<int> idsOf(const char* Table, const std::string& Sql);

    TShop& shop_;
};
