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

namespace schema {

Unit bookkeepingEntriesSchema() {
    Unit u;
    u.name = "bookkeeping";
    // Accounting entries; IdMain is the document an entry was made from,
    // IsManual 1 an entry written by hand.
    u.tables.push_back({"BuhOper",
                        {{"Id", "INTEGER NOT NULL"},
                         {"IdMain", "INTEGER"},
                         {"IdBook", "INTEGER"},
                         {"DateOper", "DATE"},
                         {"DtSchet", "INTEGER"},
                         {"KtSchet", "INTEGER"},
                         {"Summa", "NMONEY"},
                         {"IsManual", "INTEGER DEFAULT 0"}},
                        "Id"});
    u.generators.push_back({"BUHOPER", "BuhOper"});
    u.indexes.push_back({"BuhOper_IdMain", "BuhOper", "IdMain", false});
    // Entries prepared for a document before they are written.
    u.tables.push_back({"BuhOperBuffer",
                        {{"Id", "INTEGER NOT NULL"},
                         {"IdMain", "INTEGER"},
                         {"DtSchet", "INTEGER"},
                         {"KtSchet", "INTEGER"},
                         {"Summa", "NMONEY"}},
                        "Id"});
    u.generators.push_back({"BUHOPERBUFFER", "BuhOperBuffer"});
    u.indexes.push_back({"BuhOperBuffer_IdMain", "BuhOperBuffer", "IdMain", false});
    return u;
}

} // namespace schema
