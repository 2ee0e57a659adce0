#pragma once

// Stock by batch as the batch code panel sees it.

#include <string>

class TqxSqlConnection;
#include "core/data/MainConnectionName.h"

class TShopKartByBatch {
public:
    explicit TShopKartByBatch(std::string DatabaseName = MainConnectionName) : DatabaseName(std::move(DatabaseName)) {}
    std::string DatabaseName;
    // BatchList.FieldName of the list: the field that names its batches; empty
    // for an id without a list.
    std::string GetBatchListFieldName(int IdBatchList) const;

    // ПАРАЛЛЕЛЬНАЯ_КАРТОТЕКА/UseKartByBatch: stock is kept by batch too.
    bool UseKartByBatch = false;
    // One row of a document's movement by batch.
    struct TDocByBatchRow {
        int IdDoc = 0, IdRowDoc = 0, IdLabelByBatch = 0, IdLabel = 0;
        double Kol = 0;
        int IsDocIn = 0, IdShop = 0, IdSection = 0, IdDocBack = 0, IdRowBack = 0;
    };
    // Writes the row with a new id (in the connection's global transaction
    // when one is open); raises on failure.
    void InsertDocByBatch(TqxSqlConnection& Connection, int Id, const TDocByBatchRow& Row);
};
