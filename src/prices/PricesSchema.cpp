#include "prices/PricesSchema.h"

namespace schema {

Unit pricesSchema() {
    Unit u;
    u.name = "prices";
    u.tables.push_back({"LabelCena", {{"IdLabel", "INTEGER NOT NULL"}, {"IdShop", "INTEGER NOT NULL"}},
                        "IdLabel, IdShop"});
    u.tables.push_back({"DocPriceRow", {{"Id", "INTEGER NOT NULL"}, {"IdDocPrice", "INTEGER"}}, "Id"});
    u.generators.push_back({"DOCPRICEROW", "DocPriceRow"});
    // Rows of repricing acts, by warehouse section.
    u.tables.push_back({"ChangeCena_R",
                        {{"Id", "INTEGER NOT NULL"}, {"IdSection", "INTEGER"}, {"IdLabel", "INTEGER"}},
                        "Id"});
    // Price documents of a group (Status 0 a draft), and the item of each row.
    u.tables.push_back({"DocPrice",
                        {{"Id", "INTEGER NOT NULL"},
                         {"IdShop", "INTEGER"},
                         {"DateDoc", "TIMESTAMP"},
                         {"Status", "INTEGER DEFAULT 0"},
                         {"Prim", "VARCHAR(200)"}},
                        "Id"});
    u.generators.push_back({"DOCPRICE", "DocPrice"});
    u.tables.push_back({"DocPriceRow", {{"IdLabel", "INTEGER"}}, ""});
    return u;
}

} // namespace schema
