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
    return u;
}

} // namespace schema
