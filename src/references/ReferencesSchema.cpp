#include "references/ReferencesSchema.h"

namespace schema {

Unit referencesSchema() {
    Unit u;
    u.name = "references";
    u.tables.push_back({"DefineSpr",
                        {{"Id", "INTEGER NOT NULL"}, {"Name", "VARCHAR(100)"}, {"Status", "INTEGER DEFAULT 0"}},
                        "Id"});
    u.tables.push_back({"CommonSpr",
                        {{"Id", "INTEGER NOT NULL"},
                         {"Id_Type", "INTEGER"},
                         {"Code", "VARCHAR(20)"},
                         {"Name", "VARCHAR(100)"},
                         {"Status", "INTEGER DEFAULT 0"}},
                        "Id"});
    u.tables.push_back({"DefineSprFields",
                        {{"Id", "INTEGER NOT NULL"},
                         {"TableName", "VARCHAR(31)"},
                         {"IdTypeSpr", "INTEGER"},
                         {"FieldName", "VARCHAR(31)"},
                         {"FieldNote", "VARCHAR(100)"},
                         {"FieldLength", "VARCHAR(10)"},
                         {"Nomer", "INTEGER"}},
                        "Id"});
    u.tables.push_back({"DefineSprInAnyTable",
                        {{"Id", "INTEGER NOT NULL"},
                         {"Name", "VARCHAR(100)"},
                         {"TableName", "VARCHAR(31)"},
                         {"FieldName", "VARCHAR(31)"},
                         {"FieldCode", "VARCHAR(31)"}},
                        "Id"});
    u.tables.push_back(
        {"CurrencyList", {{"Id", "INTEGER NOT NULL"}, {"Code", "VARCHAR(10)"}, {"Name", "VARCHAR(100)"}}, "Id"});
    for (const char* t : {"DefineSpr", "CommonSpr", "DefineSprFields", "DefineSprInAnyTable", "CurrencyList"})
        u.generators.push_back({t, t});
    u.indexes.push_back({"CommonSpr_Type", "CommonSpr", "Id_Type", false});
    return u;
}

} // namespace schema
