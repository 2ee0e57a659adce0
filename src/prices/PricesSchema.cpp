#include "prices/PricesSchema.h"

namespace schema {

Unit pricesSchema() {
    Unit u;
    u.name = "prices";
    u.tables.push_back({"LabelCena", {{"IdLabel", "INTEGER NOT NULL"}, {"IdShop", "INTEGER NOT NULL"}},
                        "IdLabel, IdShop"});
    // Rows of repricing acts, by warehouse section.
    u.tables.push_back({"ChangeCena_R",
                        {{"Id", "INTEGER NOT NULL"}, {"IdSection", "INTEGER"}, {"IdLabel", "INTEGER"}},
                        "Id"});
    // Price-change documents. IdShop is the group of documents made before
    // a document could name several groups; the upgrade below moves it into
    // ListIdShops.
    u.tables.push_back({"DocPrice",
                        {{"Id", "INTEGER NOT NULL"},
                         {"IdShop", "INTEGER"},
                         {"NDoc", "VARCHAR(20)"},
                         {"DateDoc", "TIMESTAMP"},
                         {"VidDoc", "INTEGER", "0"},
                         {"Status", "INTEGER DEFAULT 0"},
                         {"ListIdShops", "VARCHAR(250)"},
                         {"DateApply", "DATE"},
                         {"TimeApply", "TIMESTAMP"},
                         {"DateFactApply", "DATE"},
                         {"TimeFactApply", "TIMESTAMP"},
                         {"IsAutoLockGoods", "INTEGER", "0"},
                         {"IsLockGoods", "INTEGER", "0"},
                         {"Prim", "VARCHAR(200)"},
                         {"IdUser", "INTEGER"}},
                        "Id"});
    u.generators.push_back({"DOCPRICE", "DocPrice"});
    // Its rows: per price column n the new price CenaPrice<n> and the one it
    // replaces OldCenaPrice<n> (NMONEY), added for the columns a price list
    // has (by the price settings' loader, or by the documents service before
    // it writes a row).
    u.tables.push_back({"DocPriceRow",
                        {{"Id", "INTEGER NOT NULL"},
                         {"IdDocPrice", "INTEGER"},
                         {"IdLabel", "INTEGER"},
                         {"Prim", "VARCHAR(100)"}},
                        "Id"});
    u.generators.push_back({"DOCPRICEROW", "DocPriceRow"});
    u.generators.push_back({"DOCPRICE_NDOC", ""});
    u.indexes.push_back({"DocPriceRow_Doc", "DocPriceRow", "IdDocPrice, IdLabel"});
    u.indexes.push_back({"DocPriceRow_Label", "DocPriceRow", "IdLabel"});
    u.indexes.push_back({"DocPrice_Status", "DocPrice", "Status"});

    // Document rows with their header's kind of movement and date, where
    // the recalculation by invoice looks for the previous receipt price.
    u.objects.push_back({"view", "MAIN_DOC",
                         "CREATE VIEW MAIN_DOC (Id, IdDoc, IdLabel, Kol, Cena, CenaSeb, IdMoves, DateDoc, Status) AS "
                         "SELECT d.Id, d.IdDoc, d.IdLabel, d.Kol, d.Cena, d.CenaSeb, m.IdMoves, m.DateDoc, m.Status "
                         "FROM Doc d JOIN Main m ON m.Id = d.IdDoc"});

    // Documents of one group become documents naming that group.
    u.seeds.push_back({"DocPrice.ListIdShops of one-group documents",
                       "SELECT COUNT(*) FROM RDB$DATABASE WHERE NOT EXISTS "
                       "(SELECT 1 FROM DocPrice WHERE ListIdShops IS NULL AND IdShop IS NOT NULL)",
                       "UPDATE DocPrice SET ListIdShops = ',' || IdShop || ',' "
                       "WHERE ListIdShops IS NULL AND IdShop IS NOT NULL"});
    // The setting of the groups that work by documents took its lasting name.
    u.seeds.push_back({"setting ПРАЙС/ShopsForDocPrice",
                       "SELECT COUNT(*) FROM RDB$DATABASE WHERE NOT EXISTS (SELECT 1 FROM CommonSetting "
                       "WHERE Section = 'ПРАЙС' AND Upper(VarName) = 'SHOPLISTWITHDOCPRICE') OR EXISTS (SELECT 1 "
                       "FROM CommonSetting WHERE Section = 'ПРАЙС' AND Upper(VarName) = 'SHOPSFORDOCPRICE')",
                       "UPDATE CommonSetting SET VarName = 'SHOPSFORDOCPRICE', VarNote = "
                       "'Группы объектов материального учета для распоряжений на изменениие цены' "
                       "WHERE Section = 'ПРАЙС' AND Upper(VarName) = 'SHOPLISTWITHDOCPRICE'"});
    return u;
}

} // namespace schema
