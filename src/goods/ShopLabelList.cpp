// Goods list operations of the goods service.

#include "core/data/SelectRows.h"
#include "core/data/StrProc.h"
#include "goods/ShopLabel.h"
#include "trade/core/Shop.h"

void TShopLabel::UpdateKartLabelInfo(int IdLabel) {
    int length = 0;
    if (!Shop || !Shop->GetFieldLength("Kart", "NAMELABEL", length) || length <= 0) return;
    // Read on the connection, so that a caller's open transaction sees its own write.
    const TSelectedRows item =
        SelectRows(DatabaseName, "SELECT Code, FullName, Ed, LargeKoef, BarCode, IdCategory FROM Label WHERE Id = :Id",
                   {{"Id", qx::db::Value(IdLabel)}});
    if (item.Empty()) return;
    const qx::db::Value& name = item.Field(0, "FULLNAME");
    ExecStatement(DatabaseName,
                  "UPDATE kart \n"
                  "  SET CodeLabel = :Code, NameLabel = :Name, Ed = :Ed, LargeKoef = :LargeKoef, \n"
                  "  \t\tNameLabel_IND = :Name_IND, BarCode = :BarCode, IdCategory = :IdCategory\n"
                  "  WHERE IdLabel = :IdLabel ",
                  {{"Code", item.Field(0, "CODE")},
                   {"Name", name},
                   {"Ed", item.Field(0, "ED")},
                   {"LargeKoef", item.Field(0, "LARGEKOEF")},
                   {"Name_IND", name.isNull() ? qx::db::Value() : qx::db::Value(UpperCaseRus(Trim(name.asString())))},
                   {"BarCode", item.Field(0, "BARCODE")},
                   {"IdCategory", item.Field(0, "IDCATEGORY")},
                   {"IdLabel", qx::db::Value(IdLabel)}});
}
