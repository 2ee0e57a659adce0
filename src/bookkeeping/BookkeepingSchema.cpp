#include "bookkeeping/BookkeepingSchema.h"

namespace schema {

Unit bookkeepingSchema() {
    Unit u;
    u.name = "bookkeeping";
    // Headers of typical operations; LetManualOperByDoc 1 lets entries of the
    // operation be written by hand for a document.
    u.tables.push_back({"Codop",
                        {{"Id", "INTEGER NOT NULL"}, {"Name", "VARCHAR(100)"}, {"LetManualOperByDoc", "INTEGER DEFAULT 0"}},
                        "Id"});
    u.generators.push_back({"CODOP", "Codop"});
    return u;
}

} // namespace schema
