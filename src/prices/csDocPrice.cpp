#include "prices/csDocPrice.h"

#include "core/data/CommonSql.h"
#include "core/data/ModifySettingU.h"
#include "core/data/ReadQuery.h"
#include "core/data/ShopTransaction.h"
#include "core/data/StrProc.h"
#include "core/data/qxSQLQuery.h"
#include "goods/GoodsHooks.h"
#include "trade/core/Shop.h"

#include <cctype>
#include <stdexcept>

namespace {

qx::db::Value money(Currency C) { return qx::db::Value(C); }

// The number n of "CENAPRICE" + n (1..99); 0 for any other name.
int columnNumber(const std::string& Field) {
    if (Field.rfind("CENAPRICE", 0) != 0 || Field.size() < 10 || Field.size() > 11) return 0;
    for (size_t i = 9; i < Field.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(Field[i]))) return 0;
    return std::stoi(Field.substr(9));
}

bool hasColumn(TqxSqlConnection& Conn, const std::string& Table, const std::string& Column) {
    for (const TCatalogueField& f : CatalogueFields(Conn, Table))
        if (f.Name == Column) return true;
    return false;
}

// Adds a missing value column of the rows; one added by another
// workstation at the same time is as good.
void ensureColumn(TqxSqlConnection& Conn, const std::string& Column) {
    if (hasColumn(Conn, "DOCPRICEROW", Column)) return;
    std::string error;
    const bool added =
        CommonQueryErr(Conn.Name(), "ALTER TABLE DocPriceRow ADD " + Column + " NUMERIC(15,4) DEFAULT 0", error);
    if (!added && !hasColumn(Conn, "DOCPRICEROW", Column)) throw std::runtime_error(error);
}

} // namespace

void TcsDocPrice::ReadSettings(TcsCommonSetting& Settings) {
    std::string list;
    Settings.ReadTableSet("ПРАЙС", "ShopListWithDocPrice", list, "TableName=Shops;FieldId=Id;FieldName=Name", "",
                          "Группы объектов учета, меняющие цены распоряжениями");
    ShopListWithDocPrice.clear();
    std::string id;
    for (char c : list + ",") {
        if (c != ',') {
            id += c;
            continue;
        }
        id = Trim(id);
        if (!id.empty()) ShopListWithDocPrice += (ShopListWithDocPrice.empty() ? "," : "") + id + ",";
        id.clear();
    }
}

bool TcsDocPrice::WorksByPriceDocuments(int IdShop) const {
    return ShopListWithDocPrice.find("," + std::to_string(IdShop) + ",") != std::string::npos;
}

bool TcsDocPrice::AddPriceChange(int IdShop, int IdLabel, const std::string& Remark, TDateTime Date, Currency Value,
                                 const std::string& FieldName) {
    const std::string field = UpperCaseRus(Trim(FieldName));
    const int n = columnNumber(field);
    if (n < 1) return false;
    TqxSqlConnection& conn = shop_.Connection();
    const std::string column = "CENAPRICE" + std::to_string(n), oldColumn = "OLDCENAPRICE" + std::to_string(n);
    ensureColumn(conn, column);
    ensureColumn(conn, oldColumn);
    const qx::db::Value old = SelectOneValue(conn.Name(),
                                             "SELECT " + column + " FROM LabelCena WHERE IdLabel = :IdLabel AND IdShop = :IdShop",
                                             {{"IdLabel", qx::db::Value(IdLabel)}, {"IdShop", qx::db::Value(IdShop)}});

    OwnGlobalTransaction unit(conn);
    auto exec = [&](const std::string& sql, const TSqlParamValues& params) {
        TcsExecSQLQuery q;
        q.SetSQLConnection(&conn);
        q.SetSQL(sql);
        q.SetParams(params);
        return q.ExecSQL();
    };
    qx::db::Value doc = SelectOneValue(conn.Name(), "SELECT MIN(Id) FROM DocPrice WHERE IdShop = :IdShop AND Status = 0",
                                       {{"IdShop", qx::db::Value(IdShop)}});
    if (doc.isNull()) {
        const int id = static_cast<int>(
            SelectOneValue(conn.Name(), "SELECT GEN_ID(DOCPRICE, 1) FROM RDB$DATABASE").asInt64());
        exec("INSERT INTO DocPrice (Id, IdShop, DateDoc, Status, Prim) VALUES (:Id, :IdShop, :DateDoc, 0, :Prim)",
             {{"Id", qx::db::Value(id)},
              {"IdShop", qx::db::Value(IdShop)},
              {"DateDoc", qx::db::Value(Date.datePart())},
              {"Prim", qx::db::Value(Remark)}});
        doc = qx::db::Value(id);
    }
    const TSqlParamValues params = {{"IdDocPrice", doc},
                                    {"IdLabel", qx::db::Value(IdLabel)},
                                    {"Value", money(Value)},
                                    {"Old", old.isNull() ? qx::db::Value(0) : old}};
    if (exec("UPDATE DocPriceRow SET " + column + " = :Value, " + oldColumn +
                 " = :Old WHERE IdDocPrice = :IdDocPrice AND IdLabel = :IdLabel",
             params) == 0) {
        TSqlParamValues insert = params;
        insert.push_back({"Id", qx::db::Value(static_cast<int>(
                                    SelectOneValue(conn.Name(), "SELECT GEN_ID(DOCPRICEROW, 1) FROM RDB$DATABASE").asInt64()))});
        exec("INSERT INTO DocPriceRow (Id, IdDocPrice, IdLabel, " + column + ", " + oldColumn +
                 ") VALUES (:Id, :IdDocPrice, :IdLabel, :Value, :Old)",
             insert);
    }
    unit.commit();
    return true;
}

void InstallDocPrice() {
    TGoodsHooks& h = GoodsHooks();
    h.WorksByPriceDocuments = [](TShop& Shop, int IdShop) { return Shop.Service<TcsDocPrice>().WorksByPriceDocuments(IdShop); };
    h.AddPriceChange = [](TShop& Shop, int IdShop, int IdLabel, const std::string& Remark, TDateTime Date,
                          Currency Value, const std::string& FieldName) {
        return Shop.Service<TcsDocPrice>().AddPriceChange(IdShop, IdLabel, Remark, Date, Value, FieldName);
    };
}
