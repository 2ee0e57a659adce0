#include "stock/ShopKartByBatch.h"

#include "core/data/StrProc.h"
#include "core/data/csDBQuery.h"
#include "core/data/csViewQuery.h"
#include "platform/db/Value.h"

std::string TShopKartByBatch::GetBatchListFieldName(int IdBatchList) const {
    TcsQuery q;
    q.SetDatabaseName(DatabaseName);
    q.SetSqlText("SELECT FieldName FROM BatchList WHERE Id = :Id");
    q.ParamByName("Id")->set(IdBatchList);
    q.open();
    return q.isEmpty() ? std::string() : Trim(q.fieldByName("FieldName").asString());
}

void TShopKartByBatch::InsertDocByBatch(TqxSqlConnection& Connection, int Id, const TDocByBatchRow& Row) {
    TcsViewQuery q;
    q.SetSQLConnection(&Connection);
    q.SetSQL("INSERT INTO DocByBatch (Id, IdDoc, IdRowDoc, IdRow, IdLabelByBatch, IdLabel, Kol, IsDocIn, IdShop, "
             "IdSection, IdDocBack, IdRowBack) VALUES (:Id, :IdDoc, :IdRowDoc, :IdRowDoc, :IdLabelByBatch, :IdLabel, "
             ":Kol, :IsDocIn, :IdShop, :IdSection, :IdDocBack, :IdRowBack)");
    q.ParamByName("Id") = qx::db::Value(Id);
    q.ParamByName("IdDoc") = qx::db::Value(Row.IdDoc);
    q.ParamByName("IdRowDoc") = qx::db::Value(Row.IdRowDoc);
    q.ParamByName("IdLabelByBatch") = qx::db::Value(Row.IdLabelByBatch);
    q.ParamByName("IdLabel") = qx::db::Value(Row.IdLabel);
    q.ParamByName("Kol") = qx::db::Value(Row.Kol);
    q.ParamByName("IsDocIn") = qx::db::Value(Row.IsDocIn);
    q.ParamByName("IdShop") = qx::db::Value(Row.IdShop);
    q.ParamByName("IdSection") = qx::db::Value(Row.IdSection);
    q.ParamByName("IdDocBack") = qx::db::Value(Row.IdDocBack);
    q.ParamByName("IdRowBack") = qx::db::Value(Row.IdRowBack);
    q.ExecSQL();
}
