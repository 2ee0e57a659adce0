#include "reports/ReportsSchema.h"

namespace schema {

Unit reportsSchema() {
    Unit u;
    u.name = "reports";
    // A tree: folders have an empty FileName, reports name their file. Older
    // databases lack Status; their reports get 0 (shown).
    u.tables.push_back({"ListReports",
                        {{"Id", "INTEGER NOT NULL"},
                         {"Parent", "INTEGER DEFAULT 0"},
                         {"Name", "VARCHAR(250)"},
                         {"FileName", "VARCHAR(250)"},
                         {"Status", "N_INTEGER", "0"}},
                        "Id"});
    u.generators.push_back({"LISTREPORTS", "ListReports"});
    return u;
}

} // namespace schema
