#include "goods/GoodsSchema.h"

namespace schema {

Unit goodsSchema() {
    Unit u;
    u.name = "goods";
    // Regrading statements; IdTypeSection is the object of accounting of the
    // warehouse section they work in.
    u.tables.push_back({"ResortHeader", {{"Id", "INTEGER NOT NULL"}, {"IdTypeSection", "INTEGER"}}, "Id"});
    u.generators.push_back({"RESORTHEADER", "ResortHeader"});
    return u;
}

} // namespace schema
