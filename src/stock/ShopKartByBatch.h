#pragma once

// Stock by batch as the batch code panel sees it.

#include <string>
#include "core/data/MainConnectionName.h"

class TShopKartByBatch {
public:
    explicit TShopKartByBatch(std::string DatabaseName = MainConnectionName) : DatabaseName(std::move(DatabaseName)) {}
    std::string DatabaseName;
    // BatchList.FieldName of the list: the field that names its batches; empty
    // for an id without a list.
    std::string GetBatchListFieldName(int IdBatchList) const;
};
