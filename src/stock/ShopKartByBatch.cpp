#include "stock/ShopKartByBatch.h"

#include "core/data/StrProc.h"
#include "core/data/csDBQuery.h"

std::string TShopKartByBatch::GetBatchListFieldName(int IdBatchList) const {
    TcsQuery q;
    q.SetDatabaseName(DatabaseName);
    q.SetSqlText("SELECT FieldName FROM BatchList WHERE Id = :Id");
    q.ParamByName("Id")->set(IdBatchList);
    q.open();
    return q.isEmpty() ? std::string() : Trim(q.fieldByName("FieldName").asString());
}
