#include "reports/ReportsSchema.h"

namespace schema {

Unit reportsSchema() {
    Unit u;
    u.name = "reports";
    // Older databases lack Status; their reports get 0 (shown).
    u.tables.push_back({"ListReports", {{"Id", "INTEGER NOT NULL"}, {"Status", "N_INTEGER", "0"}}, "Id"});
    return u;
}

} // namespace schema
