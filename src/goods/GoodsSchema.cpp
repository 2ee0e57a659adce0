#include "goods/GoodsSchema.h"

namespace schema {

Unit goodsSchema() {
    Unit u;
    u.name = "goods";
    // Regrading statements; IdTypeSection is the object of accounting of the
    // warehouse section they work in.
    u.tables.push_back({"ResortHeader", {{"Id", "INTEGER NOT NULL"}, {"IdTypeSection", "INTEGER"}}, "Id"});
    u.generators.push_back({"RESORTHEADER", "ResortHeader"});
    // The stock card index: a row per goods item and warehouse section with
    // its opening (Kol0) and current (KolTek) quantity.
    u.tables.push_back({"Kart",
                        {{"Id", "INTEGER NOT NULL"},
                         {"IdLabel", "INTEGER"},
                         {"IdSection", "INTEGER"},
                         {"Kol0", "DOUBLE PRECISION DEFAULT 0"},
                         {"KolTek", "DOUBLE PRECISION DEFAULT 0"}},
                        "Id"});
    u.indexes.push_back({"Kart_Section", "Kart", "IdSection", false});
    return u;
}

} // namespace schema
