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
    // The records a workstation marked in a list, for print forms that join them.
    u.tables.push_back({"InsertDoc",
                        {{"ComputerName", "VARCHAR(100)"}, {"TableName", "VARCHAR(31)"}, {"IdDoc", "INTEGER"}},
                        ""});
    u.indexes.push_back({"InsertDoc_Owner", "InsertDoc", "ComputerName, TableName", false});
    // The pictures of the page menu's buttons: each in three states (enabled,
    // disabled, hot) at 16 and at 32 pixels, one picture file per blob.
    u.tables.push_back({"PicList",
                        {{"Id", "INTEGER NOT NULL"},
                         {"PicEnable16", "BLOB SUB_TYPE 0"},
                         {"PicDisable16", "BLOB SUB_TYPE 0"},
                         {"PicHot16", "BLOB SUB_TYPE 0"},
                         {"PicEnable32", "BLOB SUB_TYPE 0"},
                         {"PicDisable32", "BLOB SUB_TYPE 0"},
                         {"PicHot32", "BLOB SUB_TYPE 0"}},
                        "Id"});
    u.generators.push_back({"PICLIST", "PicList"});
    return u;
}

} // namespace schema
