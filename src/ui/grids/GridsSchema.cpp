#include "ui/grids/GridsSchema.h"

namespace schema {

Unit gridsSchema() {
    Unit u;
    u.name = "grids";
    // One row per user, form and grid. The layout document of the newer grid
    // lives in SETTINGS (compressed); the other columns hold the older form of
    // a layout, which the classic grid still writes and both grids read.
    u.tables.push_back({"UsersGridSetting",
                        {{"IdUser", "INTEGER NOT NULL"},
                         {"FormName", "VARCHAR(100) NOT NULL"},
                         {"GridName", "VARCHAR(100) NOT NULL"},
                         {"SETTINGS", "BLOB SUB_TYPE 0 SEGMENT SIZE 4096"},
                         {"GridFont", "VARCHAR(100)"},
                         {"SortFieldName", "VARCHAR(1000)"},
                         {"SearchFieldName", "VARCHAR(100)"},
                         {"nFixedColumn", "INTEGER"}},
                        "IdUser, FormName, GridName"});
    // The shown columns of an older layout, one row per column.
    u.tables.push_back({"UsersGridColumnSetting",
                        {{"IdUser", "INTEGER NOT NULL"},
                         {"FormName", "VARCHAR(100) NOT NULL"},
                         {"GridName", "VARCHAR(100) NOT NULL"},
                         {"ColumnFieldName", "VARCHAR(100) NOT NULL"},
                         {"ColumnIndex", "INTEGER"},
                         {"ColumnWidth", "INTEGER"}},
                        ""});
    u.indexes.push_back({"UsersGridColumnSetting_Key", "UsersGridColumnSetting", "IdUser, FormName, GridName"});
    return u;
}

} // namespace schema
