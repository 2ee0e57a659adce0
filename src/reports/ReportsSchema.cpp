#include "reports/ReportsSchema.h"

namespace schema {

Unit reportsSchema() {
    Unit u;
    u.name = "reports";
    // A tree: folders have an empty FileName, reports name their file.
    u.tables.push_back({"ListReports",
                        {{"Id", "INTEGER NOT NULL"},
                         {"Parent", "INTEGER DEFAULT 0"},
                         {"Name", "VARCHAR(250)"},
                         {"FileName", "VARCHAR(250)"}},
                        "Id"});
    u.generators.push_back({"LISTREPORTS", "ListReports"});
    return u;
}

} // namespace schema
