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
    // The accounting books; IdTreeTask is the slot of a book's nodes in the
    // rights tree.
    u.tables.push_back({"BuhBooks",
                        {{"Id", "INTEGER NOT NULL"},
                         {"Name", "VARCHAR(100)"},
                         {"Status", "INTEGER DEFAULT 0"},
                         {"IdTreeTask", "INTEGER"}},
                        "Id"});
    u.generators.push_back({"BUHBOOKS", "BuhBooks"});
    return u;
}

} // namespace schema
