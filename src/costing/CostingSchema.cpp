#include "costing/CostingSchema.h"

namespace schema {

Unit costingSchema() {
    Unit u;
    u.name = "costing";
    // Where the rebuild of the rights tree keeps the slot of each generated
    // node, so that a node keeps its code from one rebuild to the next.
    u.tables.push_back({"Type_oper", {{"IdTreeTaskKart", "INTEGER"}, {"IdTreeTaskResort", "INTEGER"}}, "Id"});
    u.tables.push_back({"Shops", {{"IdTreeTaskPrice", "INTEGER"}, {"IdTreeTaskChangeCena", "INTEGER"}}, "Id"});
    u.tables.push_back({"CommonSpr", {{"IdTreeTask", "INTEGER"}}, "Id"});
    u.tables.push_back({"DefineSpr", {{"IdTreeTask", "INTEGER"}}, "Id"});
    u.tables.push_back({"AdditionReestrDoc", {{"Status", "INTEGER DEFAULT 0"}}, "Id"});
    return u;
}

} // namespace schema
