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
    // The records a workstation marked in a list, for print forms that join them.
    u.tables.push_back({"InsertDoc",
                        {{"ComputerName", "VARCHAR(100)"}, {"TableName", "VARCHAR(31)"}, {"IdDoc", "INTEGER"}},
                        ""});
    u.indexes.push_back({"InsertDoc_Owner", "InsertDoc", "ComputerName, TableName", false});
    return u;
}

} // namespace schema
