#include "ui/grids/GridsSchema.h"

namespace schema {

Unit gridsSchema() {
    Unit u;
    u.name = "grids";
    u.tables.push_back({"UsersGridSetting",
                        {{"IdUser", "INTEGER NOT NULL"},
                         {"FormName", "VARCHAR(100) NOT NULL"},
                         {"GridName", "VARCHAR(100) NOT NULL"},
                         // The layout document, compressed; older databases lack it.
                         {"SETTINGS", "BLOB SUB_TYPE 0 SEGMENT SIZE 4096"}},
                        "IdUser, FormName, GridName"});
    return u;
}

} // namespace schema
