#pragma once

// Price groups of goods items (Label.IdPriceGroup; 0 or empty: none). Items
// of one group share their prices. Joining marked items puts them all into
// the largest group one of them has, or into a new one; clearing takes them
// out. Each change is one transaction with one DocAction row per item
// ("LABEL", action 1, "Изменение ценовой группы").
//
//   TLabelPriceGroups groups(shop);
//   int group = groups.Join({12, 15});   // both in one group
//   groups.Clear({15});

#include <string>
#include <vector>

class TShop;

class TLabelPriceGroups {
public:
    explicit TLabelPriceGroups(TShop& Shop) : shop_(Shop) {}
    // The group the items are now in; 0 when nothing was done (no ids, or a
    // failure, whose text is in LastError).
    int Join(const std::vector<int>& Ids);
    bool Clear(const std::vector<int>& Ids);
    std::string LastError;

private:
    bool setGroup(const std::vector<int>& Ids, int Group);
    TShop& shop_;
};
