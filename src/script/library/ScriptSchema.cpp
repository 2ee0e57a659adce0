#include "script/library/ScriptSchema.h"

namespace schema {

Unit scriptSchema() {
    Unit u;
    u.name = "scripts";
    // A tree: folders have an empty Name. The text lives in Script, or in
    // the workstation's file FileName when that is set; Options holds the
    // lines DEBUGMODE=, STOREINMEMORY=, EXTENDEDCHARSET= ("TRUE" turns one on).
    u.tables.push_back({"ListScripts",
                        {{"Id", "INTEGER NOT NULL"},
                         {"IdParent", "INTEGER"},
                         {"Name", "VARCHAR(100)"},
                         {"Description", "VARCHAR(250)"},
                         {"FileName", "VARCHAR(250)"},
                         {"Lang", "INTEGER DEFAULT 0"},
                         {"Options", "BLOB_TEXT"},
                         {"Script", "BLOB_TEXT"},
                         {"BinaryCode", "BLOB SUB_TYPE 0"},
                         {"IsMenu", "INTEGER DEFAULT 0"},
                         {"IdTreeTask", "INTEGER"}},
                        "Id"});
    u.generators.push_back({"LISTSCRIPTS", "ListScripts"});
    return u;
}

} // namespace schema
