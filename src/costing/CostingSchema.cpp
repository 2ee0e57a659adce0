#include "costing/CostingSchema.h"

namespace schema {

Unit costingSchema() {
    Unit u;
    u.name = "costing";
    // Where the rebuild of the rights tree keeps the slot of each generated
    // node, so that a node keeps its code from one rebuild to the next, and
    // the flags of user-defined tables it reads.
    u.tables.push_back({"Type_oper", {{"IdTreeTaskKart", "INTEGER"}, {"IdTreeTaskResort", "INTEGER"}}, "Id"});
    u.tables.push_back({"Shops", {{"IdTreeTaskPrice", "INTEGER"}, {"IdTreeTaskChangeCena", "INTEGER"}}, "Id"});
    u.tables.push_back({"CommonSpr", {{"IdTreeTask", "INTEGER"}}, "Id"});
    u.tables.push_back({"DefineSpr", {{"IdTreeTask", "INTEGER"}}, "Id"});
    u.tables.push_back({"DefineSprInAnyTable",
                        {{"IdTreeTask", "INTEGER"},
                         {"Status", "INTEGER DEFAULT 0"},
                         {"HideInMenu", "INTEGER DEFAULT 0"},
                         {"IsSystem", "INTEGER DEFAULT 0"},
                         {"IdSettingGroup", "INTEGER"},
                         {"IsRestrictAdd", "INTEGER DEFAULT 0"},
                         {"IsRestrictDelete", "INTEGER DEFAULT 0"},
                         {"IsRestrictEdit", "INTEGER DEFAULT 0"},
                         {"IsStatusAsDocument", "INTEGER DEFAULT 0"}},
                        "Id"});
    u.tables.push_back({"AdditionReestrDoc", {{"Status", "INTEGER DEFAULT 0"}}, "Id"});
    return u;
}

} // namespace schema
