#include "closing/SeasonClosingSchema.h"

namespace schema {

Unit seasonClosingSchema() {
    Unit u;
    u.name = "closing";
    // One row per closing run: IsError stays 1 while the run goes and after
    // a failure (with its text); a closed period gets 0 and its end. A test
    // run's row keeps IsError 1 and no end.
    u.tables.push_back({"Arc_SeasonList",
                        {{"Id", "INTEGER NOT NULL"},
                         {"DateBeforeClose", "TIMESTAMP"},
                         {"NewSeasonDate", "TIMESTAMP"},
                         {"IsError", "INTEGER DEFAULT 1"},
                         {"IdUser", "INTEGER"},
                         {"ComputerName", "VARCHAR(50)"},
                         {"DateBegin", "TIMESTAMP"},
                         {"DateEnd", "TIMESTAMP"},
                         {"ErrorText", "VARCHAR(1000)"}},
                        "Id"});
    u.generators.push_back({"ARC_SEASONLIST", "Arc_SeasonList"});
    return u;
}

} // namespace schema
