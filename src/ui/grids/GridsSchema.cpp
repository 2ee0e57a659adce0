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
                         {"SETTINGS", "BLOB SUB_TYPE 0 SEGMENT SIZE 4096"},
                         // The classic grid's layout: font text, sort and search
                         // fields, frozen columns.
                         {"GridFont", "VARCHAR(100)"},
                         {"SortFieldName", "VARCHAR(250)"},
                         {"SearchFieldName", "VARCHAR(100)"},
                         {"nFixedColumn", "INTEGER"}},
                        "IdUser, FormName, GridName"});
    // The shown columns of a classic grid, one row per column.
    u.tables.push_back({"UsersGridColumnSetting",
                        {{"IdUser", "INTEGER NOT NULL"},
                         {"FormName", "VARCHAR(100) NOT NULL"},
                         {"GridName", "VARCHAR(100) NOT NULL"},
                         {"ColumnFieldName", "VARCHAR(100) NOT NULL"},
                         {"ColumnIndex", "INTEGER"},
                         {"ColumnWidth", "INTEGER"}},
                        ""});
    return u;
}

} // namespace schema
